// Registers the component types of the weapon module (WeaponBehavior, the switcher
// PlayerWeapons, HitMarker, ObjectPool, ShellEjection, ZoomSliderManager and the bullet
// camera BulletMover) with their content fields and operations.
#pragma once

namespace eng {
class TypeRegistry;
}

void register_weapon_types(eng::TypeRegistry& reg);
