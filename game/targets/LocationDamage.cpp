/*
 * Scales a hit on one body part and forwards it to the character that owns the part; it keeps no
 * health of its own.
 */
#include "game/targets/LocationDamage.h"

#include "engine/core/node.h"
#include "engine/physics/colliders.h"
#include "game/targets/CharacterDamage.h"

void LocationDamage::on_create() {
    // A handle that is already set wins; the parent search only fills a gap.
    if (!CharacterDamageComponent)
        CharacterDamageComponent = node()->get_component_in_parent<CharacterDamage>();
}

void LocationDamage::ApplyDamage(float damage, eng::Vec3 attackDir, eng::Vec3 attackerPos,
                                 eng::Node* attacker, bool isPlayer, bool isExplosion) {
    CharacterDamage* character = CharacterDamageComponent.get();
    if (!character) return;
    // With damageMultiplier 3, a hit of 10 arrives as 30; the other arguments pass through
    // unchanged.
    character->ApplyDamage(damage * damageMultiplier, attackDir, attackerPos, attacker, isPlayer,
                           isExplosion, get_component<eng::Rigidbody>(), 0);
}

void LocationDamage::register_type(eng::TypeRegistry& reg) {
    reg.add<LocationDamage>("LocationDamage")
        .field("damageMultiplier", &LocationDamage::damageMultiplier)
        .field("CharacterDamageComponent", &LocationDamage::CharacterDamageComponent)
        .op("ApplyDamage", &LocationDamage::op_apply_damage);
}
