// WeaponBehavior: the visible side of a shot: muzzle flash with its light and puff of smoke
// (MuzzFlash), smoke rising from the barrel after a run of shots (BarrelSmoke), the ejected
// shell (SpawnShell), and the slow-motion effect (StartEffect).
#include "game/weapon/WeaponBehavior.h"

#include "engine/core/engine.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/InputControl.h"
#include "game/player/SmoothMouseLook.h"
#include "game/player/VisibleBody.h"
#include "game/player/WeaponPivot.h"
#include "game/weapon/ObjectPool.h"
#include "game/weapon/PlayerWeapons.h"
#include "game/weapon/ShellEjection.h"
#include "game/weapon/internal/physics_bridge.h"
#include "game/weapon/internal/render_bridge.h"

#include <cmath>

// Without a muzzleFlash node the method returns at once, so the light, the smoke puff and the
// start of BarrelSmoke are skipped too. While the walker holds its breath there is no light or
// puff, but the flash itself still shows, in the water tint.
void WeaponBehavior::MuzzFlash() {
    eng::Node* flash = muzzleFlash.get();
    if (!flash) return;
    eng::Random& rnd = engine().random();
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    const bool underWater = walker && walker->holdingBreath;
    eng::Node* cam = mainCamTransform.get();
    if (!underWater) {
        if (muzzleLightObj) {
            weapon_render::light_set_enabled(muzzleLightComponent, true);
            weapon_render::light_set_intensity(muzzleLightComponent, 8);
        }
        // Through the scope the smoke would sit in front of the lens, hiding the target just
        // shot at; the scoped view shows none.
        if (useMuzzleSmoke && !scope_up() &&
            weapon_render::particles_exists(muzzleSmokeParticles)) {
            // muzzleSmokeAlpha overwrites the alpha of muzzleSmokeColor on each puff, so an alpha
            // authored in the colour has no effect.
            muzzleSmokeColor.a = muzzleSmokeAlpha;
            weapon_render::particles_set_tint(muzzleSmokeParticles, muzzleSmokeColor);
            eng::Node* emitter = weapon_render::particles_node_of(muzzleSmokeParticles);
            if (emitter && cam) {
                // The offset mixes two frames: its z runs along weaponLookDirection, while x and y
                // follow the camera's right and up axes.
                eng::Vec3 pos = cam->position() + smokeForward * cam->forward() +
                                muzzleSmokeOffset.z * weaponLookDirection;
                pos += muzzleSmokeOffset.x * cam->right() + muzzleSmokeOffset.y * cam->up();
                emitter->set_position(pos);
            }
            // The emission rate serves as a one-off particle count here, rounded to the nearest
            // whole: a rate of 12.4 emits 12.
            weapon_render::particles_emit(
                muzzleSmokeParticles,
                static_cast<int>(
                    std::lround(weapon_render::particles_emission_rate(muzzleSmokeParticles))));
        }
    }
    // barrelSmokeActive keeps a second sequence from starting while one runs; BarrelSmoke clears
    // it at both of its exits. With barrelSmokeShots at 0, any shot qualifies.
    if (weapon_render::particles_exists(barrelSmokeParticles) &&
        bulletsJustFired >= barrelSmokeShots && !barrelSmokeActive) {
        start_sequence("BarrelSmoke", BarrelSmoke());
        barrelSmokeActive = true;
    }
    eng::Color tint{1, 1, 1, 1};
    if (underWater)
        if (const PlayerWeapons* pw = PlayerWeaponsComponent.get())
            tint = {pw->waterMuzzleFlashColor.r, pw->waterMuzzleFlashColor.g,
                    pw->waterMuzzleFlashColor.b, 1};
    // The random alpha replaces the 1 set in either tint, so the flash varies a little in strength
    // from shot to shot.
    tint.a = rnd.range_float(0.4f, 0.5f);
    muzzleFlashColor = tint;
    weapon_render::renderer_set_color(muzzleRendererComponent, "_TintColor", muzzleFlashColor);
    eng::Vec3 e = flash->local_euler_angles();
    // A random roll about the flash's own z axis keeps successive flashes from looking identical.
    e.z = rnd.range_float(0, 360);
    flash->set_local_euler_angles(e);
    // Through the scope the flash would cover the lens for the frames the target falls in.
    if (!scope_up()) weapon_render::renderer_set_enabled(muzzleRendererComponent, true);
}

