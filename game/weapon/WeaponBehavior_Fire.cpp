// WeaponBehavior: the firing gate (Fire) with its audio-clock shot clock, the shot sequence
// (FireOneShot) with one cast per pellet, the spread (SprayDirection) and the scheduled shot
// sounds of automatic fire (PlayerAltAutoFireSources).
#include "game/weapon/BulletMover.h"
#include "game/weapon/WeaponBehavior.h"

#include "engine/anim/animation.h"
#include "engine/core/engine.h"
#include "game/player/CameraControl.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/ScreenHooks.h"
#include "game/player/SmoothMouseLook.h"
#include "game/player/VisibleBody.h"
#include "game/player/WeaponEffects.h"
#include "game/state/constants.h"
#include "game/weapon/ObjectPool.h"
#include "game/weapon/PlayerWeapons.h"
#include "game/weapon/internal/physics_bridge.h"

#include <cmath>

// Works as a chain of early returns: the state of the game, ammunition and water, the reload, the
// weapon's own timers, and last the shot clock. Nothing that belongs to a shot is changed until
// all of them have passed, apart from the clock fields, which are refreshed on the way. The
// pellets themselves leave from the FireOneShot sequence started near the end.
void WeaponBehavior::Fire() {
    // Set before the gates, so it records that a shot was asked for, even when the call is then
    // refused.
    Constants::fired = true;
    // One alive test for every way a shot is asked for (trigger, burst, release, strike and
    // the crosshair's auto-shoot), and no shot while the game stands still.
    if (!recordOk_ || !player_alive() || game_time().time_scale <= 0 || Constants::gamePause)
        return;
    // While the bullet camera rides the last shot, the mission is being decided: no new shot.
    if (BulletMover::in_flight()) return;
    // Behind the end dialog the mission is over and paid for.
    if (screen::end_shown()) return;

    // A strike with the off hand needs no rounds and ignores the semi-automatic latch. Weapons
    // with doReload draw on bulletsLeft; the others draw straight on ammo.
    if (!meleeActive) {
        if (bulletsLeft <= 0 && doReload) return;
        if (!doReload && ammo <= 0) return;
        if (semiAuto && semiState) return;
    }
    if (const CameraControl* cc = CameraControlComponent.get(); cc && cc->rotating) return;

    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    if (walker && walker->holdingBreath && !meleeActive &&
        !(fireableUnderwater && !walker->lowerGunForSwim)) {
        // cantFireState is cleared with the click, so a held trigger clicks once and stays quiet
        // until other code sets the flag again.
        if (cantFireState) {
            eng::AudioService* a = engine().service<eng::AudioService>();
            if (a && a->valid(otherfx)) {
                a->set_volume(otherfx, 1);
                eng::AudioClip click = a->find_clip(noammoSnd);
                a->set_clip(otherfx, click);
                if (sound_switch_on() && click) a->play_one_shot(otherfx, click, 1);
            }
            waterFireState = true;
            cantFireState = false;
        }
        return;
    }

    const float gameTime = game_seconds();
    if (!meleeActive && (doReload || ammo <= 0) && (shell_by_shell() || rig_reloading())) {
        // A shot may break into a shell-by-shell reload. Between shells one loaded round is
        // enough. While the rig is still reloading, two steps' worth must be in and the current
        // step must be due: with bulletsToReload 1 that means at least 2 rounds. A reload of the
        // whole magazine blocks the shot until it ends.
        const bool passes = shell_by_shell() && !rig_reloading() && bulletsLeft > 0;
        if (!passes && !(rig_reloading() && shell_by_shell() &&
                         bulletsLeft >= 2 * bulletsToReload && shell_step_due()))
            return;
    }

    // A released pull or an off-hand strike skips the canShoot and recovery tests, but not the
    // ready time after startTime below.
    if (!((canShoot && !rig_switching()) || doReleaseFire || meleeActive)) return;
    if (!(gameTime > recoveryTime + recoveryTimeAmt || doReleaseFire || meleeActive)) return;
    if (!(gameTime > startTime + readyTimeAmt)) return;

    // The shot clock: the audio clock, or game time while the audio clock stands still. The
    // two clocks count from different origins, so the schedule restarts on every change of
    // clock, in both directions.
    const double audioNow = audio_clock();
    if (audioNow == oldTime) {
        time = gameTime;
        if (!audioDisabled) {
            lastFireTime = nextFireTime = 0;
            audioDisabled = true;
        }
    } else {
        time = audioNow;
        if (audioDisabled) {
            lastFireTime = nextFireTime = 0;
            audioDisabled = false;
        }
    }
    // fireRate is the time between shots, so a larger value fires slower. With fireRate 0.1 and
    // the last shot scheduled at 10.0, everything before 10.08 is refused.
    if (time < lastFireTime + 0.8 * fireRate) return;
    // After a pause the old schedule lies in the past, so it restarts from now. Within a burst
    // nextFireTime is left alone, which keeps the rhythm even when frames are not.
    if (time > lastFireTime + firingPauseMinimumTime) nextFireTime = time;
    // In slow motion the shot clock may run ahead of the game, so a full fireRate must have passed
    // in game time as well.
    if (game_time().time_scale < 1 && gameTime < shootStartTime + fireRate) return;
    // A shot may go up to schedulingTime early, because its sound is queued for the exact moment.
    // With fireRate 0.1, schedulingTime 0.05 and a last shot at 10.0, nextFireTime is 10.1: this
    // line opens after 10.05, the 0.8 rule at 10.08, and the sound is still set for 10.1.
    if (!(time > nextFireTime - schedulingTime)) return;

    // The shot goes.
    firePitch = engine().random().range_float(0.96f, 1.0f);
    // The sources take the new pitch now, not a frame later, so this shot's sound starts at it.
    audio_pitch();
    eng::AudioService* audio = engine().service<eng::AudioService>();
    if (meleeActive) {
        if (audio && audio->valid(firefx)) {
            eng::AudioClip clip = audio->find_clip(meleeSnd);
            audio->set_clip(firefx, clip);
            if (sound_switch_on() && clip) audio->play_one_shot(firefx, clip, fireVol);
        }
        silentShots = true;
    } else {
        // Only at normal speed is the sound scheduled ahead; at any other time scale it plays at
        // once.
        if (game_time().time_scale != 1) {
            if (audio && audio->valid(firefx)) {
                eng::AudioClip clip = audio->find_clip(fireSnd);
                audio->set_clip(firefx, clip);
                if (sound_switch_on() && clip) audio->play_one_shot(firefx, clip, fireVol);
            }
        } else {
            // Must run before nextFireTime is advanced below, or the sound would be queued for the
            // following shot.
            PlayerAltAutoFireSources(nextFireTime);
        }
        silentShots = initialSilentShots;
    }
    // Stores the planned time, not the frame's time. A shot let through at 10.08 for 10.1 sets the
    // next one to 10.2, so early frames do not speed up the fire.
    lastFireTime = nextFireTime;
    nextFireTime += fireRate;

    // The shot ends a shell-by-shell reload, so its times and its count of loaded shells start
    // afresh.
    if (shell_by_shell()) {
        reloadStartTime = reloadEndTime = reloadLastStartTime = -16;
        bulletsReloaded = 0;
    }
    // The earlier sequence may still be waiting for its swing delay; stopping it first keeps one
    // shot sequence alive at a time.
    stop_sequence("FireOneShot");
    start_sequence("FireOneShot", FireOneShot());
    stop_sequence("Reload");
    set_rig_reloading(false);
    clear_otherfx_clip();

    // bulletsJustFired feeds the growth of the spread in SprayDirection and of the view climb in
    // WeaponKick, so melee blows must not count.
    if (meleeSwingDelay == 0 && !meleeActive) {
        ++bulletsJustFired;
        if (!third_person_view()) MuzzFlash();
        if (spawnShell) start_sequence("SpawnShell", SpawnShell());
    }
    if (walker && walker->holdingObject) return;
    // The slow-motion gate above and weapon_roll both measure from this time; weapon_roll holds
    // the gun level for one fireRate after it.
    shootStartTime = gameTime;
    shooting = true;
    doReleaseFire = false;
}

