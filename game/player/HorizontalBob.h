// HorizontalBob: the walking bob phase of the rig.
//
// While the player moves on the ground, `dampOrg` (the bob phase, radians, wrapped to 2 pi)
// advances with the speed; standing still it settles. The weapon roll reads `dampOrg`; the
// aiming component turns it into a small weapon and camera motion (`bobOffset`).
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

class FPSRigidBodyWalker;
namespace eng {
class TypeRegistry;
}

class HorizontalBob : public eng::Component {
public:
    eng::Handle<FPSRigidBodyWalker> FPSWalkerComponent;
    float bobbingSpeed = 9.0f;  // radians of phase per second at walking pace
    float bobbingAmount = 1.0f; // scale of bobOffset
    float dampOrg = 0;          // phase, radians
    float bobAmt = 0;           // 0 standing .. 1 walking, eased
    eng::Vec2 bobOffset{0};     // x sideways, y vertical, -1..1 times bobAmt

    void on_create() override;
    void on_update() override;

    static void register_type(eng::TypeRegistry& reg);
};
