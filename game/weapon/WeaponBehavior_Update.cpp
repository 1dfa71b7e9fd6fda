// WeaponBehavior: the per-frame update, its order and its state machine: reload guard,
// raise/lower for sprint and climb, trigger bookkeeping, fire modes, sprint clip, manual
// reload, hold-and-release draw, off-hand strike, trigger dispatch and bursts.
#include "game/weapon/WeaponBehavior.h"

#include "engine/anim/animation.h"
#include "engine/core/engine.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/InputControl.h"
#include "game/player/Ironsights.h"
#include "game/player/SmoothMouseLook.h"
#include "game/weapon/PlayerWeapons.h"

// Reload guard comes first because raise_or_lower() reads the reloading flag it may clear, and
// both run before the trigger steps so that canShoot belongs to this frame. The first block needs
// a positive frame delta as well as a running clock; the second needs only the running clock. A
// paused game still gets audio_pitch() but no angles or flashlight step.
void WeaponBehavior::on_update() {
    if (!recordOk_) return;
    // The rig may have come up after this weapon was created: finish the set-up then.
    if (!FPSPlayerComponent || !PlayerWeaponsComponent || !mainCamTransform) resolve_rig();
    if (aSources.empty()) resolve_sounds();
    const eng::Time& t = game_time();
    if (t.time_scale > 0 && t.delta > 0) {
        look_ray();
        third_person_mesh();
        hide_empty_weapon();
        shading_step();
        shot_origin_step();
        ammo_hud();
        if (!unarmed) {
            if (player_alive()) {
                reload_guard();
                raise_or_lower();
                trigger_bookkeeping();
                fire_mode_button();
                // The count of recent shots is dropped once the fire interval plus 0.2 seconds has
                // passed: with a fireRate of 0.1, that is 0.3 seconds after the last shot.
                if (game_seconds() - shootStartTime > fireRate + 0.2f) bulletsJustFired = 0;
            }
            sprint_clip_step();
        }
    }
    audio_pitch();
    if (t.time_scale <= 0) return;
    if (!unarmed) {
        if (player_alive()) {
            flash_fading();
            manual_reload();
            // The draw sets doReleaseFire and the strike sets meleeActive, and trigger_dispatch()
            // reads both, so these two steps must precede it. The burst step follows it so that a
            // burst begun by this frame's press is served in the same frame.
            hold_and_release_draw();
            offhand_strike();
            trigger_dispatch();
            burst_continuation();
            if (game_seconds() - shootStartTime > 0.2f) shooting = false;
        } else {
            // A dead player's weapon goes quiet: no draw, no shot clip.
            eng::Animation* w = WeaponAnimationComponent.get();
            if (doReleaseFire) {
                if (w) w->stop("Pull");
                if (PlayerWeapons* pw = PlayerWeaponsComponent.get())
                    pw->offhandThrowActive = false;
            }
            if (w && w->has_clip("Fire")) w->stop("Fire");
        }
    }
    gun_angles_step();
    flashlight_step();
}

// ---------------------------------------------------------------------------------------------

void WeaponBehavior::apply_magazine_refill() {
    // Rounds only move between the reserve and the magazine, so their sum stays the same. With a
    // clip of 30 and 8 left, 22 are needed: a reserve of 50 ends as 30 and 28, while a reserve of
    // 10 ends as 18 and 0.
    bulletsNeeded = bulletsPerClip - bulletsLeft;
    if (ammo < bulletsNeeded) {
        bulletsLeft += ammo;
        ammo = 0;
    } else {
        ammo -= bulletsNeeded;
        bulletsLeft = bulletsPerClip;
    }
}

bool WeaponBehavior::shell_step_due() const {
    // The next shell step's wait ends in the very frame reloadTime has passed, and resumes
    // after the frame update; a millisecond of slack keeps that frame (rather than a float
    // tie) as the one in which a held trigger may break in.
    return game_seconds() > reloadEndTime + reloadTime - 0.001f;
}

