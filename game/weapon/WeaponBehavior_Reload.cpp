// WeaponBehavior: reloading. `Reload` is a timed sequence: one magazine reload, or one step
// of a shell-by-shell reload that starts the next step itself. `CheckForReload` starts one
// when it can.
#include "game/weapon/WeaponBehavior.h"

#include "engine/anim/animation.h"
#include "engine/core/engine.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/InputControl.h"
#include "game/player/ScreenHooks.h"
#include "game/player/SmoothMouseLook.h"
#include "game/state/constants.h"

#include <cmath>

namespace {
// Moves cartridges from the reserve in ammo to the magazine in bulletsLeft, using a coroutine that
// waits out the reload time. CheckForReload filters a request and starts the sequence; Reload
// repeats the refusal test, raises the rig's reloading flag, then either refills the whole
// magazine or inserts one step and starts itself again. bulletsReloaded carries progress from one
// shell step to the next, and the reloading flag keeps CheckForReload from starting a second
// reload meanwhile.
constexpr float kClosedScopeSensitivity = 0.04f; // look sensitivity with the scope closed
}

// Returns true when a reload must not start. A full magazine is not tested here; CheckForReload
// does that.
bool WeaponBehavior::reload_refused() const {
    if (!recordOk_ || !player_alive()) return true;
    if (meleeActive) return true;
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    if (walker && walker->hideWeapon) return true;
    if (game_time().time_since_scene_load() <= 2) return true;
    // A sprint blocks reloading only while an axis is pushed past 0.75 either way: 1 refuses, 0.5
    // does not. cancelSprint or sprintReload lifts the block.
    if (walker && walker->sprintActive &&
        (std::abs(horizontal) > 0.75f || std::abs(vertical) > 0.75f) && !walker->cancelSprint &&
        !walker->sprintReload)
        return true;
    return ammo <= 0;
}

bool WeaponBehavior::CheckForReload() {
    if (rig_reloading() || ammo <= 0 || !doReload || bulletsLeft >= bulletsPerClip) return false;
    // The last shot must be more than fireRate seconds old and the trigger released, so a reload
    // does not cut into firing.
    if (game_seconds() - shootStartTime <= fireRate || fire_held()) return false;
    // A reload that Reload would refuse is not reported, so the caller does not end a sprint
    // for nothing.
    if (reload_refused()) return false;
    sprintReloadState = true;
    start_sequence("Reload", Reload());
    return true;
}

eng::Sequence WeaponBehavior::Reload() {
    // Every reload request closes the scope first, even one that is then refused.
    FPSPlayer* player = FPSPlayerComponent.get();
    if (player)
        if (eng::Node* img = player->zoomImage.get()) img->set_active(false);
    screen::zoom_slider_active(false);
    if (Constants::modeSelected == mode::Mountain) {
        // The closed scope's sensitivity, set outright: a toggle here would flip it on every
        // reload request and every shell step.
        if (SmoothMouseLook* look = MouseLookComponent.get())
            look->XSensitivity = look->YSensitivity = kClosedScopeSensitivity;
        screen::scope_sensitivity(false);
    }

    if (reload_refused()) co_return;
    if (player) player->zoomed = false;

    eng::Animation* w = WeaponAnimationComponent.get();
    eng::Animation* cam = CameraAnimationComponent.get();
    eng::AudioService* audio = engine().service<eng::AudioService>();
    const bool shell = shell_by_shell();
    if (!shell) {
        play_other(reloadSnd);
        const char* camClip = PistolSprintAnim ? "CameraReloadPistol"
                              : (weaponNumber == 5 || weaponNumber == 6 || weaponNumber == 7)
                                  ? "CameraReloadAK47"
                                  : "CameraReloadMP5";
        if (cam && cam->has_clip(camClip)) {
            cam->rewind(camClip);
            cam->state(camClip).set_speed(1);
            cam->cross_fade(camClip, 0.35f);
        }
        if (w && w->has_clip("Reload")) {
            w->rewind("Reload");
            w->state("Reload").set_speed(reloadAnimSpeed);
            w->cross_fade("Reload", 0.35f);
        }
    }
    // Raised before the wait, so requests arriving during it are turned down.
    set_rig_reloading(true);
    reloadStartTime = game_seconds();
    burstState = false;
    burstShotsFired = 0;
    // The first shell step has bulletsReloaded at 0 and inserts without waiting; steps after a
    // counted one wait reloadTime first.
    if (!shell || bulletsReloaded > 0) co_await eng::wait(reloadTime);

    // Counted after the wait, because bulletsLeft may have changed during it.
    bulletsNeeded = bulletsPerClip - bulletsLeft;
    if (!shell) {
        set_rig_reloading(false);
        apply_magazine_refill();
        co_return;
    }

    const int n = bulletsToReload;
    // The magazine lacks less than a full step, so only the gap is taken. With 5 of 6 loaded, a
    // step of 2 and 8 in reserve, 7 remain and the magazine holds 6.
    if (bulletsNeeded < n) {
        if (ammo < bulletsNeeded) {
            bulletsLeft += ammo;
            ammo = 0;
        } else {
            ammo -= bulletsNeeded;
            bulletsLeft = bulletsPerClip;
            bulletsReloaded += n;
        }
    } else if (ammo < n) {
        bulletsLeft += ammo;
        ammo = 0;
    } else {
        ammo -= n;
        bulletsLeft += n;
        bulletsReloaded += n;
    }
    // The step that fills the magazine still starts another, which ends here. With 5 of 6 loaded
    // and a step of 1, one call reaches 6, and the next finds 0 needed and resets the counter.
    if (bulletsNeeded <= 0) {
        set_rig_reloading(false);
        bulletsReloaded = 0;
        co_return;
    }

    start_sequence("Reload", Reload());

    // bulletsNeeded is the gap before this insertion: 3 with a step of 1 leaves more to do, while
    // 1 makes this the last step, with its own sound and normal speed.
    const bool moreSteps = bulletsNeeded > n && ammo > 0;
    const std::string& clip = moreSteps ? reloadSnd : reloadLastSnd;
    if (audio && audio->valid(otherfx)) audio->set_clip(otherfx, audio->find_clip(clip));
    if (w)
        if (eng::AnimationState* s = w->find_state("Reload"))
            s->set_speed(moreSteps ? shellRldAnimSpeed : 1);
    if (!moreSteps) {
        reloadLastStartTime = game_seconds();
        set_rig_reloading(false);
    }
    if (audio && audio->valid(otherfx)) {
        audio->set_volume(otherfx, 1);
        const float scale = game_time().time_scale;
        // A pitch between 95% and 100% of the time scale varies repeated shell sounds. audio_pitch
        // overwrites it when it next runs.
        audio->set_pitch(otherfx, engine().random().range_float(0.95f * scale, scale));
        eng::AudioClip c = audio->find_clip(clip);
        if (sound_switch_on() && c) audio->play_one_shot(otherfx, c, 1);
    }
    if (w && w->has_clip("Reload")) {
        w->rewind("Reload");
        w->cross_fade("Reload", 0.35f);
    }
    if (cam && cam->has_clip("CameraReloadSingle")) {
        cam->rewind("CameraReloadSingle");
        cam->state("CameraReloadSingle").set_speed(1);
        cam->cross_fade("CameraReloadSingle", 0.35f);
    }
    reloadEndTime = game_seconds();
}
