// LocationDamage: a hit zone of an NPC (head, limbs) that passes damage to the character.
//
// `ApplyDamage` multiplies the damage by `damageMultiplier` and hands it to the character's
// CharacterDamage (found in the parents when `CharacterDamageComponent` is unset), naming this
// zone's body as the hit body.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace eng {
class Node;
class TypeRegistry;
} // namespace eng

class CharacterDamage;

class LocationDamage : public eng::Component {
public:
    float damageMultiplier = 1;
    eng::Handle<CharacterDamage> CharacterDamageComponent;

    void ApplyDamage(float damage, eng::Vec3 attackDir, eng::Vec3 attackerPos, eng::Node* attacker,
                     bool isPlayer, bool isExplosion);
    void op_apply_damage(float damage) {
        ApplyDamage(damage, eng::Vec3(0), eng::Vec3(0), nullptr, false, false);
    }

    void on_create() override;

    static void register_type(eng::TypeRegistry& reg);
};
