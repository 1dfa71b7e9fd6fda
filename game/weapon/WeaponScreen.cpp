/*
 * Holds one shared hook table, built on first use, and tests each hook before calling it.
 */
#include "game/weapon/WeaponScreen.h"

namespace weapon_screen {

Hooks& hooks() {
    static Hooks h;
    return h;
}

void scope_sensitivity(bool fine) {
    if (hooks().scope_sensitivity) hooks().scope_sensitivity(fine);
}

void target_hit() {
    if (hooks().target_hit) hooks().target_hit();
}

} // namespace weapon_screen