// Either breaks off a running reload or starts one for an empty magazine, never both in one frame,
// since each path of the break branch returns.
void WeaponBehavior::reload_guard() {
    // Refreshed before the early return, so it stays current during a melee strike and for weapons
    // that do not reload.
    lastReload = game_seconds() < reloadLastStartTime + reloadLastTime;
    if (!doReload || meleeActive) return;
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    const bool fireHeld = fire_held();
    const bool sprintBreak = walker && walker->sprintActive && walker->moving &&
                             !walker->sprintReload && !fireHeld && !walker->cancelSprint;
    // A held trigger may interrupt shell loading only after two steps' worth of shells: with
    // bulletsToReload at 1, from the second shell on, and then only at the end of a step's wait.
    const bool shellBreak =
        shell_by_shell() && fireHeld && bulletsReloaded >= 2 * bulletsToReload && shell_step_due();
    const bool hidden = walker && walker->hideWeapon;

    if (sprintBreak || shellBreak || hidden) {
        // With no reload running there is nothing to undo, and returning here also keeps the
        // automatic reload below from starting while the weapon has to stay down.
        if (!rig_reloading()) return;
        set_rig_reloading(false);
        stop_sequence("Reload");
        eng::Animation* w = WeaponAnimationComponent.get();
        if (shell_by_shell()) {
            // Times before the game clock's zero make the waits measured from them read as over,
            // and the zeroed shell count makes the next reload earn its break-in again.
            reloadStartTime = reloadEndTime = reloadLastStartTime = -16;
            bulletsReloaded = 0;
            if (w && w->has_clip("Neutral")) {
                w->state("Neutral").set_speed(1.5f);
                w->play("Neutral");
            }
        }
        set_cam_clips_to_end();
        // With a start at 20 and a reloadTime of 2, a break after 21 fills the magazine.
        // sprintReloadState allows this once: it stays set until raise_or_lower() sees the
        // conditions for lowering end.
        if (!shell_by_shell() && game_seconds() > reloadStartTime + 0.5f * reloadTime &&
            !sprintReloadState) {
            // Past half-way the new magazine is already in: keep it.
            apply_magazine_refill();
            sprintReloadState = true;
            return;
        }
        clear_otherfx_clip();
        if (!shell_by_shell() && w && w->has_clip("Reload")) {
            // A negative speed runs the clip backwards, so a reload broken off early returns the
            // weapon to its starting pose with the ammunition counts untouched.
            w->state("Reload").set_speed(-1.5f * reloadAnimSpeed);
            w->cross_fade("Reload", 0.35f);
        }
        return;
    }

    // The automatic reload waits for the last shot's interval and for the ready time after the
    // weapon came up. A lowered weapon may reload only if the walker allows reloading in a sprint.
    if (bulletsLeft < 1 && game_seconds() - shootStartTime > fireRate &&
        (canShoot || (walker && walker->sprintReload)) && ammo >= 1 && !rig_reloading() &&
        !rig_switching() && !hidden && game_seconds() > startTime + readyTimeAmt) {
        start_sequence("Reload", Reload());
        if (eng::Animation* w = WeaponAnimationComponent.get()) {
            if (!shell_by_shell())
                if (eng::AnimationState* s = w->find_state("Reload")) s->set_speed(reloadAnimSpeed);
            if (eng::AnimationState* s = w->find_state("Ready")) s->set_speed(readyAnimSpeed);
        }
    }
}

