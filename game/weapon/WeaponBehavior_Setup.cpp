#include "game/weapon/WeaponBehavior.h"

WeaponBehavior::WeaponBehavior() = default;
WeaponBehavior::~WeaponBehavior() = default;

void WeaponBehavior::on_create() { created_ = true; }

void WeaponBehavior::InitializeWeapon() {}

std::vector<std::string> WeaponBehavior::ValidateRecord() const { return {}; }

void WeaponBehavior::register_type(eng::TypeRegistry& reg) {
    reg.add<WeaponBehavior>("WeaponBehavior")
        .field("bulletsPerClip", &WeaponBehavior::bulletsPerClip)
        .field("bulletsLeft", &WeaponBehavior::bulletsLeft)
        .field("ammo", &WeaponBehavior::ammo)
        .op("Fire", &WeaponBehavior::Fire);
}
