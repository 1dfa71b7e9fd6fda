// AmmoTable: the shooting range's ammunition table.
//
// When a collider tagged "Player" enters its trigger, the current weapon's reserve (`ammo`)
// is raised to eight magazines, or to `maxAmmo` when that is lower; a reserve already above
// that stays. `refills` counts the refills.
#pragma once

#include "engine/core/component.h"

namespace eng {
class TypeRegistry;
}

class AmmoTable : public eng::Component {
public:
    int refills = 0;
    void on_trigger_enter(eng::Collider& other) override;
    void Refill(eng::Node* who);

    static void register_type(eng::TypeRegistry& reg);
};
