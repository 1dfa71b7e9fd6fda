#include "game/weapon/WeaponBehavior.h"

void WeaponBehavior::on_late_update() {}
