#include "game/weapon/register.h"

#include "game/weapon/ObjectPool.h"
#include "game/weapon/ShellEjection.h"
#include "game/weapon/WeaponBehavior.h"
#include "game/weapon/WeaponEffects.h"
#include "game/weapon/ZoomSliderManager.h"

void register_weapon_types(eng::TypeRegistry& reg) {
    WeaponBehavior::register_type(reg);
    WeaponEffects::register_type(reg);
    ObjectPool::register_type(reg);
    ShellEjection::register_type(reg);
    ZoomSliderManager::register_type(reg);
}
