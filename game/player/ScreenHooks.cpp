#include "game/player/ScreenHooks.h"

ScreenHooks& screen_hooks() {
    static ScreenHooks hooks;
    return hooks;
}

namespace screen {
void game_over() {
    if (auto& f = screen_hooks().game_over) f();
}
void zoom_slider_active(bool on) {
    if (auto& f = screen_hooks().zoom_slider_active) f(on);
}
void apply_sniper_material(int skin) {
    if (auto& f = screen_hooks().apply_sniper_material) f(skin);
}
bool in_play() {
    auto& f = screen_hooks().in_play;
    return !f || f();
}
} // namespace screen