// ---------------------------------------------------------------------------------------------

eng::Sequence WeaponBehavior::FireOneShot() {
    // Runs as a sequence so that a blow can wait for its swing before it lands. A gun has no wait
    // on its path: it plays the clip, takes the round, casts the pellets and kicks.
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    if (meleeActive && walker && walker->sprintActive) co_await eng::wait(0.15);
    // HitObject counts flesh impacts here across all pellets and caps them, so the count must be
    // cleared once per shot, before the first cast.
    hitCount = 0;

    eng::Animation* w = WeaponAnimationComponent.get();
    eng::Animation* cam = CameraAnimationComponent.get();
    // Rewinding first makes the clip start over when shots follow faster than it ends. A missing
    // animation or clip is skipped and does not stop the shot.
    auto playClip = [](eng::Animation* a, const char* clip, float speed, float fade) {
        if (!a || !a->has_clip(clip)) return;
        a->rewind(clip);
        a->state(clip).set_speed(speed);
        a->cross_fade(clip, fade);
    };

    // A non-zero meleeSwingDelay marks a melee weapon; meleeActive marks an off-hand strike. This
    // value is fixed before the wait, while cast_pellet reads meleeActive again, so the flag has
    // to stay set until the strike has been cast.
    const bool meleeShot = meleeSwingDelay != 0 || meleeActive;
    if (meleeShot) {
        const FPSPlayer* player = FPSPlayerComponent.get();
        const bool canBackstab = player && player->canBackstab;
        // swingSide alternates the blows: false swings left and sets it, true swings right and
        // clears it. A possible backstab takes the right swing whatever the side, and an off-hand
        // strike leaves the side unchanged.
        if ((!swingSide && !canBackstab) || meleeActive) {
            playClip(cam, "CameraMeleeSwingLeft", 1.6f, 0.35f);
            if (!meleeActive) {
                playClip(w, "MeleeSwingLeft", fireAnimSpeed, 0.1f);
                swingSide = true;
            } else {
                playClip(w, "Melee", meleeAnimSpeed, 0.1f);
            }
        } else {
            playClip(cam, "CameraMeleeSwingRight", 1.7f, 0.35f);
            playClip(w, "MeleeSwingRight", fireAnimSpeed, 0.1f);
            swingSide = false;
        }
        co_await eng::wait(meleeActive ? offhandMeleeDelay : meleeSwingDelay);
    } else {
        if (useWeaponKick) playClip(w, "Fire", fireAnimSpeed, fireAnimFadeSpeed);
        // One round is taken per shot, not per pellet: with projectileCount 8, one round gives
        // eight casts.
        if (doReload) {
            --bulletsLeft;
        } else {
            --ammo;
        }
        if (burstFire) ++burstShotsFired;
    }

    for (int i = 0; i < projectileCount; ++i) {
        cast_pellet();
        // An off-hand strike is a single blow even when the gun in hand fires several pellets.
        if (meleeActive) break;
    }
    // The kick lifts the view after the pellets have left: they go where the crosshair was
    // when the trigger broke, and the kick moves the aim for the next shot only.
    if (!meleeShot && useWeaponKick) WeaponKick();
}

