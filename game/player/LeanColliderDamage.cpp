/*
 * Forwards damage to the FPSPlayer beside it; without one, the damage is dropped.
 */
#include "game/player/LeanColliderDamage.h"

#include "game/player/FPSPlayer.h"

void LeanColliderDamage::ApplyDamage(float damage) {
    if (FPSPlayer* p = get_component<FPSPlayer>()) p->ApplyDamage(damage, nullptr, false);
}
