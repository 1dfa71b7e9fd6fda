// WeaponBehavior: the camera kick and view climb of a shot (WeaponKick), the weapon roll of
// the late per-frame step, and CancelWeaponPull.
#include "game/weapon/WeaponBehavior.h"

#include "engine/core/engine.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/HorizontalBob.h"
#include "game/player/Ironsights.h"
#include "game/player/SmoothMouseLook.h"
#include "game/player/WeaponPivot.h"

#include <cmath>

namespace {
// Critically damped easing of an angle, taking the short way round.
float smooth_damp_angle(float current, float target, float& velocity, float smooth, float dt) {
    // The target is first rewritten as the nearest equal angle: from 350 to 10 it becomes 370, so
    // the value moves 20 degrees up instead of 340 down. The result can therefore leave the range
    // 0 to 360.
    return eng::smooth_damp(current, current + eng::delta_angle(current, target), velocity, smooth,
                            dt);
}
} // namespace

// Turns the camera a little at once and adds a lasting climb to the mouse look. FireOneShot calls
// it after the pellets of a gunshot; in third person it does nothing.
void WeaponBehavior::WeaponKick() {
    if (third_person_view()) return;
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    const bool melee = meleeSwingDelay != 0;
    const bool prone = walker && walker->prone;
    // Scoped or prone fire takes the plain kick with full roll. Otherwise the roll is halved and
    // the rest grows: a kickUp of 2 becomes 3.5, or 5.5 when walking crouched.
    if ((scope_up() || prone) && !melee) {
        kickUpAmt = kickUp;
        kickSideAmt = kickSide;
        kickRollAmt = kickRoll;
    } else {
        kickRollAmt = kickRoll * 0.5f;
        const bool crouchWalk = walker && walker->crouched && (horizontal != 0 || vertical != 0);
        const float f = crouchWalk ? 2.75f : 1.75f;
        kickUpAmt = kickUp * f;
        kickSideAmt = kickSide * f;
    }
    eng::Random& rnd = engine().random();
    const float side = rnd.range_float(-2 * kickSideAmt, 2 * kickSideAmt);
    // The view always kicks upwards but to a random side: a kickUpAmt of 3.5 gives 5.25 to 7.
    const float up = rnd.range_float(1.5f * kickUpAmt, 2 * kickUpAmt);
    const bool dz = deadzone_aiming();
    if (!dz) {
        // The first draw picks the side, the second a size of at least half the amount, so the
        // roll is never close to zero. A kickRollAmt of 4 gives 2 to 4 either way, and 3 to 6 in
        // randZkick.
        const float v = rnd.value();
        const float roll = v <= 0.5f ? rnd.range_float(-kickRollAmt, -0.5f * kickRollAmt)
                                     : rnd.range_float(0.5f * kickRollAmt, kickRollAmt);
        randZkick = 1.5f * roll;
    }
    if (eng::Node* cam = mainCamTransform.get()) {
        // Positive pitch looks down, so subtracting `up` raises the view.
        kickRotation = eng::quat_from_euler(cam->local_euler_angles() - eng::Vec3(up, side, 0));
        // Only a tenth of the turn is applied, so an upward kick of 6 degrees lifts the camera by
        // about 0.6.
        cam->set_local_rotation(glm::slerp(cam->local_rotation(), kickRotation, 0.1f));
    }

    // Follows the same growth as the spread in SprayDirection, but divides by viewKickIncrease,
    // which must not be zero, and stays at half when prone.
    float m = 1;
    if (useRecoilIncrease) {
        if (prone)
            m = 0.5f;
        else if (bulletsJustFired <= shotsBeforeRecoil)
            m = 1.2f;
        else
            m = std::pow(static_cast<float>(bulletsJustFired - shotsBeforeRecoil + 1),
                         1.2f / viewKickIncrease);
    }
    SmoothMouseLook* look = MouseLookComponent.get();
    // The climb adds up from shot to shot. With up 6, viewClimbUp 1 and m 1.2 it is 6 * 0.125 *
    // 1.2 / 6 = 0.15 for this shot, or 0.75 without the recoil increase.
    if (useViewClimb && !dz && look) {
        if (viewClimbUp > 0)
            look->recoilY += up * 0.125f * viewClimbUp * (useRecoilIncrease ? m / 6 : 1);
        if (viewClimbSide > 0 || viewClimbRight > 0)
            look->recoilX += (viewClimbRight + side * 0.25f * viewClimbSide) *
                             (useRecoilIncrease ? m * 0.5f : 1);
    }
}

