#include "game/weapon/WeaponBehavior.h"

void WeaponBehavior::WeaponKick() {}

void WeaponBehavior::CancelWeaponPull() {
    fireOnReleaseState = false;
    releaseAnimState = false;
    pullAnimState = false;
    fireHoldTimer = 0;
    fireHoldMult = 0;
}
