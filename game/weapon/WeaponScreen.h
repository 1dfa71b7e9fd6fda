// WeaponScreen: the calls the weapon makes into the gameplay screen that the screen's own
// hooks (game/player/ScreenHooks.h) do not carry.
//
// The gameplay screen (SceneUIManager) installs the function when it starts and clears it
// when it goes; until then the calls do nothing. Main thread only.
//
//   weapon_screen::hooks().scope_sensitivity = [this](bool fine) { boolScopeOn = fine; ... };
#pragma once

#include <functional>

namespace weapon_screen {

struct Hooks {
    // The look sensitivity the screen's scope-sensitivity control shows: fine (scope) or
    // normal. The weapon calls it with false when a reload closes the scope.
    std::function<void(bool fine)> scope_sensitivity;
};

Hooks& hooks();
void scope_sensitivity(bool fine);

} // namespace weapon_screen
