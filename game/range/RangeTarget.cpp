/*
 * Runs a target that falls when shot, stands up after a delay and can slide from side to side. The
 * down flag links the parts: OnShot sets it, on_update stops sliding while it is set, and StandUp
 * clears it. The starting pose taken in on_create is the base for all of these moves.
 */
#include "game/range/RangeTarget.h"

#include "engine/core/engine.h"
#include "engine/physics/colliders.h"
#include "engine/sdk/path_follower.h"
#include "game/player/FPSPlayer.h"
#include "game/weapon/WeaponBehavior.h"

#include <algorithm>

void RangeTarget::on_create() {
    origin_ = node()->local_position();
    rest_ = node()->local_rotation();
}

void RangeTarget::OnShot(const ShotHit& hit) {
    ++hits;
    if (hit.headshot) ++headHits;
    // Hits on a fallen target still count, but do not tilt it again or start another timer.
    if (down) return;
    down = true;
    node()->set_local_rotation(rest_ * eng::angle_axis(knockAngle, eng::kRight));
    // Only a rail that was running is paused and remembered, so StandUp does not restart one that
    // something else had stopped.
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
    if (phase_ > travel) phase_ = travel, dir_ = -1;
    if (phase_ < -travel) phase_ = -travel, dir_ = 1;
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
