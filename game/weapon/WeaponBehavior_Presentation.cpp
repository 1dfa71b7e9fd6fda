#include "game/weapon/WeaponBehavior.h"
