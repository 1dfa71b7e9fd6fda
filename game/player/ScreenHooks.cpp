/*
 * Holds one shared set of callbacks and wraps each in a function that tolerates an empty slot.
 * Notifications are then skipped, while the two queries fall back to a fixed answer.
 */
#include "game/player/ScreenHooks.h"

ScreenHooks& screen_hooks() {
    // Built on the first call, so it is ready whichever caller comes first.
    static ScreenHooks hooks;
    return hooks;
}

namespace screen {
namespace {
// Calling an empty std::function throws, hence the test.
template <class F, class... A> void call(const F& f, A... args) {
    if (f) f(args...);
}
} // namespace

void game_over() {
    call(screen_hooks().game_over);
}
void game_complete() {
    call(screen_hooks().game_complete);
}
void head_shot() {
    call(screen_hooks().head_shot);
}
void player_ui_active(bool on) {
    call(screen_hooks().player_ui_active, on);
}
void zoom_slider_active(bool on) {
    call(screen_hooks().zoom_slider_active, on);
}
void apply_sniper_material(int skin) {
    call(screen_hooks().apply_sniper_material, skin);
}
bool in_play() {
    auto& f = screen_hooks().in_play;
    return !f || f();
}
bool end_shown() {
    auto& f = screen_hooks().end_shown;
    return f && f();
}
void scope_sensitivity(bool fine) {
    call(screen_hooks().scope_sensitivity, fine);
}
void reset_player() {
    call(screen_hooks().reset_player);
}
void active_next_cover() {
    call(screen_hooks().active_next_cover);
}
} // namespace screen
