// WeaponBehavior: creation set-up, selection (InitializeWeapon), the record check, and the
// small helpers every part of the weapon shares.
#include "game/weapon/WeaponBehavior.h"

#include "engine/anim/animation.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/graphic.h"
#include "game/player/AmmoText.h"
#include "game/player/CameraControl.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/InputControl.h"
#include "game/player/Ironsights.h"
#include "game/player/SmoothMouseLook.h"
#include "game/player/VisibleBody.h"
#include "game/player/WeaponEffects.h"
#include "game/player/WeaponPivot.h"
#include "game/state/constants.h"
#include "game/state/saved_prefs.h"
#include "game/weapon/PlayerWeapons.h"
#include "game/weapon/internal/render_bridge.h"

#include <algorithm>

// Connects a weapon to the player rig, prepares its starting state and provides the small queries
// the other parts rely on. on_create resolves the rig first, because sounds, HUD and shading are
// reached through it, then clamps the ammunition and sets animation speeds. on_start runs the
// record check, whose result in recordOk_ blocks reloading when a field is bad. InitializeWeapon
// resolves the references again on selection, clears leftover firing state and, during a real
// weapon switch, plays the ready sound and animation. The queries answer false or zero when their
// component is missing.
WeaponBehavior::WeaponBehavior() = default;
WeaponBehavior::~WeaponBehavior() = default;

// ---------------------------------------------------------------------------------------------
// Shared helpers.

float WeaponBehavior::game_seconds() const {
    return static_cast<float>(game_time().time);
}

// A missing player counts as dead, as do hit points below 1, and reload_refused then turns reloads
// down.
bool WeaponBehavior::player_alive() const {
    const FPSPlayer* p = FPSPlayerComponent.get();
    return p && p->hitPoints >= 1;
}

bool WeaponBehavior::sound_switch_on() const {
    return saved::sound_on(saved::game_prefs(engine()));
}

// The flag lives on the Ironsights component, not on the weapon. Without that component it reads
// as false, and set_rig_reloading has no effect.
bool WeaponBehavior::rig_reloading() const {
    const Ironsights* i = IronsightsComponent.get();
    return i && i->reloading;
}

void WeaponBehavior::set_rig_reloading(bool on) {
    if (Ironsights* i = IronsightsComponent.get()) i->reloading = on;
}

// InitializeWeapon readies the weapon only while this is true, so selecting it outside a switch
// just refreshes references, sounds, firing state and lights.
bool WeaponBehavior::rig_switching() const {
    const PlayerWeapons* w = PlayerWeaponsComponent.get();
    return w && w->switching;
}

bool WeaponBehavior::scope_up() const {
    const FPSPlayer* p = FPSPlayerComponent.get();
    return p && p->zoomed;
}

bool WeaponBehavior::third_person_view() const {
    const CameraControl* c = CameraControlComponent.get();
    return c && c->thirdPersonActive;
}

bool WeaponBehavior::deadzone_aiming() const {
    const SmoothMouseLook* m = MouseLookComponent.get();
    return m && m->dzAiming;
}

bool WeaponBehavior::fire_held() const {
    const InputControl* in = InputComponent.get();
    return in && in->fireHold;
}

double WeaponBehavior::audio_clock() const {
    const eng::AudioService* a = engine().service<eng::AudioService>();
    // Without an audio service the clock stands still, and the shot clock falls back to game
    // time exactly as it does for a stalled device.
    return a ? a->dsp_time() : 0.0;
}

// Both the playback query and the record check take the clip name from here, so the clip that is
// checked is the one that is read.
const char* WeaponBehavior::sprint_clip_name() const {
    return PistolSprintAnim ? "PistolSprinting" : "RifleSprinting";
}

// Returns the clip's normalised position. Zero can also mean that the player or the clip's state
// is missing.
float WeaponBehavior::sprint_clip_time() {
    eng::Animation* a = AnimationComponent.get();
    if (!a) return 0;
    const eng::AnimationState* s = a->find_state(sprint_clip_name());
    return s ? s->normalized_time() : 0;
}

