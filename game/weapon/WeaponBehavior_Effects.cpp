#include "game/weapon/WeaponBehavior.h"

void WeaponBehavior::MuzzFlash() {}

eng::Sequence WeaponBehavior::BarrelSmoke() { co_return; }

eng::Sequence WeaponBehavior::SpawnShell() { co_return; }

eng::Sequence WeaponBehavior::StartEffect() { co_return; }
