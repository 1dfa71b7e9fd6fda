/*
 * Moves the player by its own velocity, using physics only for sphere sweeps against the level.
 * Each frame reads input, settles the sprint, steers the horizontal velocity, then applies jump
 * and gravity. The horizontal move comes next, cut short by walls and the post radius, and the
 * vertical one last, so the ground is looked for under the new place. `grounded` carries over from
 * the previous frame and decides sprinting, acceleration, jumping and how far the feet may snap
 * down. Landing from too high calls back into FPSPlayer::ApplyDamage.
 */
#include "game/player/FPSRigidBodyWalker.h"

#include "engine/core/engine.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_system.h"
#include "game/player/CameraControl.h"
#include "game/player/FPSPlayer.h"
#include "game/player/InputControl.h"
#include "game/player/Ironsights.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kStepHeight = 0.35f;     // metres the walker climbs without jumping
constexpr float kSkin = 0.02f;           // metres kept between the capsule and a wall
constexpr float kFloorOfTheWorld = -500; // metres: below this nothing falls further
constexpr float kGroundProbe = 2 * kStepHeight + 0.05f; // metres the ground is looked for below
} // namespace

void FPSRigidBodyWalker::on_create() {
    eng::Node* self = node();
    FPSPlayerComponent = get_component<FPSPlayer>();
    InputComponent = get_component<InputControl>();
    if (CameraControl* cam = self->get_component_in_children<CameraControl>(true))
        mainCamTransform = cam->node();
    eng::CapsuleCollider* c = get_component<eng::CapsuleCollider>();
    // A collider already on the root keeps its own size, but the sweeps still use capsuleRadius.
    // An added one is centred at half its height, which puts its bottom at the root, the point
    // treated as the feet.
    if (!c) {
        c = self->add_component<eng::CapsuleCollider>();
        c->radius = capsuleRadius;
        c->height = capsuleHeight;
        c->center = {0, capsuleHeight / 2, 0};
    }
    capsule = c;
    midPos = standingCamHeight;
}

void FPSRigidBodyWalker::on_destroy() {}

float FPSRigidBodyWalker::ground_height(eng::Vec3 feet, bool& found) const {
    found = false;
    eng::PhysicsSystem* physics = engine().service<eng::PhysicsSystem>();
    // Without a physics service the floor is the plane y = 0.
    if (!physics) {
        found = true;
        return 0;
    }
    // Walls hold the centre about 0.40 from them at the default radius, so a 0.36 sphere drops
    // past a wall beside the player without taking it for ground.
    const float r = capsuleRadius * 0.9f;
    const eng::Vec3 origin = feet + eng::Vec3(0, r + kStepHeight, 0);
    // Leaves out the player's own layer, or the sweep would meet the player's own capsule.
    const uint32_t mask = ~(1u << node()->layer());
    // The walker lands on ground at most one step below its feet (two while it snaps down
    // slopes); ground farther down is as good as none this frame, and a short sweep costs a
    // fraction of a long one.
    if (auto hit = physics->sphere_cast(origin, r, {0, -1, 0}, kGroundProbe, mask, false)) {
        found = true;
        // The height of the sphere's underside where it stopped. With feet at 0 the centre starts
        // at 0.71; flat ground at 0 is met after 0.35, and 0.71 - 0.35 - 0.36 gives 0.
        return origin.y - hit->distance - r;
    }
    return kFloorOfTheWorld;
}

eng::Vec3 FPSRigidBodyWalker::blocked_move(eng::Vec3 from, eng::Vec3 delta) const {
    eng::PhysicsSystem* physics = engine().service<eng::PhysicsSystem>();
    const float len = glm::length(delta);
    // The length test also guards the division by len below.
    if (!physics || len <= 1e-6f) return delta;
    const float r = capsuleRadius * 0.95f;
    // The underside of this sphere is 0.40 above the feet, so a ledge of step height passes
    // beneath it and is left to ground_height to climb.
    const eng::Vec3 origin = from + eng::Vec3(0, kStepHeight + r + 0.05f, 0);
    const uint32_t mask = ~(1u << node()->layer());
    const eng::Vec3 dir = delta / len;
    // Sweeps the skin width beyond the move, so a wall just past the end still keeps its gap.
    auto hit = physics->sphere_cast(origin, r, dir, len + kSkin, mask, false);
    if (!hit) return delta;
    // Go up to the wall, then slide along it with what is left.
    const float allowed = std::max(hit->distance - kSkin, 0.0f);
    // For a move of 0.10 with a wall hit at 0.06, 0.04 is walked straight and 0.06 is left to
    // slide.
    eng::Vec3 moved = dir * allowed;
    eng::Vec3 rest = delta - moved;
    eng::Vec3 n = hit->normal;
    // A leaning wall must not turn the slide up or down; height is settled by the ground check. If
    // nothing horizontal is left of the normal, the move simply ends at the hit.
    n.y = 0;
    if (glm::length(n) > 1e-4f) {
        n = glm::normalize(n);
        // Removes the part that points into the wall and keeps the part along it.
        rest -= n * glm::dot(rest, n);
        // In a corner the slide can meet another wall, so it is swept too, from the point already
        // reached.
        if (auto second = physics->sphere_cast(origin + moved, r, rest, glm::length(rest) + kSkin,
                                               mask, false))
            rest *= std::max(second->distance - kSkin, 0.0f) / std::max(glm::length(rest), 1e-6f);
        moved += rest;
    }
    return moved;
}