void WeaponBehavior::clear_otherfx_clip() {
    if (auto* a = engine().service<eng::AudioService>(); a && a->valid(otherfx))
        a->set_clip(otherfx, nullptr);
}

void WeaponBehavior::play_other(const std::string& clip) {
    eng::AudioService* a = engine().service<eng::AudioService>();
    if (!a || !a->valid(otherfx)) return;
    a->set_volume(otherfx, 1);
    // The clip is assigned even when sound is switched off; the switch and an empty name only hold
    // back the playing below.
    a->set_clip(otherfx, a->find_clip(clip));
    if (sound_switch_on() && !clip.empty()) a->play_one_shot(otherfx, a->find_clip(clip), 1);
}

void WeaponBehavior::set_cam_clips_to_end() {
    eng::Animation* cam = CameraAnimationComponent.get();
    if (!cam) return;
    for (const char* name : {"CameraReloadMP5", "CameraReloadAK47", "CameraReloadPistol",
                             "CameraReloadSingle", "CameraSwitch"})
        if (eng::AnimationState* s = cam->find_state(name)) s->set_normalized_time(1);
}

// ---------------------------------------------------------------------------------------------
// Reference resolution, shared by creation and selection.

void WeaponBehavior::resolve_rig() {
    // The order below matters: the camera leads to the player, the player to the rig members, and
    // the walker to the body and capsule. Later lookups fill only what is still empty, so a
    // reference given by the player wins over one found by searching.
    myTransform = node();
    CameraControl* cc = nullptr;
    if (eng::Node* tagged = engine().find_with_tag("MainCamera"))
        cc = tagged->get_component<CameraControl>();
    // The tagged node may lack the control component, in which case the whole scene is searched.
    if (!cc) cc = engine().find_component<CameraControl>();
    CameraControlComponent = cc;
    if (cc) {
        mainCamTransform = cc->node();
        playerObj = cc->playerObj;
        weaponObj = cc->weaponObj;
        CameraAnimationComponent = cc->node()->get_component<eng::Animation>();
    }
    AnimationComponent = node()->get_component<eng::Animation>();
    if (eng::Node* mesh = weaponMesh.get())
        WeaponAnimationComponent = mesh->get_component<eng::Animation>();

    FPSPlayer* player = playerObj ? playerObj->get_component<FPSPlayer>() : nullptr;
    // The shared instance is the fallback when the camera control names no player object, or one
    // without the component.
    if (!player) player = FPSPlayer::instance.get();
    FPSPlayerComponent = player;
    if (player) {
        FPSWalkerComponent = player->FPSWalkerComponent;
        IronsightsComponent = player->IronsightsComponent;
        PlayerWeaponsComponent = player->PlayerWeaponsComponent;
        InputComponent = player->InputComponent;
        MouseLookComponent = player->MouseLookComponent;
        WeaponEffectsComponent = player->WeaponEffectsComponent;
        WeaponPivotComponent = player->WeaponPivotComponent;
    }
    // Content creates the weapons before the rig root, whose references are then still empty:
    // find the rig members on the nodes themselves.
    if (eng::Node* root = player ? player->node() : playerObj.get()) {
        if (!FPSWalkerComponent) FPSWalkerComponent = root->get_component<FPSRigidBodyWalker>();
        if (!IronsightsComponent) IronsightsComponent = root->get_component<Ironsights>();
        if (!InputComponent) InputComponent = root->get_component<InputControl>();
        // Mouse look, effects and pivot are searched for among the children too, unlike the three
        // members above, which must sit on the root itself.
        if (!MouseLookComponent)
            MouseLookComponent = root->get_component_in_children<SmoothMouseLook>(true);
        if (!WeaponEffectsComponent)
            WeaponEffectsComponent = root->get_component_in_children<WeaponEffects>(true);
        if (!WeaponPivotComponent)
            WeaponPivotComponent = root->get_component_in_children<WeaponPivot>(true);
    }
    // The weapon holder is tried through the camera's reference first, then through this node's
    // parents.
    if (!PlayerWeaponsComponent && weaponObj)
        PlayerWeaponsComponent = weaponObj->get_component<PlayerWeapons>();
    if (!PlayerWeaponsComponent)
        PlayerWeaponsComponent = node()->get_component_in_parent<PlayerWeapons>();
    if (!InputComponent) InputComponent = InputControl::instance;
    if (!MouseLookComponent) MouseLookComponent = SmoothMouseLook::instance;
    // This must come after all walker lookups, since the visible body and the capsule are taken
    // from it.
    if (FPSRigidBodyWalker* walker = FPSWalkerComponent.get()) {
        if (eng::Node* vb = walker->VisibleBody.get())
            VisibleBodyComponent = vb->get_component<VisibleBody>();
        capsule = walker->capsule;
    }
}

