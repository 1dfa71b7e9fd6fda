#include "game/weapon/WeaponBehavior.h"

void WeaponBehavior::Fire() {}

eng::Sequence WeaponBehavior::FireOneShot() { co_return; }

eng::Vec3 WeaponBehavior::SprayDirection() { return {0, 0, 1}; }

void WeaponBehavior::PlayerAltAutoFireSources(double) {}
