/*
 * Looks up a prop by kind among a node's components and passes damage to it.
 */
#include "game/targets/DamageableProp.h"

#include "engine/core/node.h"

DamageableProp* prop_on(const eng::Node* node, DamageableProp::Kind kind) {
    if (!node || node->destroying()) return nullptr;
    // DamageableProp is not a Component, so the cast goes sideways through the object's real type;
    // components without the interface give null and are skipped.
    for (const auto& c : node->components())
        if (auto* prop = dynamic_cast<DamageableProp*>(c.get()); prop && prop->prop_kind() == kind)
            return prop;
    return nullptr;
}

bool damage_prop(const eng::Node* node, DamageableProp::Kind kind, float damage) {
    DamageableProp* prop = prop_on(node, kind);
    if (!prop) return false;
    prop->ApplyDamage(damage);
    return true;
}
