// WeaponBehavior: the per-frame update, its order and its state machine: reload guard,
// raise/lower for sprint and climb, trigger bookkeeping, fire modes, sprint clip, manual
// reload, hold-and-release draw, off-hand strike, trigger dispatch and bursts.
#include "game/weapon/WeaponBehavior.h"

#include "engine/anim/animation.h"
#include "engine/core/engine.h"
#include "game/player/InputControl.h"
#include "game/player/SmoothMouseLook.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/Ironsights.h"
#include "game/weapon/PlayerWeapons.h"

void WeaponBehavior::on_update() {
    if (!recordOk_) return;
    // The rig may have come up after this weapon was created: finish the set-up then.
    if (!FPSPlayerComponent || !PlayerWeaponsComponent || !mainCamTransform) ResolveRig();
    if (aSources.empty()) ResolveSounds();
    const eng::Time& t = game_time();
    if (t.time_scale > 0 && t.delta > 0) {
        LookRay();
        ThirdPersonMesh();
        HideEmptyWeapon();
        Shading();
        ShotOrigin();
        AmmoHud();
        if (!unarmed) {
            if (Alive()) {
                ReloadGuard();
                RaiseOrLower();
                TriggerBookkeeping();
                FireModeButton();
                if (Now() - shootStartTime > fireRate + 0.2f) bulletsJustFired = 0;
            }
            SprintClip();
        }
    }
    AudioPitch();
    if (t.time_scale <= 0) return;
    if (!unarmed) {
        if (Alive()) {
            FlashFading();
            ManualReload();
            HoldAndReleaseDraw();
            OffhandStrike();
            TriggerDispatch();
            BurstContinuation();
            if (Now() - shootStartTime > 0.2f) shooting = false;
        } else {
            // A dead player's weapon goes quiet: no draw, no shot clip.
            eng::Animation* w = WeaponAnimationComponent.get();
            if (doReleaseFire) {
                if (w) w->stop("Pull");
                if (PlayerWeapons* pw = PlayerWeaponsComponent.get()) pw->offhandThrowActive = false;
            }
            if (w && w->has_clip("Fire")) w->stop("Fire");
        }
    }
    GunAngles();
    Flashlight();
}

// ---------------------------------------------------------------------------------------------

void WeaponBehavior::ApplyMagazineRefill() {
    bulletsNeeded = bulletsPerClip - bulletsLeft;
    if (ammo < bulletsNeeded) {
        bulletsLeft += ammo;
        ammo = 0;
    } else {
        ammo -= bulletsNeeded;
        bulletsLeft = bulletsPerClip;
    }
}

bool WeaponBehavior::ShellStepDue() const {
    // The next shell step's wait ends in the very frame reloadTime has passed, and resumes
    // after the frame update; a millisecond of slack keeps that frame (rather than a float
    // tie) as the one in which a held trigger may break in.
    return Now() > reloadEndTime + reloadTime - 0.001f;
}

void WeaponBehavior::ReloadGuard() {
    lastReload = Now() < reloadLastStartTime + reloadLastTime;
    if (!doReload || meleeActive) return;
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    const bool fireHeld = FireHeld();
    const bool sprintBreak = walker && walker->sprintActive && walker->moving && !walker->sprintReload &&
                             !fireHeld && !walker->cancelSprint;
    const bool shellBreak = ShellWeapon() && fireHeld && bulletsReloaded >= 2 * bulletsToReload &&
                            ShellStepDue();
    const bool hidden = walker && walker->hideWeapon;

    if (sprintBreak || shellBreak || hidden) {
        if (!Reloading()) return;
        SetReloading(false);
        stop_sequence("Reload");
        eng::Animation* w = WeaponAnimationComponent.get();
        if (ShellWeapon()) {
            reloadStartTime = reloadEndTime = reloadLastStartTime = -16;
            bulletsReloaded = 0;
            if (w && w->has_clip("Neutral")) {
                w->state("Neutral").set_speed(1.5f);
                w->play("Neutral");
            }
        }
        SetCamClipsToEnd();
        if (!ShellWeapon() && Now() > reloadStartTime + 0.5f * reloadTime && !sprintReloadState) {
            // Past half-way the new magazine is already in: keep it.
            ApplyMagazineRefill();
            sprintReloadState = true;
            return;
        }
        ClearOtherfxClip();
        if (!ShellWeapon() && w && w->has_clip("Reload")) {
            w->state("Reload").set_speed(-1.5f * reloadAnimSpeed);
            w->cross_fade("Reload", 0.35f);
        }
        return;
    }

    if (bulletsLeft < 1 && Now() - shootStartTime > fireRate && (canShoot || (walker && walker->sprintReload)) &&
        ammo >= 1 && !Reloading() && !Switching() && !hidden && Now() > startTime + readyTimeAmt) {
        start_sequence("Reload", Reload());
        if (eng::Animation* w = WeaponAnimationComponent.get()) {
            if (!ShellWeapon())
                if (eng::AnimationState* s = w->find_state("Reload")) s->set_speed(reloadAnimSpeed);
            if (eng::AnimationState* s = w->find_state("Ready")) s->set_speed(readyAnimSpeed);
        }
    }
}

