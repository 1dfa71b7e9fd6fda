/*
 * Drives one step in a fixed order: window events, screen size, mouse capture, the pause check,
 * then the hook, the engine frame and the buffer swap. The input, UI and audio services and the
 * renderer may each be missing, and their part is then skipped.
 */
#include "app/common/window_loop.h"

#include "engine/audio/audio_service.h"
#include "engine/core/engine.h"
#include "engine/input/input_service.h"
#include "engine/platform/platform.h"
#include "engine/render/components.h"
#include "engine/ui/ui_service.h"

namespace eng {

WindowLoop::WindowLoop(Platform& platform, Engine& engine, RenderSystem* render)
    : platform_(platform), engine_(engine), render_(render) {}

bool WindowLoop::quit() const {
    return platform_.quit_requested() || engine_.quit_requested();
}

WindowLoop::Step WindowLoop::step(double dt, bool keep_running_unfocused) {
    auto* input = engine_.service<InputService>();
    auto* ui = engine_.service<UiService>();
    auto* audio = engine_.service<AudioService>();

    EventList events;
    platform_.poll_events(events);
    if (input) input->feed(events);

    const int w = platform_.drawable_width(), h = platform_.drawable_height();
    if (ui && w > 0 && h > 0) ui->set_screen_size(w, h); // a minimised window keeps the old layout
    if (render_) render_->set_screen_size(w, h);         // 0x0 draws nothing

    // The game asks for the mouse while it looks with it; a window without focus never holds
    // it.
    const bool captured = input && input->pointer_capture() && platform_.focused();
    // The platform is told only when the wanted state changes, not on every step.
    if (captured != mouse_captured_) platform_.set_relative_mouse(captured);
    mouse_captured_ = captured;

    const bool paused = platform_.paused() && !keep_running_unfocused;
    // Compares with the last step, so the audio clock is frozen once on pausing and released once
    // on resuming, before the next engine frame runs.
    if (paused != was_paused_ && audio) audio->set_clock_frozen(paused);
    was_paused_ = paused;
    if (paused) return Step::Paused;
    if (before_frame_) before_frame_(dt);
    engine_.frame(dt);
    platform_.swap_buffers();
    return Step::Ran;
}

} // namespace eng
