/*
 * Answers the weapon effect calls without producing any effect: impacts report false, marks and
 * tracers do nothing, and SurfaceOf() returns the tag it was given. No state is kept between
 * calls.
 */
#include "game/weapon/WeaponEffects.h"

bool WeaponEffects::ImpactEffects(eng::Collider*, eng::Vec3, bool, bool, eng::Vec3) { return false; }
bool WeaponEffects::ImpactEffects(const RaycastHit&, eng::Vec3, bool, bool, eng::Vec3) { return false; }
void WeaponEffects::BulletMarks(const RaycastHit&, bool) {}
void WeaponEffects::BulletTracers(eng::Vec3, eng::Vec3, float, float, bool) {}
std::string WeaponEffects::SurfaceOf(const std::string& tag) { return tag; }
void WeaponEffects::on_create() {}
void WeaponEffects::on_update() {}
void WeaponEffects::register_type(eng::TypeRegistry& reg) { reg.add<WeaponEffects>("WeaponEffects"); }
