// Background scene loading as the menu does it: start the load with activation held back,
// then once per frame end when it reports done, or allow activation once the progress has
// reached 0.9. The progress goes to `on_progress` every frame (the loading bar); a load that
// fails is logged and reported to `on_failed`, so the caller can take its loading picture away.
//
//   co_await frontend::load_in_background(engine(), "GamePlay", [this](float p) { bar(p); });
#pragma once

#include "engine/core/sequence.h"

#include <functional>
#include <string>

namespace eng {
class Engine;
}

namespace frontend {

eng::Sequence load_in_background(eng::Engine& engine, std::string name,
                                 std::function<void(float)> on_progress,
                                 std::function<void(const std::string&)> on_failed = {});

} // namespace frontend
