/*
 * Implements two range components: a target that is knocked down and later stands up, and a table
 * that refills the player's reserve ammunition. The target works from the pose saved at creation
 * and uses its down flag to hold its sliding and its rail between OnShot and StandUp. The table
 * acts on trigger entry alone and shares no state with the target.
 */
#include "game/rig/RangeTarget.h"

#include "engine/core/engine.h"
#include "engine/physics/colliders.h"
#include "engine/sdk/path_follower.h"
#include "game/rig/FPSPlayer.h"
#include "game/weapon/WeaponBehavior.h"

#include <algorithm>

void RangeTarget::on_create() {
    origin_ = node()->local_position();
    rest_ = node()->local_rotation();
}

void RangeTarget::OnShot(const ShotHit& hit) {
    ++hits;
    if (hit.headshot) ++headHits;
    if (down) return;
    down = true;
    // Multiplying on the right turns the target about its own X axis, whatever way it was placed.
    node()->set_local_rotation(rest_ * eng::angle_axis(knockAngle, eng::kRight));
    if (auto* rail = node()->get_component_in_parent<eng::PathFollower>();
        rail && rail->moving() && !rail->paused()) {
        rail->pause();
        paused_carriage_ = true;
    }
    call_later("StandUp", resetSeconds, [this] { StandUp(); });
}

void RangeTarget::StandUp() {
    down = false;
    node()->set_local_rotation(rest_);
    if (paused_carriage_)
        if (auto* rail = node()->get_component_in_parent<eng::PathFollower>()) rail->resume();
    paused_carriage_ = false;
}

void RangeTarget::on_update() {
    if (travel <= 0 || down) return;
    phase_ += dir_ * speed * time().delta;
    // Clamping before turning keeps the target within its track after a long frame. With travel 3,
    // 2.9 + 0.2 becomes 3, and the next step goes back.
    if (phase_ > travel) phase_ = travel, dir_ = -1;
    if (phase_ < -travel) phase_ = -travel, dir_ = 1;
    // Computed from the saved origin each time, so rounding errors do not add up in the position.
    node()->set_local_position(origin_ + rest_ * eng::Vec3(phase_, 0, 0));
}

void RangeTarget::register_type(eng::TypeRegistry& reg) {
    reg.add<RangeTarget>("RangeTarget")
        .field("travel", &RangeTarget::travel)
        .field("speed", &RangeTarget::speed)
        .field("knockAngle", &RangeTarget::knockAngle)
        .field("resetSeconds", &RangeTarget::resetSeconds)
        .op("StandUp", &RangeTarget::StandUp);
}

void AmmoTable::on_trigger_enter(eng::Collider& other) {
    Refill(other.node());
}

void AmmoTable::Refill(eng::Node* who) {
    if (!who || !who->compare_tag("Player")) return;
    const FPSPlayer* p = who->get_component_in_parent<FPSPlayer>();
    WeaponBehavior* w = p ? p->WeaponBehaviorComponent.get() : nullptr;
    if (!w) return;
    w->ammo = std::max(w->ammo, w->maxAmmo > 0 ? std::min(w->maxAmmo, w->bulletsPerClip * 8)
                                               : w->bulletsPerClip * 8);
    // Counts a visit even when the reserve was already high enough to stay unchanged.
    ++refills;
}

void AmmoTable::register_type(eng::TypeRegistry& reg) {
    reg.add<AmmoTable>("AmmoTable");
}
