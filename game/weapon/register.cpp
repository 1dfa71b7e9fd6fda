/*
 * Hands one type registry to each weapon component in turn so that it can register itself; a new
 * component of this module needs its header and a call here.
 */
#include "game/weapon/register.h"

#include "game/weapon/BulletMover.h"
#include "game/weapon/HitMarker.h"
#include "game/weapon/ObjectPool.h"
#include "game/weapon/PlayerWeapons.h"
#include "game/weapon/ShellEjection.h"
#include "game/weapon/WeaponBehavior.h"
#include "game/weapon/ZoomSliderManager.h"

void register_weapon_types(eng::TypeRegistry& reg) {
    PlayerWeapons::register_type(reg);
    HitMarker::register_type(reg);
    WeaponBehavior::register_type(reg);
    ObjectPool::register_type(reg);
    ShellEjection::register_type(reg);
    ZoomSliderManager::register_type(reg);
    BulletMover::register_type(reg);
}