void WeaponBehavior::RaiseOrLower() {
    auto raise = [this] {
        if (!sprintState) {
            recoveryTime = Now();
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

    const bool others = (walker->sprintActive || walker->prone) && (!Reloading() || walker->sprintReload) &&
                        !walker->crouched && !(Zoomed() && meleeSwingDelay == 0) && !walker->cancelSprint &&
                        !(walker->jumping && !walker->grounded) && walker->fallingDistance <= 0.75f &&
                        !(FireHeld() && !walker->prone);
    const bool moves = (walker->forwardSprintOnly && walker->inputY != 0) ||
                       (!walker->forwardSprintOnly && walker->moving) || (walker->prone && walker->inputX != 0);
    if (others && moves) {
        sprintState = false;
        canShoot = false;
    } else {
        raise();
        if (!others) sprintReloadState = false;
    }
}

void WeaponBehavior::TriggerBookkeeping() {
    if (FireHeld()) {
        if (cantFireState && canShoot && doReload && bulletsLeft < 1 && ammo < 1 && !meleeIfNoAmmo &&
            SprintClipTime() < 0.35f) {
            PlayOther(noammoSnd);
            cantFireState = false;
            shooting = false;
        }
        return;
    }
    waterFireState = false;
    cantFireState = true;
    if (Now() - oldTimeChecked > 2) {
        oldTime = AudioClock();
        oldTimeChecked = Now();
    }
}

void WeaponBehavior::FireModeButton() {
    const InputControl* in = InputComponent.get();
    const bool pressed = in && (in->fireModePress || in->xboxDpadUpPress);
    if (!pressed) {
        fireModeState = true;
        return;
    }
    if (!fireModeState || !canShoot || Reloading() || SprintClipTime() >= 0.35f) return;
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
    PlayOther(noammoSnd);
}

void WeaponBehavior::SprintClip() {
    eng::Animation* anim = AnimationComponent.get();
    if (!anim || !anim->has_clip(SprintClipName())) return;
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    const bool raised = canShoot || Reloading() || !walker || walker->hideWeapon || walker->crouched ||
                        (walker->proneRisen && walker->midPos < walker->standingCamHeight) ||
                        walker->cancelSprint || !walker->moving;
    PlayerWeapons* pw = PlayerWeaponsComponent.get();
    eng::AnimationState& s = anim->state(SprintClipName());
    // The flag means "the clip plays forward, the weapon is lowered". The switcher also plays
    // this clip (forward after a switch while the player can run), so the flag is read off
    // the clip: a weapon the switcher left lowered comes up again as soon as it should.
    sprintAnimState = s.speed() > 0 && s.normalized_time() > 0;
    if (raised) {
        if (!sprintAnimState) return;
        if (pw) pw->sprintSwitchTime = Now();
        if (s.normalized_time() > 1) s.set_normalized_time(1);
        s.set_speed(PistolSprintAnim ? -4.0f : -2.0f);
        anim->cross_fade(SprintClipName(), 0.35f);
        sprintAnimState = false;
    } else {
        if (sprintAnimState) return;
        if (pw) pw->sprintSwitchTime = Now();
        if (s.normalized_time() < 0) s.set_normalized_time(0);
        s.set_speed(PistolSprintAnim ? 4.0f : 2.0f);
        anim->cross_fade(SprintClipName(), 0.35f);
        sprintAnimState = true;
        if (Switching() && Reloading())
            if (eng::Animation* w = WeaponAnimationComponent.get(); w && w->has_clip("Reload"))
                w->cross_fade("Reload", 0.35f);
    }
}

void WeaponBehavior::ManualReload() {
    const InputControl* in = InputComponent.get();
    if (!in || !in->reloadPress) return;
    if (Reloading() || ammo < 1 || !doReload || bulletsLeft >= bulletsPerClip) return;
    if (Now() - shootStartTime <= fireRate || FireHeld()) return;
    sprintReloadState = true;
    start_sequence("Reload", Reload());
}

void WeaponBehavior::HoldAndReleaseDraw() {
    if (!fireOnRelease || ammo < 1 || meleeActive || hideAnimState) return;
    PlayerWeapons* pw = PlayerWeaponsComponent.get();
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    if (pw && pw->displayingGrenade) return;
    if (walker && (walker->holdingObject || walker->hideWeapon)) return;

    const InputControl* in = InputComponent.get();
    const bool offhand = pw && pw->offhandThrowActive;
    const bool isGrenade = pw && weaponNumber == pw->grenadeWeapon;
    const bool drawing = (FireHeld() && !offhand) || (isGrenade && pw->pullGrenadeState);
    const float now = Now();
    if (drawing && now - shootStartTime > fireRate && now > releaseTime + releaseTimer) {
        if (fireHoldTimer < maxHoldTime) {
            fireHoldTimer += game_time().delta;
            fireHoldMult = fireHoldTimer / maxHoldTime;
        }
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
            if (!pullSnd.empty()) PlayOther(pullSnd);
            pullAnimState = releaseAnimState = fireOnReleaseState = true;
            doReleaseFire = false;
            pullTimer = now;
        }
        if (isGrenade && pw->pullGrenadeState && !(in && in->grenadeHold)) pw->pullGrenadeState = false;
    } else if (fireOnReleaseState && now > pullTimer + pullTime && now > startTime + readyTimeAmt) {
        pullAnimState = false;
        releaseTimer = now;
        if (doReload && Reloading()) {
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
    if (!fireOnReleaseState && now > releaseTime + releaseTimer) {
        if (releaseAnimState) {
            if (!(doReload && Reloading())) doReleaseFire = true;
            if (auto* a = engine().service<eng::AudioService>(); a && a->valid(otherfx)) a->stop(otherfx);
            releaseAnimState = false;
        }
        if (offhand && isGrenade) pw->grenadeThrownState = true;
    }
}

void WeaponBehavior::OffhandStrike() {
    if (!offhandMeleeAttack) return;
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    if (walker && walker->holdingObject) return;
    const SmoothMouseLook* look = MouseLookComponent.get();
    if (!allowDownwardMelee && look && look->inputY <= -70) return;

    const InputControl* in = InputComponent.get();
    const PlayerWeapons* pw = PlayerWeaponsComponent.get();
    const float now = Now();
    const bool asked = in && (in->meleePress || (meleeSwingDelay == 0 && meleeIfNoAmmo && bulletsLeft <= 0 &&
                                                 ammo <= 0 && in->firePress));
    if (asked && !meleeActive && now - shootStartTime > fireRate && now - lastMeleeTime > meleeAttackTime &&
        !(pw && pw->offhandThrowActive) && fireHoldMult == 0 && now > startTime + readyTimeAmt &&
        !(walker && walker->prone && walker->moving) && !burstState) {
        meleeActive = true;
        nextFireTime = lastFireTime = 0;
        lastMeleeTime = now;
        meleeBlendState = true;
        stop_sequence("Reload");
        SetReloading(false);
        ClearOtherfxClip();
        if (eng::Animation* w = WeaponAnimationComponent.get()) {
            if (eng::AnimationState* s = w->find_state("Reload")) s->set_normalized_time(1);
            if (eng::AnimationState* s = w->find_state("Fire")) s->set_normalized_time(1);
        }
        if (eng::Animation* cam = CameraAnimationComponent.get())
            for (const char* c : {"CameraReloadAK47", "CameraReloadPistol", "CameraReloadMP5"})
                if (cam->has_clip(c)) cam->rewind(c);
        Fire();
    }
    if (meleeActive && now - lastMeleeTime >= meleeAttackTime) {
        meleeActive = false;
        if (meleeBlendState && ShellWeapon()) {
            if (eng::Animation* w = WeaponAnimationComponent.get(); w && w->has_clip("Ready")) {
                w->cross_fade("Ready", 0.35f);
                w->state("Ready").set_normalized_time(1);
            }
            meleeBlendState = false;
        }
    }
}

void WeaponBehavior::TriggerDispatch() {
    const bool request = fireOnRelease ? doReleaseFire : FireHeld();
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
            burstState = true;
            if (burstShotsFired < burstShots) burstHold = true;
        }
    } else {
        Fire();
    }
}

void WeaponBehavior::BurstContinuation() {
    if (!burstState || !burstFire) return;
    float sprintTime = 0;
    if (eng::Animation* a = AnimationComponent.get())
        if (const eng::AnimationState* s = a->find_state("RifleSprinting")) sprintTime = s->normalized_time();
    if (!canShoot || Reloading() || Switching() || sprintTime > 0.35f || Now() <= startTime + readyTimeAmt) {
        burstShotsFired = 0;
        burstState = false;
        Fire();
        return;
    }
    if (burstShotsFired < burstShots) Fire();
    if (burstShotsFired >= burstShots) {
        burstShotsFired = 0;
        burstState = false;
    }
}