// The normal effects of the hit come first, then the nearest ShotTarget at or above the hit node
// is told. The search stops there, so targets further up the tree do not hear of the same hit.
void WeaponBehavior::hit_and_tell(const RaycastHit& hit, eng::Vec3 directionArg,
                                  bool isSecondCast) {
    HitObject(hit, directionArg, isSecondCast);
    // Any target may listen for the shots that reach it (range boards, props of a scene).
    eng::Node* n = hit.node.get();
    for (eng::Node* p = n; p; p = p->parent())
        for (const auto& c : p->components())
            if (auto* target = dynamic_cast<ShotTarget*>(c.get())) {
                target->OnShot(
                    {.hit = hit,
                     .direction = directionArg,
                     .damage = meleeActive ? offhandMeleeDamage : static_cast<float>(damage),
                     .isSecondCast = isSecondCast,
                     .headshot = n->compare_tag("Head"),
                     .melee = meleeSwingDelay != 0 || meleeActive,
                     .weapon = this});
                return;
            }
}

// Takes one of three ways: a ray when projectilePoolIndex is 0, a short sphere sweep for melee, or
// a body from the pool. Without a camera or a player node it does nothing.
void WeaponBehavior::cast_pellet() {
    eng::Node* cam = mainCamTransform.get();
    eng::Node* root = playerObj.get();
    if (!cam || !root) return;
    eng::Engine& eng_ = engine();
    const uint32_t mask = static_cast<uint32_t>(bulletMask);
    const bool thirdPerson = third_person_view();
    const bool dz = deadzone_aiming();

    direction = SprayDirection();
    const eng::Vec3 camPos = cam->position();
    const eng::Vec3 camFwd = cam->forward();
    const eng::Vec3 eye = root->position() + 0.8f * root->up();
    // The aim ray starts this far in front of the camera, so that in third person it does not
    // catch things between the camera and the player.
    const float d = glm::length(eye - camPos);
    const bool melee = meleeSwingDelay != 0 || meleeActive;
    // The aim ray gives lookDirection, which only third-person and launched shots use; a
    // first-person bullet skips it and costs one ray per pellet.
    if (thirdPerson || (!melee && projectilePoolIndex != 0)) {
        // Used when the aim ray meets nothing. Both vectors are about one long, so the point lies
        // some 40 units out. Adding the view direction also halves the spread: (0,0,1) + (0.1,0,1)
        // = (0.1,0,2), a slope of 0.05.
        eng::Vec3 aimPoint = camPos + 20.0f * (camFwd + direction);
        if (auto aim =
                weapon_physics::ray(eng_, camPos + d * camFwd, camFwd + direction, range, mask))
            aimPoint = aim->point;
        // The line is drawn again from the player's eye to the aim point, so a third-person shot
        // leaves the body yet ends where the camera aims. A zero vector cannot be normalised,
        // hence the fallback.
        const eng::Vec3 toAim = aimPoint - eye;
        lookDirection = glm::length(toAim) > 0 ? glm::normalize(toAim) : camFwd;
    }

    WeaponEffects* fx = WeaponEffectsComponent.get();

    if (!melee && projectilePoolIndex == 0) {
        // Hit-scan: the ray, and a second one beyond a water surface.
        eng::Vec3 from = camPos, dir = direction, reported = weaponLookDirection + direction;
        if (thirdPerson) {
            from = eye;
            dir = lookDirection;
            reported = lookDirection;
        } else if (dz) {
            dir = weaponLookDirection + direction;
        }
        if (auto hit = weapon_physics::ray(eng_, from, dir, range, mask)) {
            hit_and_tell(*hit, reported, false);
            // The second ray starts at the point on the surface and uses liquidMask. Its hit is
            // marked as a second cast, which makes HitObject leave out the headshot and impact
            // effects.
            if (eng::Node* n = hit->node.get(); n && n->compare_tag("Water"))
                if (auto beyond = weapon_physics::ray(eng_, hit->point, direction, range,
                                                      static_cast<uint32_t>(liquidMask)))
                    hit_and_tell(*beyond, reported, true);
        }
        if (useTracers && fx) {
            if (thirdPerson) {
                eng::Vec3 start = eye;
                if (const VisibleBody* vb = VisibleBodyComponent.get())
                    if (eng::Node* wm = vb->weaponMesh.get())
                        start = wm->position() + 0.2f * wm->up();
                fx->BulletTracers(lookDirection, start, tracerDistTp, 0, true);
            } else {
                // The tracer starts at an offset near the gun, while the bullet's ray starts at
                // the camera; the offset affects only what is drawn.
                const eng::Vec3 start = camPos + tracerOffset.x * cam->right() +
                                        tracerOffset.y * cam->up() + smokeForward * camFwd +
                                        tracerOffset.z * weaponLookDirection;
                fx->BulletTracers(weaponLookDirection + direction, start, tracerDist,
                                  tracerSwimDist, true);
            }
        }
        return;
    }

    if (melee) {
        rangeAmt = meleeActive ? offhandMeleeRange : range;
        const eng::CapsuleCollider* cap = capsule.get();
        // The sweep is thinner than the player: a capsule radius of 0.5 gives 0.15.
        const float r = 0.3f * (cap ? cap->radius : 0.5f);
        const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
        const float h = walker ? walker->playerHeightMod : 0;
        if (thirdPerson) {
            const CameraControl* cc = CameraControlComponent.get();
            const float zoomDistance = cc ? cc->zoomDistance : 0;
            // The cast starts at the camera, so its distance is added to the reach. Height adds
            // too: with range 2 and playerHeightMod 0.5 the extra is 0.5 * 2 * 0.5 = 0.5. A plain
            // ray without the height part is tried when the sweep finds nothing.
            auto hit = weapon_physics::sphere(eng_, camPos, r, camFwd,
                                              rangeAmt + zoomDistance + 0.5f * rangeAmt * h, mask);
            if (!hit)
                hit = weapon_physics::ray(eng_, camPos, camFwd, rangeAmt + zoomDistance, mask);
            if (hit) hit_and_tell(*hit, camFwd, false);
        } else {
            const eng::Vec3 dir = weaponLookDirection + direction;
            auto hit =
                weapon_physics::sphere(eng_, camPos, r, dir, rangeAmt + 0.5f * rangeAmt * h, mask);
            if (!hit) hit = weapon_physics::ray(eng_, camPos, dir, rangeAmt, mask);
            if (hit) hit_and_tell(*hit, direction, false);
        }
        return;
    }

    // A launched projectile from the object pool.
    const float f = dz ? 0.5f : projSpawnForward;
    eng::Vec3 pos = camPos + f * camFwd;
    eng::Quat rot = cam->rotation();
    if (thirdPerson) {
        pos = root->position() + f * root->forward() + 0.8f * root->up();
        rot = root->rotation();
    }
    ObjectPool* pool = ObjectPool::Find(eng_);
    eng::Node* proj = pool ? pool->Spawn(projectilePoolIndex, pos, rot) : nullptr;
    projectile = proj;
    if (!proj) return;
    // A drawn weapon adds its hold to a minimum: projectileForce 30, fireHoldMult 0.5 and
    // minimumProjForce 5 give 20.
    projectileForceAmt =
        pullProjectileForce ? projectileForce * fireHoldMult + minimumProjForce : projectileForce;
    projBody = proj->get_component<eng::Rigidbody>();
    if (eng::Rigidbody* body = projBody.get()) {
        eng::PhysicsSystem* physics = weapon_physics::system(eng_);
        // The projectile appears close to the player, so its colliders must ignore the player's
        // capsule before it is pushed off.
        if (eng::CapsuleCollider* cap = capsule.get(); cap && physics)
            for (eng::Collider* c : proj->get_components_in_children<eng::Collider>(true))
                physics->ignore_collision(*c, *cap);
        // A pooled body can still carry the motion of its last flight, which would add to the new
        // impulse.
        body->set_velocity(eng::Vec3(0));
        body->set_angular_velocity(eng::Vec3(0));
        body->add_force(projectileForceAmt * (thirdPerson ? lookDirection : direction),
                        eng::ForceMode::Impulse);
        if (projRotUp > 0 || projRotSide > 0) {
            body->max_angular_velocity = 10;
            eng::Random& rnd = eng_.random();
            body->add_relative_torque(eng::kUp * rnd.range_float(projRotSide, 1.5f * projRotSide),
                                      eng::ForceMode::Impulse);
            body->add_relative_torque(eng::kRight * rnd.range_float(projRotUp, 1.5f * projRotUp),
                                      eng::ForceMode::Impulse);
        }
    }
    // The hold is spent only after the force was worked out from it; clearing it earlier would
    // leave just the minimum.
    fireHoldTimer = 0;
    fireHoldMult = 0;
}