// Settles canShoot for the frame; the fire mode button, the sprint clip and bursts all depend on
// it. Without a walker the weapon counts as raised.
void WeaponBehavior::raise_or_lower() {
    auto raise = [this] {
        // sprintState is true while the weapon is up, so recoveryTime marks the moment it came up
        // and is not pushed forward on each later frame.
        if (!sprintState) {
            recoveryTime = game_seconds();
            sprintState = true;
        }
        canShoot = true;
    };
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    Ironsights* iron = IronsightsComponent.get();
    if (!walker) {
        raise();
        return;
    }
    if (walker->hideWeapon) {
        // A draw in progress is cancelled before hideAnimState is set, because
        // hold_and_release_draw() returns early while that flag is up and could not finish it.
        CancelWeaponPull();
        hideAnimState = true;
        if (walker->lowerGunForClimb) {
            if (iron) iron->climbMove = meleeSwingDelay != 0 ? -1.4f : -0.4f;
            sprintState = false;
            canShoot = false;
        } else {
            raise();
        }
        return;
    }
    const PlayerWeapons* pw = PlayerWeaponsComponent.get();
    if (!(pw && pw->offhandThrowActive) && AnimationComponent) hideAnimState = false;
    if (iron) iron->climbMove = 0;

    // Lowering takes both a stance that asks for it and actual movement, so a player lying still
    // keeps the weapon up. Holding fire keeps it up in a sprint, but not while crawling.
    const bool others = (walker->sprintActive || walker->prone) &&
                        (!rig_reloading() || walker->sprintReload) && !walker->crouched &&
                        !(scope_up() && meleeSwingDelay == 0) && !walker->cancelSprint &&
                        !(walker->jumping && !walker->grounded) &&
                        walker->fallingDistance <= 0.75f && !(fire_held() && !walker->prone);
    const bool moves = (walker->forwardSprintOnly && walker->inputY != 0) ||
                       (!walker->forwardSprintOnly && walker->moving) ||
                       (walker->prone && walker->inputX != 0);
    if (others && moves) {
        sprintState = false;
        canShoot = false;
    } else {
        raise();
        // Tested against the stance alone: stopping for a moment with sprint still active does not
        // clear the flag, so the half-way refill cannot be repeated.
        if (!others) sprintReloadState = false;
    }
}

// Releasing the trigger re-arms cantFireState, and the empty click clears it, so a held trigger
// clicks once per press. The sprint clip must be below 0.35, that is, the weapon nearly up.
void WeaponBehavior::trigger_bookkeeping() {
    if (fire_held()) {
        if (cantFireState && canShoot && doReload && bulletsLeft < 1 && ammo < 1 &&
            !meleeIfNoAmmo && sprint_clip_time() < 0.35f) {
            play_other(noammoSnd);
            cantFireState = false;
            shooting = false;
        }
        return;
    }
    waterFireState = false;
    cantFireState = true;
    // The audio and game clocks are sampled together, at most once every two seconds and only
    // while the trigger is free.
    if (game_seconds() - oldTimeChecked > 2) {
        oldTime = audio_clock();
        oldTimeChecked = game_seconds();
    }
}

// With burstAndAuto the modes go from semi to burst to automatic and back to semi. Without it the
// button switches semi on and off, and burstFire keeps its value, since trigger_dispatch() tests
// semiAuto first. fireModeState is the latch that gives one change per press.
void WeaponBehavior::fire_mode_button() {
    const InputControl* in = InputComponent.get();
    const bool pressed = in && (in->fireModePress || in->xboxDpadUpPress);
    if (!pressed) {
        fireModeState = true;
        return;
    }
    if (!fireModeState || !canShoot || rig_reloading() || sprint_clip_time() >= 0.35f) return;
    // A burst or a pending release shot must not carry over into another mode, so their state is
    // cleared before the mode flags change.
    burstShotsFired = 0;
    burstState = false;
    doReleaseFire = false;
    if (!fireModeSelectable) return;
    const bool multi = projectileCount > 1;
    if (semiAuto) {
        semiAuto = false;
        if (burstAndAuto) burstFire = true;
        muzzleFlashReduction = multi ? 2.0f : 6.5f;
    } else if (burstFire && burstAndAuto) {
        burstFire = false;
        muzzleFlashReduction = multi ? 2.0f : 3.5f;
    } else {
        semiAuto = true;
        muzzleFlashReduction = multi ? 2.0f : 3.5f;
    }
    fireModeState = false;
    play_other(noammoSnd);
}

