// LeanColliderDamage: passes damage that reaches the player's lean collider to FPSPlayer.
//
// ApplyDamage(damage) becomes FPSPlayer ApplyDamage(damage, no attacker, false) on the same
// object.
#pragma once

#include "engine/core/component.h"

namespace eng {
class TypeRegistry;
}

class LeanColliderDamage : public eng::Component {
public:
    void ApplyDamage(float damage);

    static void register_type(eng::TypeRegistry& reg);
};
