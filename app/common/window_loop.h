// WindowLoop: one frame of the game in a window, as the `sniper` executable runs it.
//
// Each `step`: the window's events go to the input service; the window's size goes to the UI
// and the renderer; the mouse is captured while the game asks for it (mouse look) and the
// window has focus; while the window has lost focus, game time stands still and the audio
// clock is frozen (the frame is skipped); otherwise the engine runs one frame of `dt` seconds
// and the picture is shown. A hook set with `before_frame` runs just before each frame the
// engine runs, after the window's input went in (an input-only bot adds its own there).
//
// What it does not do: open the window, boot the game or pace frames (the caller does; the
// real-input tests step it with a fixed dt).
//
//   eng::WindowLoop loop(*platform, engine);
//   while (!loop.quit()) { loop.step(now - last); limiter... }
#pragma once

#include <functional>
#include <utility>

namespace eng {

class Engine;
class Platform;
class RenderSystem;

class WindowLoop {
public:
    // `render` may be null (no drawing: a window used for its events only).
    WindowLoop(Platform& platform, Engine& engine, RenderSystem* render);

    enum class Step { Ran, Paused };
    // Polls the window and runs one frame of `dt` seconds unless the window lost focus. With
    // `keep_running_unfocused` the frame runs even then (fixed-step captures).
    Step step(double dt, bool keep_running_unfocused = false);

    bool quit() const;
    bool mouse_captured() const { return mouse_captured_; }
    // Called with the frame's dt (seconds) before the engine runs it; empty: nothing.
    void before_frame(std::function<void(double dt)> hook) { before_frame_ = std::move(hook); }

private:
    Platform& platform_;
    Engine& engine_;
    RenderSystem* render_;
    bool was_paused_ = false;
    bool mouse_captured_ = false;
    std::function<void(double)> before_frame_;
};

} // namespace eng
