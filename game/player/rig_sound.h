// Rig sounds on the audio service: 2D sources the rig makes for itself, and the sound rule.
//
// A rig sound is assigned to its source whatever the sound switch says, and played only when
// the saved "soundPref" is 1. Without an audio service (some tests, tools) nothing plays.
#pragma once

#include "engine/audio/audio_service.h"

#include <string>

namespace eng {
class Engine;
}

namespace rig_sound {
// A 2D source that does not play by itself; an empty id without an audio service.
eng::SourceId make_source(eng::Engine& engine);
// Assigns `clip` to `source` (made on first use) and plays it under the sound rule. An empty
// clip name plays nothing. Returns true when it played.
bool play(eng::Engine& engine, eng::SourceId& source, const std::string& clip, float volume = 1);
void release(eng::Engine& engine, eng::SourceId& source);
} // namespace rig_sound
