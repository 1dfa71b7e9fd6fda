// FPSRigidBodyWalker: the player's movement on a capsule: walk, sprint, crouch, prone, jump.
//
// Reads InputControl moveX / moveY / sprintHold / crouchHold / jumpPress every frame and
// moves the player root, which carries a CapsuleCollider (layer 11; the node moves it, so it
// raises trigger contacts and enemies' rays hit it). The walker integrates its own velocity
// and gravity and finds the ground with a sphere cast straight down (every layer but the
// player's), so standing, landing, steps and walking off a ledge follow the level geometry;
// walls stop it through a sphere cast along the move. Without any ground below, the plane
// y = 0 holds it (menus, tests).
//
// Publishes the movement states the weapon and the rig read (moving, grounded, jumping,
// sprintActive, crouched, prone, midPos = the camera height in use, ...). While
// `hideWeapon` is set the weapon is lowered and zooming and switching are refused.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
namespace eng {
class CapsuleCollider;
}

class FPSPlayer;
class InputControl;
class Ironsights;
namespace eng {
class TypeRegistry;
} // namespace eng

class FPSRigidBodyWalker : public eng::Component {
public:
    eng::Handle<FPSPlayer> FPSPlayerComponent;
    eng::Handle<InputControl> InputComponent;
    eng::Handle<eng::Node> mainCamTransform;
    eng::Handle<eng::Node> VisibleBody; // the object carrying VisibleBody

    // --- input and states ---
    float inputX = 0, inputY = 0; // strafe and forward, -1..1
    bool hideWeapon = false;
    bool sprintActive = false, canRun = true, cancelSprint = false;
    bool sprintReload = false, forwardSprintOnly = true;
    bool moving = false, grounded = true, jumping = false;
    bool crouched = false, prone = false, proneRisen = false, proneMove = false;
    float fallingDistance = 0;
    float midPos = 0.9f;            // camera height in use, metres above the root
    float standingCamHeight = 0.9f; // metres above the root
    float crouchCamHeight = 0.45f;
    float proneCamHeight = 0.1f;
    float playerHeightMod = 0;
    bool lowerGunForClimb = false, lowerGunForSwim = false;
    bool holdingBreath = false, holdingObject = false;
    bool drowning = false;

    // --- tuning ---
    float walkSpeed = 4.0f; // metres per second
    float sprintSpeed = 7.0f;
    float crouchSpeed = 2.0f;
    float proneSpeed = 1.0f;
    float jumpSpeed = 4.5f;                           // upward metres per second at take-off
    float gravity = 18.0f;                            // metres per second squared while airborne
    float capsuleRadius = 0.4f, capsuleHeight = 2.0f; // metres
    float acceleration = 20.0f;        // metres per second squared towards the wished speed
    float fallDamageThreshold = 8.0f;  // metres fallen before landing hurts
    float fallDamageMultiplier = 5.0f; // hit points per metre beyond it
    // The sniper post: horizontal metres the player may walk from where it was placed
    // (0: anywhere). A step past the edge is held at the edge, so W never walks the player
    // off the post; being placed elsewhere (a level's start, a script) moves the post along.
    float postRadius = 0;

    // The player's collider (launched projectiles ignore it): the CapsuleCollider on the
    // root, added when missing and sized from capsuleRadius / capsuleHeight.
    eng::Handle<eng::CapsuleCollider> capsule;
    eng::Vec3 velocity{0}; // metres per second, world

    void on_create() override;
    void on_update() override;
    void on_destroy() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    float ground_height(eng::Vec3 feet, bool& found) const;
    eng::Vec3 blocked_move(eng::Vec3 from, eng::Vec3 delta) const;
    float air_peak_ = 0;
    bool post_set_ = false;
    eng::Vec3 post_{0};     // where the player was placed
    eng::Vec3 last_pos_{0}; // where this walker left the player last frame
};