eng::Vec3 WeaponBehavior::SprayDirection() {
    const FPSPlayer* player = FPSPlayerComponent.get();
    const bool fineMode = fireModeSelectable && semiAuto;
    // Aiming and single fire narrow the cone: a shotSpread of 3 becomes 1 when zoomed, 1.5 in
    // single fire from the hip and 0.6 with both. Crouching then takes a quarter off, so 0.6
    // becomes 0.45.
    float s = 0;
    if (player && player->zoomed && meleeSwingDelay == 0)
        s = fineMode ? shotSpread / 5 : shotSpread / 3;
    else
        s = fineMode ? 0.5f * shotSpread : shotSpread;
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    shotSpreadAmt = s * (walker && walker->crouched ? 0.75f : 1.0f);

    float g = 1;
    // Growth starts after shotsBeforeRecoil. With 4 there and aimDirRecoilIncrease 2, the seventh
    // shot gives (7 - 4 + 1) to the power 0.6, about 2.3. aimDirRecoilIncrease is a divisor and
    // must not be zero.
    if (useRecoilIncrease) {
        g = bulletsJustFired > shotsBeforeRecoil
                ? std::pow(static_cast<float>(bulletsJustFired - shotsBeforeRecoil + 1),
                           1.2f / aimDirRecoilIncrease)
                : 1.2f;
    }
    eng::Random& rnd = engine().random();
    const float u = rnd.value(), v = rnd.value();
    // A random value of 0 gives the full offset to one side, 0.5 none and 1 the full offset to the
    // other. As z is 1, the offset is the tangent of the angle: 0.06 is about 3.4 degrees. The
    // result is not normalised.
    const eng::Vec3 local{g * shotSpreadAmt * (1 - 2 * u), g * shotSpreadAmt * (1 - 2 * v), 1};
    // The spread is laid around the view, not the weapon model: the model bobs, sways and
    // is tilted by the rig, and a shot that followed it would land away from the crosshair
    // and the reticle, which sit at the centre of the view.
    const eng::Node* view = mainCamTransform.get();
    return (view ? view : node())->transform_direction(local);
}

// Alternates between two sources, so queuing the next shot does not disturb the source still
// sounding the last one. The side flips even when sound is switched off.
void WeaponBehavior::PlayerAltAutoFireSources(double playTime) {
    eng::AudioService* a = engine().service<eng::AudioService>();
    if (!a) return;
    eng::AudioClip clip = a->find_clip(fireSnd);
    if (a->valid(firefx)) a->set_clip(firefx, clip);
    if (a->valid(autoFireAsource2)) a->set_clip(autoFireAsource2, clip);
    const eng::SourceId s = curAutofireAsource ? autoFireAsource1 : autoFireAsource2;
    if (a->valid(s)) {
        // play_scheduled takes no volume, unlike play_one_shot, so it is set on the source
        // beforehand.
        a->set_volume(s, fireVol);
        if (sound_switch_on() && clip) a->play_scheduled(s, playTime);
    }
    curAutofireAsource = !curAutofireAsource;
}