void FPSRigidBodyWalker::on_update() {
    const float dt = time().delta;
    // No time has passed, so the states and velocity stay as they were; speeds times zero would
    // move nothing.
    if (dt <= 0) return;
    if (!InputComponent) InputComponent = get_component<InputControl>();
    if (!FPSPlayerComponent) FPSPlayerComponent = get_component<FPSPlayer>();
    InputControl* in = InputComponent.get();
    FPSPlayer* player = FPSPlayerComponent.get();
    // A walker without an FPSPlayer counts as alive and can still be moved.
    const bool alive = !player || player->alive();

    inputX = (in && alive) ? in->moveX : 0;
    inputY = (in && alive) ? in->moveY : 0;
    crouched = in && alive && in->crouchHold;
    prone = false;
    proneMove = false;

    // Sprint: forward, on the ground, standing, not aiming.
    const bool zoomed = player && player->zoomed;
    canRun = grounded && !crouched && !prone && !zoomed && !holdingObject;
    const bool forward_enough = inputY > 0.9f && (!forwardSprintOnly || std::fabs(inputX) < 0.5f);
    // A cancelled sprint stays off until the button is released or forward input falls to 0.1 or
    // less; otherwise it would start again on the next frame.
    if (cancelSprint && (!in || !in->sprintHold || inputY <= 0.1f)) cancelSprint = false;
    sprintActive = in && in->sprintHold && canRun && forward_enough && !cancelSprint;
    if (sprintActive && in && in->reloadPress && player) {
        // The sprint ends only if the reload really started; with a full magazine, say, the player
        // runs on if the weapon refuses.
        if (HeldWeapon* w = player->WeaponBehaviorComponent.get(); w && w->CheckForReload())
            cancelSprint = true, sprintActive = false;
    }

    // Wished horizontal velocity, relative to where the camera looks.
    eng::Vec3 fwd = mainCamTransform ? mainCamTransform->forward() : node()->forward();
    // Dropping the pitch keeps the walking speed the same when looking up or down. Looking
    // straight down leaves no direction, hence the fallback below.
    fwd.y = 0;
    fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : eng::kForward;
    const eng::Vec3 right{fwd.z, 0, -fwd.x};
    eng::Vec3 wish = fwd * inputY + right * inputX;
    // Forward and strafe together have length 1.41 and are cut to 1, so diagonals aren't faster;
    // smaller stick input keeps its lower speed.
    if (glm::length(wish) > 1) wish = glm::normalize(wish);
    const float speed = sprintActive ? sprintSpeed : crouched ? crouchSpeed : walkSpeed;
    wish *= speed;
    eng::Vec3 flat{velocity.x, 0, velocity.z};
    // Steering in the air has a quarter of the grip: reaching 4 metres per second from rest takes
    // 0.2 seconds on the ground and 0.8 in the air at the defaults.
    const float accel = grounded ? acceleration : acceleration * 0.25f;
    flat = eng::move_towards(flat, wish, accel * dt);
    velocity.x = flat.x;
    velocity.z = flat.z;

    if (grounded && in && alive && in->jumpPress && !crouched) {
        velocity.y = jumpSpeed;
        // Cleared at once so that gravity acts this frame and the ground snap can't pull the jump
        // back down.
        grounded = false;
        jumping = true;
        air_peak_ = node()->position().y;
    }
    if (!grounded) velocity.y -= gravity * dt;

    eng::Vec3 pos = node()->position();
    // Placed anew by someone else (a level's start): the post is where it stands now.
    if (!post_set_ || glm::length(pos - last_pos_) > 0.01f) {
        post_ = pos;
        post_set_ = true;
    }
    pos += blocked_move(pos, eng::Vec3(velocity.x, 0, velocity.z) * dt);
    if (postRadius > 0) {
        const eng::Vec2 off{pos.x - post_.x, pos.z - post_.z};
        const float d = glm::length(off);
        if (d > postRadius) {
            // Scales the offset back to the circle: with a radius of 3, an offset of (3, 4) has
            // length 5 and becomes (1.8, 2.4).
            const eng::Vec2 edge = off * (postRadius / d);
            pos.x = post_.x + edge.x;
            pos.z = post_.z + edge.y;
            // Only the outward part of the motion stops: the player can still walk along
            // the edge and back.
            const eng::Vec2 n = off / d;
            const eng::Vec2 v{velocity.x, velocity.z};
            // With n = (0.6, 0.8) and v = (2, 0) the outward speed is 1.2; taking it off leaves
            // (1.28, -0.96), which runs along the edge.
            const float out = glm::dot(v, n);
            if (out > 0) {
                velocity.x -= out * n.x;
                velocity.z -= out * n.y;
            }
        }
    }
    pos.y += velocity.y * dt;

    bool found = false;
    const float ground = ground_height(pos, found);
    // On the ground the feet may drop up to a step to follow slopes and stairs; in the air they
    // must reach the ground itself.
    const float snap = grounded ? kStepHeight : 0.0f;
    if (velocity.y <= 0 && pos.y <= ground + snap) {
        if (!grounded) {
            // Measured from the highest point of the flight, not the take-off. At the defaults a
            // 10 metre fall costs (10 - 8) * 5 = 10 health, and exactly 8 costs nothing.
            const float fell = air_peak_ - ground;
            if (fell > fallDamageThreshold && player)
                player->ApplyDamage((fell - fallDamageThreshold) * fallDamageMultiplier, nullptr,
                                    false);
        }
        pos.y = ground;
        velocity.y = 0;
        grounded = true;
        jumping = false;
        fallingDistance = 0;
        // Keeps the peak at the feet while grounded, so the next fall doesn't count height from an
        // earlier one.
        air_peak_ = pos.y;
    } else {
        if (grounded) air_peak_ = pos.y; // walked off a ledge
        grounded = false;
        air_peak_ = std::max(air_peak_, pos.y);
        fallingDistance = std::max(air_peak_ - pos.y, 0.0f);
    }
    node()->set_position(pos);
    // Read back after the move; next frame a difference of more than a centimetre means something
    // else placed the player.
    last_pos_ = node()->position();

    moving = grounded && glm::length(eng::Vec2(velocity.x, velocity.z)) > 0.5f;
    const float camTarget = crouched ? crouchCamHeight : standingCamHeight;
    // At 3 metres per second the camera takes 0.15 seconds between the default standing and
    // crouching heights.
    midPos = eng::move_towards(midPos, camTarget, 3.0f * dt);
    // The share of the standing height in use: 1 standing, 0.5 fully crouched at the defaults. The
    // lower bound avoids a division by zero.
    playerHeightMod = midPos / std::max(standingCamHeight, 0.01f);
}

