/*
 * Tops up the held weapon's reserve when the player walks into the trigger. The trigger callback
 * hands the collider's node to Refill, which finds the player on that node or a parent and then
 * the weapon.
 */
#include "game/range/AmmoTable.h"

#include "engine/core/engine.h"
#include "engine/physics/colliders.h"
#include "game/player/FPSPlayer.h"
#include "game/weapon/WeaponBehavior.h"

#include <algorithm>

void AmmoTable::on_trigger_enter(eng::Collider& other) {
    Refill(other.node());
}

void AmmoTable::Refill(eng::Node* who) {
    if (!who || !who->compare_tag("Player")) return;
    const FPSPlayer* p = who->get_component_in_parent<FPSPlayer>();
    WeaponBehavior* w = p ? WeaponBehavior::of(p->WeaponBehaviorComponent) : nullptr;
    if (!w) return;
    // A maxAmmo of 0 or less means no cap. With 30 per clip and maxAmmo 200, the goal is min(200,
    // 240) = 200: a reserve of 50 becomes 200, one of 220 stays.
    w->ammo = std::max(w->ammo, w->maxAmmo > 0 ? std::min(w->maxAmmo, w->bulletsPerClip * 8)
                                               : w->bulletsPerClip * 8);
    ++refills;
}

void AmmoTable::register_type(eng::TypeRegistry& reg) {
    reg.add<AmmoTable>("AmmoTable");
}
