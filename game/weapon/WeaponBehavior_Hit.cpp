#include "game/weapon/WeaponBehavior.h"

void WeaponBehavior::HitObject(const RaycastHit&, eng::Vec3, bool) {}
