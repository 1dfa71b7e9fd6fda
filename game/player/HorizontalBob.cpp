/*
 * Runs a walk cycle as a phase plus an eased strength, and combines the two into a sideways and
 * vertical offset. Each update reads the walker's flags; a missing walker counts as standing
 * still.
 */
#include "game/player/HorizontalBob.h"

#include "engine/core/engine.h"
#include "game/player/FPSRigidBodyWalker.h"

#include <cmath>
#include <numbers>

void HorizontalBob::on_create() {
    if (!FPSWalkerComponent)
        FPSWalkerComponent = node()->get_component_in_parent<FPSRigidBodyWalker>();
}

void HorizontalBob::on_update() {
    const float dt = time().delta;
    if (dt <= 0) return;
    const FPSRigidBodyWalker* w = FPSWalkerComponent.get();
    const bool walking = w && w->moving && w->grounded;
    const float pace = !w ? 0.0f : w->sprintActive ? 1.5f : w->crouched ? 0.6f : 1.0f;
    // The strength takes a quarter second to go from 0 to 1. The phase freezes on stopping, so the
    // offset shrinks in place instead of jumping.
    bobAmt = eng::move_towards(bobAmt, walking ? 1.0f : 0.0f, 4.0f * dt);
    if (walking)
        dampOrg = std::fmod(dampOrg + bobbingSpeed * pace * dt, 2 * std::numbers::pi_v<float>);
    // The vertical part peaks twice per cycle, and subtracting half centres it on zero.
    bobOffset = {std::sin(dampOrg) * bobAmt * bobbingAmount,
                 std::fabs(std::cos(dampOrg)) * bobAmt * bobbingAmount -
                     0.5f * bobAmt * bobbingAmount};
}

void HorizontalBob::register_type(eng::TypeRegistry& reg) {
    reg.add<HorizontalBob>("HorizontalBob")
        .field("FPSWalkerComponent", &HorizontalBob::FPSWalkerComponent)
        .field("bobbingSpeed", &HorizontalBob::bobbingSpeed)
        .field("bobbingAmount", &HorizontalBob::bobbingAmount);
}
