// EdgeClimbTriggerActivate: a volume that switches on another trigger when anything enters it.
//
// Any collider entering enables the box collider `triggerToActivate` (tested before use).
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace eng {
class BoxCollider;
class TypeRegistry;
} // namespace eng

class EdgeClimbTriggerActivate : public eng::Component {
public:
    eng::Handle<eng::BoxCollider> triggerToActivate;

    void on_trigger_enter(eng::Collider& other) override;

    static void register_type(eng::TypeRegistry& reg);
};