void WeaponBehavior::resolve_sounds() {
    // Needs resolve_rig to have run, because the source list belongs to PlayerWeapons. If that is
    // missing, the previous list is kept.
    if (PlayerWeapons* pw = PlayerWeaponsComponent.get()) aSources = pw->aSources;
    eng::AudioService* a = engine().service<eng::AudioService>();
    // A slot beyond the list gives a default id, which is why users of these sources test valid()
    // first.
    auto source = [&](size_t i) { return i < aSources.size() ? aSources[i] : eng::SourceId{}; };
    otherfx = source(1);
    firefx = source(0);
    // Slot 0 serves both as the single-shot source and as the first automatic one, so a clip,
    // pitch or volume set on either affects both.
    autoFireAsource1 = source(0);
    autoFireAsource2 = source(2);
    if (a && a->valid(firefx)) a->set_clip(firefx, a->find_clip(fireSnd));
}

// Returns whether the crosshair exists. A failed search also empties the stored reference.
bool WeaponBehavior::find_crosshair() {
    crossHair = engine().find("Crosshair(Clone)", true);
    return static_cast<bool>(crossHair);
}

// ---------------------------------------------------------------------------------------------
// Creation.

void WeaponBehavior::on_create() {
    Constants::headShotDetect = false;
    Constants::fired = false;

    // Comes first because the HUD object, audio sources and shade settings below are all read
    // through the components found here.
    resolve_rig();

    if (eng::Node* mesh = weaponMesh.get()) {
        weaponMeshInitalPos = mesh->local_position();
        // third_person_mesh restores this scale on return to first person, so it has to be
        // captured before the mesh is ever shrunk.
        initialWeaponMeshScale = mesh->local_scale();
    }

    // Ammunition HUD: the text of the HUD object and all texts in it; element 1 is the child.
    if (PlayerWeapons* pw = PlayerWeaponsComponent.get()) ammoGuiObj = pw->ammoGuiObjInstance;
    AmmoText1 = nullptr;
    AmmoText2.clear();
    if (eng::Node* hud = ammoGuiObj.get()) {
        AmmoText1 = hud->get_component<AmmoText>();
        for (AmmoText* t : hud->get_components_in_children<AmmoText>(true))
            AmmoText2.emplace_back(t);
        const FPSPlayer* player = FPSPlayerComponent.get();
        // The texts are disabled, not dropped, so ammo_hud keeps writing the counts into them.
        if (player && !player->showAmmo) {
            if (AmmoText* t = AmmoText1.get())
                if (eng::Text* text = t->guiTextComponent.get()) text->set_enabled(false);
            if (AmmoText2.size() > 1)
                if (AmmoText* t = AmmoText2[1].get())
                    if (eng::Text* text = t->guiTextComponent.get()) text->set_enabled(false);
        }
    }

    resolve_sounds();

    // Shading: every renderer under the weapon model except the one excluded carries a
    // per-object material whose "_Color" the shade tint drives.
    if (PlayerWeapons* pw = PlayerWeaponsComponent.get()) {
        shadeColor = pw->shadeColor;
        sunLightObj = pw->sunLightObj;
    }
    meshRenderers = weapon_render::renderers_under(weaponMesh.get());
    materialList.clear();
    materialBaseColors.clear();
    // The material and base colour lists are filled together and share an index, which
    // shading_step relies on when it pairs them.
    for (const auto& r : meshRenderers)
        if (!(r.id() == ignoreMeshShading.id())) {
            materialList.push_back(r);
            materialBaseColors.push_back(weapon_render::renderer_color(r, "_Color"));
        }
    // Starting with equal lists makes the first shading_step see unchanged colours and keep the
    // authored ones as its base.
    materialWrittenColors = materialBaseColors;

    // Without a separate shot origin, shot_origin_step takes the shot's origin from the flash, so
    // the flash must start unrotated.
    if (!shotOrigin && muzzleFlash) muzzleFlash->set_local_euler_angles({0, 0, 0});

    if (eng::Node* flash = muzzleFlash.get()) {
        muzzleRendererComponent = weapon_render::renderer_on(flash);
        if (eng::Node* light = muzzleLightObj.get())
            muzzleLightComponent = weapon_render::light_on(light);
    }
    if (weapon_render::particles_exists(muzzleSmokeParticles))
        muzzleSmokeComponent = muzzleSmokeParticles;

    if (!unarmed) {
        if (meleeSwingDelay != 0) {
            // A melee weapon starts with its magazine full, whatever count was stored.
            bulletsLeft = bulletsPerClip;
        } else {
            if (muzzleFlash) {
                weapon_render::renderer_set_enabled(muzzleRendererComponent, false);
                // The authored tint is kept as the starting colour; flash_fading lowers its alpha
                // and writes it back.
                if (weapon_render::renderer_exists(muzzleRendererComponent))
                    muzzleFlashColor =
                        weapon_render::renderer_color(muzzleRendererComponent, "_TintColor");
                weapon_render::light_set_enabled(muzzleLightComponent, false);
            }
            // std::clamp requires its upper bound not to be below the lower one, so a negative
            // magazine size is raised to 0 here. on_start later reports such a size.
            bulletsLeft = std::clamp(bulletsLeft, 0, std::max(bulletsPerClip, 0));
        }
        // Alpha lost per second: from 1, the flash lasts about 0.5 s for several pellets, 0.29 s
        // for semi-automatic and 0.15 s for automatic fire. The pellet count is tested first, so a
        // semi-automatic weapon with several pellets gets 2.
        muzzleFlashReduction = projectileCount > 1 ? 2.0f : (semiAuto ? 3.5f : 6.5f);
        // Same layers as bulletMask, with bit 18 (0x40000) removed.
        liquidMask = bulletMask & ~0x40000;
        // Places the last shot one second before time zero, so a fresh weapon with a fireRate
        // below 1 is not held back by a shot it never fired.
        shootStartTime = -1;
        shotSpreadAmt = shotSpread;
        // Starting on the target keeps gun_angles_step from swinging the weapon in from zero.
        gunAngles = gunAnglesTarget;
        if (eng::Node* mesh = weaponMesh.get()) initialRollAngle = mesh->local_euler_angles().z;
        node()->set_local_euler_angles(gunAngles);

        if (eng::Animation* a = AnimationComponent.get()) {
            // A negative speed plays the clip backwards, here at one and a half times the normal
            // rate.
            if (eng::AnimationState* s = a->find_state("RifleSprinting")) s->set_speed(-1.5f);
            if (PistolSprintAnim)
                if (eng::AnimationState* s = a->find_state("PistolSprinting")) s->set_speed(-1.5f);
        }
        if (eng::Animation* w = WeaponAnimationComponent.get()) {
            if (eng::AnimationState* s = w->find_state("Fire")) s->set_speed(fireAnimSpeed);
            if (eng::AnimationState* s = w->find_state("Ready")) s->set_speed(readyAnimSpeed);
            if (eng::AnimationState* s = w->find_state("Reload")) s->set_speed(reloadAnimSpeed);
            // A step size different from the magazine size marks a shell-by-shell weapon, the kind
            // for which the record check requires a Neutral clip.
            if (bulletsPerClip != bulletsToReload)
                if (eng::AnimationState* s = w->find_state("Neutral")) s->set_speed(1.5f);
        }
        initialSilentShots = silentShots;
        ammo = std::clamp(ammo, 0, std::max(maxAmmo, 0));
        // A step cannot exceed the magazine: 40 with a magazine of 30 becomes 30, which is a
        // whole-magazine reload.
        bulletsToReload = std::clamp(bulletsToReload, 0, std::max(bulletsPerClip, 0));
        recoveryTimeAmt = PistolSprintAnim ? 0.2f : 0.4f;
    }

    find_crosshair();
    created_ = true;
}