eng::Sequence WeaponBehavior::BarrelSmoke() {
    // The start is taken before the first wait, so only a duration above 0.45 s emits.
    const float start = game_seconds();
    // With a barrelSmokeDuration of 0.6 the loop below has about 0.15 s left; at 0.45 or less it
    // is skipped and only the flag is cleared.
    co_await eng::wait(0.45);
    while (game_seconds() < start + barrelSmokeDuration) {
        const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
        const PlayerWeapons* pw = PlayerWeaponsComponent.get();
        // A melee swing, a sprint or an offhand throw ends the smoke for good instead of pausing
        // it. Clearing the flag lets a later shot start a new sequence.
        if (game_seconds() <= lastMeleeTime + meleeAttackTime || (walker && walker->sprintActive) ||
            (pw && pw->offhandThrowActive)) {
            barrelSmokeActive = false;
            co_return;
        }
        // None while scoped: the column would rise in front of the lens.
        const bool emit =
            (!fire_held() || rig_reloading() || game_seconds() - shootStartTime > 0.1f) &&
            !scope_up();
        eng::Node* cam = mainCamTransform.get();
        eng::Node* emitter = weapon_render::particles_node_of(barrelSmokeParticles);
        // Frames that emit nothing still use up the duration, since the loop's end is fixed from
        // the start time.
        if (emit && cam && emitter) {
            eng::Vec3 pos = cam->position() + smokeForward * cam->forward() +
                            barrelSmokeOffset.z * weaponLookDirection;
            pos += barrelSmokeOffset.x * cam->right() + barrelSmokeOffset.y * cam->up();
            emitter->set_position(pos);
            // At time scale 0 game time stands still and the loop cannot run out, so without this
            // test particles would pile up during a pause.
            if (game_time().time_scale > 0)
                weapon_render::particles_emit(
                    barrelSmokeParticles,
                    static_cast<int>(
                        std::lround(weapon_render::particles_emission_rate(barrelSmokeParticles))));
        }
        co_await eng::next_frame();
    }
    barrelSmokeActive = false;
}

// The view and the ejection point are read after the delay, so a change of view or scope during
// the wait decides where the shell appears.
eng::Sequence WeaponBehavior::SpawnShell() {
    if (shellEjectDelay > 0) co_await eng::wait(shellEjectDelay);
    const bool thirdPerson = third_person_view();
    eng::Node* at = nullptr;
    if (thirdPerson) {
        if (const VisibleBody* vb = VisibleBodyComponent.get()) at = vb->weaponMesh.get();
    } else {
        const WeaponPivot* pivot = WeaponPivotComponent.get();
        const bool dzZoom = pivot && pivot->deadzoneZooming;
        // The zoom position needs all three: the node exists, the scope is up and the pivot is not
        // deadzone zooming. Otherwise the normal position is used.
        at = (shellEjectPositionZoom && scope_up() && !dzZoom) ? shellEjectPositionZoom.get()
                                                               : shellEjectPosition.get();
    }
    shellEjectPos = at;
    ObjectPool* pool = ObjectPool::Find(engine());
    if (!at || !pool) co_return;
    eng::Node* copy = pool->Spawn(shellRBPoolIndex, at->position(), at->rotation());
    shell = copy;
    if (!copy) co_return;

    ShellEjection* se = copy->get_component<ShellEjection>();
    if (eng::Node* parent = shellEjectPosition ? shellEjectPosition->parent() : nullptr)
        copy->set_parent(parent, true);
    // In third person a shellScale.x of 1 is doubled to 2, while 4 shrinks to 3. Only x picks the
    // branch, but the factor applies to all three axes.
    if (thirdPerson)
        copy->set_local_scale(shellScale.x > 3 ? shellScale * 0.75f : shellScale * 2.0f);
    else
        copy->set_local_scale(shellScale);

    eng::Random& rnd = engine().random();
    // With value() running from 0 to 1, the default shellUp of 0.75 gives 0.45 to 0.825. The
    // vector is not normalised, so its length also sets how hard the shell is thrown.
    shellEjectDirection = {shellSide * (0.7f + 0.4f * rnd.value()),
                           shellUp * (0.6f + 0.5f * rnd.value()),
                           shellForward * (0.4f + 0.2f * rnd.value())};
    // The direction is in the weapon's local axes and is turned to world space here, as
    // launchImpulse expects.
    eng::Vec3 impulse = node()->transform_direction(shellEjectDirection) * shellForce;
    if (thirdPerson && shellScale.x <= 3) impulse *= 1.5f;
    if (!se) co_return;
    se->playerObj = playerObj;
    if (const SmoothMouseLook* look = MouseLookComponent.get()) se->dzAiming = look->dzAiming;
    se->WeaponBehaviorComponent = this;
    se->FPSPlayerComponent = FPSPlayerComponent;
    se->gunObj = node();
    se->RBPoolIndex = shellRBPoolIndex;
    // The order matters: PrepareBody stops the body, and InitializeShell applies launchImpulse, so
    // the impulse must be stored before that last call.
    se->PrepareBody();
    se->launchImpulse = impulse;
    se->InitializeShell();
}

eng::Sequence WeaponBehavior::StartEffect() {
    engine().set_time_scale(0.2f);
    // The wait counts real seconds; five seconds of game time at scale 0.2 would last 25 real
    // ones.
    co_await eng::wait_real(5);
    // The scale goes back to 1, not to whatever it was before the effect began.
    engine().set_time_scale(1);
}
