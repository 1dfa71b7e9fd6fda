/*
 * A coroutine that starts a scene load, polls it once per frame, and reports a failure only after
 * the loop, because done() also ends a load that failed.
 */
#include "game/frontend/scene_loading.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace frontend {

// The name and callbacks are taken by value so the coroutine keeps its own copies across frames.
eng::Sequence load_in_background(eng::Engine& engine, std::string name,
                                 std::function<void(float)> on_progress,
                                 std::function<void(const std::string&)> on_failed) {
    std::shared_ptr<eng::SceneLoad> op = engine.load_scene_async(name);
    op->allow_activation = false;
    eng::log_debug("Pro :", op->progress());
    while (!op->done()) {
        if (on_progress) on_progress(op->progress());
        if (op->progress() >= 0.9f) op->allow_activation = true;
        co_await eng::next_frame();
    }
    if (op->failed()) {
        eng::log_error("menu: loading '", name, "' failed: ", op->error());
        if (on_failed) on_failed(op->error());
    }
}

} // namespace frontend