// Turns the lowering clip forward or backward only when the wanted pose differs from the one the
// clip is heading for. A reload counts as raised, even while canShoot is false.
void WeaponBehavior::sprint_clip_step() {
    eng::Animation* anim = AnimationComponent.get();
    if (!anim || !anim->has_clip(sprint_clip_name())) return;
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    const bool raised = canShoot || rig_reloading() || !walker || walker->hideWeapon ||
                        walker->crouched ||
                        (walker->proneRisen && walker->midPos < walker->standingCamHeight) ||
                        walker->cancelSprint || !walker->moving;
    PlayerWeapons* pw = PlayerWeaponsComponent.get();
    eng::AnimationState& s = anim->state(sprint_clip_name());
    // The flag means "the clip plays forward, the weapon is lowered". The switcher also plays
    // this clip (forward after a switch while the player can run), so the flag is read off
    // the clip: a weapon the switcher left lowered comes up again as soon as it should.
    sprintAnimState = s.speed() > 0 && s.normalized_time() > 0;
    if (raised) {
        if (!sprintAnimState) return;
        if (pw) pw->sprintSwitchTime = game_seconds();
        // A clip that has run on past its end is pulled back to 1 first. Reversed from 1.6, it
        // would spend the first 0.6 of its length without visible movement.
        if (s.normalized_time() > 1) s.set_normalized_time(1);
        s.set_speed(PistolSprintAnim ? -4.0f : -2.0f);
        anim->cross_fade(sprint_clip_name(), 0.35f);
        sprintAnimState = false;
    } else {
        if (sprintAnimState) return;
        if (pw) pw->sprintSwitchTime = game_seconds();
        if (s.normalized_time() < 0) s.set_normalized_time(0);
        s.set_speed(PistolSprintAnim ? 4.0f : 2.0f);
        anim->cross_fade(sprint_clip_name(), 0.35f);
        sprintAnimState = true;
        if (rig_switching() && rig_reloading())
            if (eng::Animation* w = WeaponAnimationComponent.get(); w && w->has_clip("Reload"))
                w->cross_fade("Reload", 0.35f);
    }
}

// Tops up a partly used magazine through the same sequence as the automatic reload. A press is
// ignored while the trigger is held or the last shot's interval is still running.
void WeaponBehavior::manual_reload() {
    const InputControl* in = InputComponent.get();
    if (!in || !in->reloadPress) return;
    if (rig_reloading() || ammo < 1 || !doReload || bulletsLeft >= bulletsPerClip) return;
    if (game_seconds() - shootStartTime <= fireRate || fire_held()) return;
    sprintReloadState = true;
    start_sequence("Reload", Reload());
}