// Works out a wanted roll, measures how far the model is from it, adds sway, and turns the model
// about the barrel by the smoothed result. It corrects the model's present pose every time, so it
// relies on being run each frame.
void WeaponBehavior::weapon_roll() {
    const eng::Time& t = game_time();
    if (!doWeaponRoll || t.time_scale <= 0 || t.delta <= 0 || deadzone_aiming()) return;
    eng::Node* mesh = weaponMesh.get();
    if (!mesh) return;
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    const FPSPlayer* player = FPSPlayerComponent.get();
    const bool melee = meleeSwingDelay != 0;
    const bool zoomed = scope_up();
    const bool canBackstab = player && player->canBackstab;

    if (walker && walker->canRun)
        rollBobAmt = sprintRollBob;
    else if (zoomed && !melee && !rig_reloading())
        rollBobAmt = zoomRollBob;
    else
        rollBobAmt = walkRollBob;
    rollSmoothSpeedAmt = melee && zoomed ? 0.2f : rollSmoothSpeed;
    // For one fireRate after a shot the wanted roll is zero, which brings a tilted gun level while
    // it fires.
    if (game_seconds() - shootStartTime < fireRate)
        weapRollAmt = 0;
    else if (zoomIsBlock && zoomed)
        weapRollAmt = canBackstab ? backstabRoll : blockRoll;
    else
        weapRollAmt = canBackstab ? backstabRoll : 0;

    const float sd = t.smooth_delta > 0 ? t.smooth_delta : t.delta;
    strafeSmoothed = eng::lerp(strafeSmoothed, walker ? walker->inputX : 0.0f, 7 * sd);
    // This is the error, not the goal: with initialRollAngle 0, weapRollAmt 10 and the model at 4
    // it is -6.
    rollNeutralAngle =
        eng::delta_angle(initialRollAngle + weapRollAmt, mesh->local_euler_angles().z);

    // Scales per-frame amounts to 60 frames a second: 1 at 60, 2 at 30.
    const float k = 60 * sd;
    float target = k * (rollNeutralAngle * rollSmoothSpeedAmt);
    if (!zoomed || zoomIsBlock) {
        const Ironsights* iron = IronsightsComponent.get();
        const WeaponPivot* pivot = WeaponPivotComponent.get();
        const HorizontalBob* bob = iron ? iron->HorizontalBob.get() : nullptr;
        target += k * ((iron ? iron->side : 0) * rollSwayAmt) +
                  k * (pivot ? pivot->animOffsetTarg.z : 0) - k * strafeSmoothed * strafeRoll +
                  k * ((bob ? bob->dampOrg : 0) * -2.5f * rollBobAmt);
    } else {
        // Turning about the barrel also shifts the model, so in the scope it creeps back to its
        // rest position.
        mesh->set_local_position(
            eng::move_towards(mesh->local_position(), weaponMeshInitalPos, 0.05f * sd));
    }
    rollRot = smooth_damp_angle(rollRot, target, rollVel, sd, sd);

    eng::Node* pivotNode = muzzleFlash ? muzzleFlash.get() : shotOrigin.get();
    if (!pivotNode) return;
    // rollRot is measured against the model's roll error, so the turn about the barrel axis
    // goes the other way: the model swings round its neutral roll instead of running away.
    const eng::Vec3 p = pivotNode->position();
    const eng::Quat r = eng::angle_axis(-rollRot, pivotNode->forward());
    // Position and rotation take the same turn, so the pivot point stays in place; rotating alone
    // would swing the barrel aside.
    mesh->set_position(p + r * (mesh->position() - p));
    mesh->set_rotation(r * mesh->rotation());
}

// Drops a half-drawn shot without firing it. Clearing the hold as well keeps the next pull from
// starting with leftover force.
void WeaponBehavior::CancelWeaponPull() {
    fireOnReleaseState = false;
    releaseAnimState = false;
    pullAnimState = false;
    fireHoldTimer = 0;
    fireHoldMult = 0;
}

// Where the rig holds this weapon in front of the camera: the scope or the hip position.
eng::Vec3 WeaponBehavior::view_offset(bool zoomed) const {
    return zoomed ? eng::Vec3(weaponZoomXPosition, weaponZoomYPosition, weaponZoomZPosition)
                  : eng::Vec3(weaponUnzoomXPosition, weaponUnzoomYPosition, weaponUnzoomZPosition);
}