void WeaponBehavior::on_start() {
    // Checked once every component of the scene exists (the clips of the model's player are
    // loaded when that player is created). A record that would break the weapon at run time is
    // refused with each bad field named; the weapon then stays silent instead of dividing by
    // zero later.
    const std::vector<std::string> problems = validate_record();
    // One bad field is enough to clear this, and reload_refused then rejects every reload.
    recordOk_ = problems.empty();
    for (const std::string& p : problems)
        eng::log_warn("weapon ", node()->path(), ": ", p);
}

// ---------------------------------------------------------------------------------------------
// Selection.

void WeaponBehavior::InitializeWeapon() {
    // The rig may not have existed when the weapon was created, so the references are looked up
    // again at selection.
    resolve_rig();
    if (eng::Node* holder = weaponObj.get())
        if (PlayerWeapons* pw = holder->get_component<PlayerWeapons>()) PlayerWeaponsComponent = pw;

    resolve_sounds();
    if (eng::AudioService* a = engine().service<eng::AudioService>()) {
        if (a->valid(firefx)) {
            // A blend of 0 makes the shot sound flat instead of placed in the world, and a pan of
            // 0 centres it.
            a->set_spatial_blend(firefx, 0);
            a->set_pan(firefx, 0);
        }
        // resolve_sounds gives the shot clip to slot 0 only, so the second automatic source gets
        // it here.
        if (a->valid(autoFireAsource2)) a->set_clip(autoFireAsource2, a->find_clip(fireSnd));
    }

    // A draw or hold interrupted by putting the weapon away must not carry on when it is taken out
    // again.
    releaseAnimState = false;
    fireOnReleaseState = false;
    pullAnimState = false;
    fireHoldTimer = 0;
    fireHoldMult = 0;
    firingPauseMinimumTime = fireRate;

    if (!unarmed && !doReload && !nonReloadWeapon && ammo <= 0)
        if (FPSRigidBodyWalker* walker = FPSWalkerComponent.get()) walker->hideWeapon = true;

    if (useLight) {
        weapon_render::renderer_set_enabled(lightConeMesh, lightOn);
        weapon_render::light_set_enabled(spot, lightOn);
        weapon_render::light_set_enabled(point, lightOn);
    }

    // Readying needs something to attack with: reserve ammunition, the ability to reload, or a
    // melee swing. The first two seconds after scene load are excluded, the same limit
    // reload_refused uses.
    const bool canReady = !unarmed && (ammo > 0 || doReload || meleeSwingDelay > 0) &&
                          game_time().time_since_scene_load() > 2 && rig_switching();
    if (!canReady) return;

    stop_sequence("Reload");
    // A stopped Reload cannot reach the line that lowers the flag, so it is lowered here; left
    // raised, it would make CheckForReload refuse from then on.
    set_rig_reloading(false);
    startTime = game_seconds();
    // Snaps to the target angles, so the weapon does not appear mid-turn from its last use.
    gunAngles = gunAnglesTarget;
    node()->set_local_euler_angles(gunAngles);

    eng::Animation* w = WeaponAnimationComponent.get();
    if (w && (fireOnRelease || bulletsPerClip != bulletsToReload)) {
        w->play_automatically = true;
        // Draw-and-release and shell-by-shell weapons have Ready and Fire moved to their end, so
        // neither clip is left part-way from earlier use.
        if (eng::AnimationState* s = w->find_state("Ready")) s->set_normalized_time(1);
        if (eng::AnimationState* s = w->find_state("Fire")) s->set_normalized_time(1);
    }
    if (isOffhandThrow) {
        // The flag covers one selection only. That selection gets a scaled ready time and skips
        // the sound and animation: 0.5 s with a modifier of 0.4 gives 0.2 s.
        isOffhandThrow = false;
        readyTimeAmt = readyTime * offhandThrowReadyMod;
        return;
    }
    readyTimeAmt = readyTime;
    play_other(readySnd);
    const PlayerWeapons* pw = PlayerWeaponsComponent.get();
    // While an offhand throw is active the ready animation is held back, though the sound above
    // has already been requested.
    if (w && !(pw && pw->offhandThrowActive) && w->has_clip("Ready")) {
        w->rewind("Ready");
        w->state("Ready").set_speed(readyAnimSpeed);
        w->cross_fade("Ready", 0.35f, eng::PlayMode::StopSameLayer);
    }
}

