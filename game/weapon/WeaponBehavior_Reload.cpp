#include "game/weapon/WeaponBehavior.h"

bool WeaponBehavior::CheckForReload() { return false; }

eng::Sequence WeaponBehavior::Reload() { co_return; }
