#include "game/weapon/WeaponScreen.h"

namespace weapon_screen {

Hooks& hooks() {
    static Hooks h;
    return h;
}

void scope_sensitivity(bool fine) {
    if (hooks().scope_sensitivity) hooks().scope_sensitivity(fine);
}

} // namespace weapon_screen
