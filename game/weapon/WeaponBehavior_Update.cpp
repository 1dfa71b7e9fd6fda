#include "game/weapon/WeaponBehavior.h"

void WeaponBehavior::on_update() {}