// Works in three stages over several frames: the pull while the trigger is held, the release clip
// once pullTime has passed, then the shot after releaseTime. pullTimer and releaseTimer are the
// moments those stages began, and pullTime and releaseTime are their lengths.
void WeaponBehavior::hold_and_release_draw() {
    if (!fireOnRelease || ammo < 1 || meleeActive || hideAnimState) return;
    PlayerWeapons* pw = PlayerWeaponsComponent.get();
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    if (pw && pw->displayingGrenade) return;
    if (walker && (walker->holdingObject || walker->hideWeapon)) return;

    const InputControl* in = InputComponent.get();
    const bool offhand = pw && pw->offhandThrowActive;
    const bool isGrenade = pw && weaponNumber == pw->grenadeWeapon;
    const bool drawing = (fire_held() && !offhand) || (isGrenade && pw->pullGrenadeState);
    const float now = game_seconds();
    if (drawing && now - shootStartTime > fireRate && now > releaseTime + releaseTimer) {
        // The multiplier is the share of the full hold: 1 second held out of a maxHoldTime of 2
        // gives 0.5. It grows by frame time, so it does not depend on the frame rate.
        if (fireHoldTimer < maxHoldTime) {
            fireHoldTimer += game_time().delta;
            fireHoldMult = fireHoldTimer / maxHoldTime;
        }
        // Both flags must be down, so the clips and sound start once per draw, and a new draw
        // cannot start while the previous release is pending.
        if (!pullAnimState && !releaseAnimState) {
            if (eng::Animation* w = WeaponAnimationComponent.get(); w && w->has_clip("Pull")) {
                eng::AnimationState& pull = w->state("Pull");
                pull.set_layer(1);
                w->rewind("Pull");
                pull.set_speed(offhand ? PullAnimSpeed * 1.25f : PullAnimSpeed);
                w->cross_fade("Pull", 0.35f);
            }
            if (eng::Animation* cam = CameraAnimationComponent.get()) {
                if (doCamPullAnim1 && cam->has_clip("CameraMeleeSwingRight")) {
                    cam->rewind("CameraMeleeSwingRight");
                    cam->state("CameraMeleeSwingRight").set_speed(CamPullAnim1speed);
                    cam->cross_fade("CameraMeleeSwingRight", 0.35f);
                }
                if (doCamPullAnim2 && cam->has_clip("CameraSwitch")) {
                    cam->rewind("CameraSwitch");
                    cam->state("CameraSwitch").set_speed(CamPullAnim2speed);
                    cam->cross_fade("CameraSwitch", 0.1f);
                }
            }
            if (!pullSnd.empty()) play_other(pullSnd);
            pullAnimState = releaseAnimState = fireOnReleaseState = true;
            doReleaseFire = false;
            pullTimer = now;
        }
        // pullGrenadeState keeps the draw going without the fire button. Clearing it when the
        // grenade button is let go lets a later frame take the release branch.
        if (isGrenade && pw->pullGrenadeState && !(in && in->grenadeHold))
            pw->pullGrenadeState = false;
    } else if (fireOnReleaseState && now > pullTimer + pullTime && now > startTime + readyTimeAmt) {
        pullAnimState = false;
        releaseTimer = now;
        if (doReload && rig_reloading()) {
            fireOnReleaseState = false;
        } else {
            if (eng::Animation* w = WeaponAnimationComponent.get(); w && w->has_clip("Fire")) {
                eng::AnimationState& fire = w->state("Fire");
                fire.set_time(0);
                fire.set_layer(1);
                w->rewind("Fire");
                fire.set_speed(fireAnimSpeed);
                w->cross_fade("Fire", 0.15f, eng::PlayMode::StopAll);
            }
            if (eng::Animation* cam = CameraAnimationComponent.get()) {
                if (doCamReleaseAnim1 && cam->has_clip("CameraMeleeSwingRight")) {
                    cam->state("CameraMeleeSwingRight").set_speed(CamReleaseAnim1speed);
                    cam->cross_fade("CameraMeleeSwingRight", 0.35f);
                }
                if (doCamReleaseAnim2 && cam->has_clip("CameraSwitch")) {
                    cam->state("CameraSwitch").set_speed(CamReleaseAnim2speed);
                    cam->cross_fade("CameraSwitch", 0.1f);
                }
            }
            fireOnReleaseState = false;
        }
    }
    // releaseAnimState makes this happen once per draw. The flag set here is picked up by
    // trigger_dispatch() later in the same frame, unless a reload is running, in which case the
    // draw ends without a shot.
    if (!fireOnReleaseState && now > releaseTime + releaseTimer) {
        if (releaseAnimState) {
            if (!(doReload && rig_reloading())) doReleaseFire = true;
            if (auto* a = engine().service<eng::AudioService>(); a && a->valid(otherfx))
                a->stop(otherfx);
            releaseAnimState = false;
        }
        // No null check is needed on the holder, since offhand can be true only when it exists.
        if (offhand && isGrenade) pw->grenadeThrownState = true;
    }
}

