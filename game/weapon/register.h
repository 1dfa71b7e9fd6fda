// Registers the component types of the weapon module (WeaponBehavior, WeaponEffects,
// ObjectPool, ShellEjection) with their content fields and operations.
#pragma once

namespace eng {
class TypeRegistry;
}

void register_weapon_types(eng::TypeRegistry& reg);
