// Frame time as the game sees it.
//
// Scaled values (`delta`, `time`) follow `time_scale` and stand still at 0; unscaled values
// follow the real frame time. All times in seconds. Inside a fixed physics step `delta` reads
// the fixed step length, as components that integrate there expect.
#pragma once

#include <cstdint>

namespace eng {

struct Time {
    float delta = 0;            // scaled seconds of this frame (fixed step length inside a step)
    float unscaled_delta = 0;   // real seconds of this frame (capped at max_delta)
    float smooth_delta = 0;     // scaled delta smoothed over recent frames
    float time_scale = 1;       // 0 freezes everything driven by game time
    double time = 0;            // scaled seconds since the engine started
    double unscaled_time = 0;   // real seconds since the engine started
    double scene_load_time = 0; // `time` when the current scene became active
    uint64_t frame_count = 0;
    float fixed_delta = 0.02f;  // physics step length, scaled seconds
    float max_delta = 1.0f / 3; // a longer frame counts as this long
    bool in_fixed_step = false;

    double time_since_scene_load() const { return time - scene_load_time; }
};

} // namespace eng