void FPSRigidBodyWalker::register_type(eng::TypeRegistry& reg) {
    reg.add<FPSRigidBodyWalker>("FPSRigidBodyWalker")
        .field("VisibleBody", &FPSRigidBodyWalker::VisibleBody)
        .field("hideWeapon", &FPSRigidBodyWalker::hideWeapon)
        .field("canRun", &FPSRigidBodyWalker::canRun)
        .field("sprintReload", &FPSRigidBodyWalker::sprintReload)
        .field("forwardSprintOnly", &FPSRigidBodyWalker::forwardSprintOnly)
        .field("standingCamHeight", &FPSRigidBodyWalker::standingCamHeight)
        .field("crouchCamHeight", &FPSRigidBodyWalker::crouchCamHeight)
        .field("walkSpeed", &FPSRigidBodyWalker::walkSpeed)
        .field("sprintSpeed", &FPSRigidBodyWalker::sprintSpeed)
        .field("crouchSpeed", &FPSRigidBodyWalker::crouchSpeed)
        .field("jumpSpeed", &FPSRigidBodyWalker::jumpSpeed)
        .field("gravity", &FPSRigidBodyWalker::gravity)
        .field("capsuleRadius", &FPSRigidBodyWalker::capsuleRadius)
        .field("capsuleHeight", &FPSRigidBodyWalker::capsuleHeight)
        .field("acceleration", &FPSRigidBodyWalker::acceleration)
        .field("fallDamageThreshold", &FPSRigidBodyWalker::fallDamageThreshold)
        .field("fallDamageMultiplier", &FPSRigidBodyWalker::fallDamageMultiplier)
        .field("postRadius", &FPSRigidBodyWalker::postRadius);
}