void WeaponBehavior::offhand_strike() {
    if (!offhandMeleeAttack) return;
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    if (walker && walker->holdingObject) return;
    const SmoothMouseLook* look = MouseLookComponent.get();
    if (!allowDownwardMelee && look && look->inputY <= -70) return;

    const InputControl* in = InputComponent.get();
    const PlayerWeapons* pw = PlayerWeaponsComponent.get();
    const float now = game_seconds();
    // Besides the melee button, pressing fire with no rounds left at all can ask for a strike, on
    // weapons set up for it that have no swing delay of their own.
    const bool asked = in && (in->meleePress || (meleeSwingDelay == 0 && meleeIfNoAmmo &&
                                                 bulletsLeft <= 0 && ammo <= 0 && in->firePress));
    // A strike may not cut into a shot interval, a partial draw, an off-hand throw or a burst, nor
    // start while crawling.
    if (asked && !meleeActive && now - shootStartTime > fireRate &&
        now - lastMeleeTime > meleeAttackTime && !(pw && pw->offhandThrowActive) &&
        fireHoldMult == 0 && now > startTime + readyTimeAmt &&
        !(walker && walker->prone && walker->moving) && !burstState) {
        meleeActive = true;
        nextFireTime = lastFireTime = 0;
        // One timestamp serves both the cooldown and the end of the strike: with a meleeAttackTime
        // of 0.8, a strike at 10 ends in the first frame at or after 10.8.
        lastMeleeTime = now;
        meleeBlendState = true;
        // The strike overrides a reload, so the sequence, the flag and the sound are ended
        // together and the clips are put at their end. A sequence left running could go on loading
        // during the swing.
        stop_sequence("Reload");
        set_rig_reloading(false);
        clear_otherfx_clip();
        if (eng::Animation* w = WeaponAnimationComponent.get()) {
            if (eng::AnimationState* s = w->find_state("Reload")) s->set_normalized_time(1);
            if (eng::AnimationState* s = w->find_state("Fire")) s->set_normalized_time(1);
        }
        if (eng::Animation* cam = CameraAnimationComponent.get())
            for (const char* c : {"CameraReloadAK47", "CameraReloadPistol", "CameraReloadMP5"})
                if (cam->has_clip(c)) cam->rewind(c);
        // The strike goes through Fire() too, with meleeActive already set; that flag then holds
        // off the ordinary trigger until the strike is over.
        Fire();
    }
    if (meleeActive && now - lastMeleeTime >= meleeAttackTime) {
        meleeActive = false;
        if (meleeBlendState && shell_by_shell()) {
            if (eng::Animation* w = WeaponAnimationComponent.get(); w && w->has_clip("Ready")) {
                w->cross_fade("Ready", 0.35f);
                w->state("Ready").set_normalized_time(1);
            }
            meleeBlendState = false;
        }
    }
}

// Turns a held request into calls according to the mode. Release weapons act on doReleaseFire
// instead of the trigger itself. When the request ends or is blocked, both latches drop, which
// allows the next semi shot or burst.
void WeaponBehavior::trigger_dispatch() {
    const bool request = fireOnRelease ? doReleaseFire : fire_held();
    const bool blocked = fireOnRelease ? waterFireState : meleeActive;
    if (!request || blocked) {
        burstHold = false;
        semiState = false;
        return;
    }
    if (semiAuto) {
        if (!semiState) {
            Fire();
            semiState = true;
        }
    } else if (burstFire) {
        if (!burstState && !burstHold) {
            // Only opens the burst; burst_continuation() does the firing. burstHold keeps a
            // trigger that is still held from opening another burst when this one ends.
            burstState = true;
            if (burstShotsFired < burstShots) burstHold = true;
        }
    } else {
        Fire();
    }
}

// The trigger is not read here, so a burst runs on after the button is let go.
void WeaponBehavior::burst_continuation() {
    if (!burstState || !burstFire) return;
    float sprintTime = 0;
    if (eng::Animation* a = AnimationComponent.get())
        if (const eng::AnimationState* s = a->find_state("RifleSprinting"))
            sprintTime = s->normalized_time();
    if (!canShoot || rig_reloading() || rig_switching() || sprintTime > 0.35f ||
        game_seconds() <= startTime + readyTimeAmt) {
        // An interrupted burst is abandoned, not paused: the count goes back to zero, so the next
        // one starts from its first shot.
        burstShotsFired = 0;
        burstState = false;
        Fire();
        return;
    }
    if (burstShotsFired < burstShots) Fire();
    // Tested again after the call so that the burst closes in the frame its count reaches the
    // limit: with burstShots at 3, the third counted shot ends it.
    if (burstShotsFired >= burstShots) {
        burstShotsFired = 0;
        burstState = false;
    }
}