// ---------------------------------------------------------------------------------------------
// The record check.

std::vector<std::string> WeaponBehavior::validate_record() const {
    std::vector<std::string> out;
    // Bare hands have no shot or clip data to check, so they pass with an empty list.
    if (unarmed) return out;
    auto bad = [&](const char* field, const std::string& why) {
        out.push_back(std::string(field) + ": " + why);
    };
    if (bulletsPerClip < 1) bad("bulletsPerClip", "magazine size must be at least 1");
    // Written as a negated comparison so that NaN fails too; a plain test for 0 or less would let
    // it through.
    if (!(fireRate > 0)) bad("fireRate", "seconds between shots must be above 0");
    if (projectileCount < 1) bad("projectileCount", "a shot needs at least 1 pellet");
    if (!(range > 0)) bad("range", "shot distance must be above 0");
    if (shotSpread < 0) bad("shotSpread", "spread must not be negative");
    if (reloadTime < 0) bad("reloadTime", "reload time must not be negative");
    // on_create has already clamped the step to the magazine size, so a reloading weapon with a
    // magazine of 0 is reported for both fields.
    if (doReload && bulletsToReload < 1)
        bad("bulletsToReload", "a reload step must insert at least 1 cartridge");
    // Each shell step starts the next one, and this wait is what spaces them out in time. A
    // whole-magazine reload may take 0 s.
    if (doReload && bulletsToReload < bulletsPerClip && !(reloadTime > 0))
        bad("reloadTime", "a shell-by-shell step must last longer than 0 s");
    if (burstFire && burstShots < 1) bad("burstShots", "a burst needs at least 1 shot");
    if (useRecoilIncrease && !(viewKickIncrease > 0))
        bad("viewKickIncrease", "recoil growth divides by it; it must be above 0");
    if (useRecoilIncrease && !(aimDirRecoilIncrease > 0))
        bad("aimDirRecoilIncrease", "spread growth divides by it; it must be above 0");
    if (fireOnRelease && !(maxHoldTime > 0))
        bad("maxHoldTime", "draw strength divides by it; it must be above 0");
    if (canZoom && !(maxZoomFOV > 0)) bad("maxZoomFOV", "field of view must be above 0");
    // Equal values are allowed. Starting at 60 and zooming to 40 passes, while the reverse is
    // reported.
    if (canZoom && !(startZoomFOV >= maxZoomFOV))
        bad("startZoomFOV", "must not be narrower than maxZoomFOV");
    if (!weaponMesh) {
        bad("weaponMesh", "the weapon needs its animated model");
    } else if (const eng::Animation* w = weaponMesh->get_component<eng::Animation>()) {
        // The player is fetched from the mesh itself, so the check does not depend on what
        // resolve_rig stored.
        for (const char* clip : {"Fire", "Ready"})
            if (!w->has_clip(clip))
                bad("weaponMesh", std::string("clip \"") + clip + "\" is missing");
        if (doReload && bulletsToReload < bulletsPerClip && !w->has_clip("Neutral"))
            bad("weaponMesh", "clip \"Neutral\" is missing (shell-by-shell reload)");
    } else {
        bad("weaponMesh", "the weapon model has no Animation player");
    }
    // The sprint clips belong to the animation player on the weapon's own node, separate from the
    // model's, and only the clip this weapon uses is required.
    if (const eng::Animation* a = node()->get_component<eng::Animation>()) {
        if (!a->has_clip(sprint_clip_name()))
            bad(PistolSprintAnim ? "PistolSprintAnim" : "AnimationComponent",
                std::string("clip \"") + sprint_clip_name() + "\" is missing");
    } else {
        bad("AnimationComponent", "the weapon object has no Animation player for the sprint clips");
    }
    return out;
}
