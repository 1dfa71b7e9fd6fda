// Subsystem: an engine service that takes part in the frame.
//
// Frame order (Engine::frame): 1 begin_frame (input edges), 2 fixed steps (components'
// on_physics_step, then fixed_step), 3 starts and updates, 4 sequences and delayed calls,
// 5 animate, 6 late updates, 7 destroys and scene loads, 8 end_frame (render, audio).
// Subsystems run in the order they were added.
#pragma once

namespace eng {

class Engine;

class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void begin_frame(Engine&) {}
    virtual void fixed_step(Engine&, float /*dt_seconds*/) {}
    virtual void animate(Engine&, float /*dt_seconds*/) {}
    virtual void end_frame(Engine&) {}
    // After the old scene's nodes are gone and before the new one goes live.
    virtual void scene_unloaded(Engine&) {}
};

} // namespace eng
