// WeaponScreen: the calls the weapon makes into the gameplay screen that the screen's own
// hooks (game/player/ScreenHooks.h) do not carry.
//
// The gameplay screen (SceneUIManager) installs `scope_sensitivity` when it starts and clears
// it when it goes; the player's HUD (HitMarker) installs `target_hit`. Until installed the
// calls do nothing. Main thread only.
//
//   weapon_screen::hooks().scope_sensitivity = [this](bool fine) { boolScopeOn = fine; ... };
//   weapon_screen::hooks().target_hit = [this] { Show(); };
#pragma once

#include <functional>

namespace weapon_screen {

struct Hooks {
    // The look sensitivity the screen's scope-sensitivity control shows: fine (scope) or
    // normal. The weapon calls it with false when a reload closes the scope.
    std::function<void(bool fine)> scope_sensitivity;
    // A shot hit a target (an animal, a soldier, a range target; never terrain or props).
    std::function<void()> target_hit;
};

Hooks& hooks();
void scope_sensitivity(bool fine);
void target_hit();

} // namespace weapon_screen
