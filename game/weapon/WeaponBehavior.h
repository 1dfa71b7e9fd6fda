// WeaponBehavior: the player's weapon, one component per weapon object of the rig's weapon set.
//
// What it does: holds the whole weapon record (tuning values the content sets, references to
// the rig resolved at creation and at every selection, run-time state), and runs the weapon:
// selection and the ready sequence, the per-frame state machine (raise/lower for sprint,
// reload start and interruption, fire modes, trigger dispatch, bursts), scope coupling and the
// crosshair ray, recoil kick and weapon roll, the firing gate with its audio-clock shot clock,
// pellets with spread, magazine and shell-by-shell reloads, muzzle flash, smoke and shells, and
// the per-frame presentation (look ray, shading, shot origin, ammunition HUD, flash fading,
// gun angles, flashlight).
//
// Hit resolution is the weapon's too: HitObject pushes what it hit, applies the mode's target
// rule by calling the targets' own routines (KillAnimal, StartRunning, PerformAttack,
// ApplyDamage ...), counts headshots and shows the impact; a component that implements
// ShotTarget (ShotHit.h) is told of each hit besides.
//
// What it does not do: move or place the weapon in the view (the rig's Ironsights and
// WeaponPivot do), switch weapons (PlayerWeapons calls InitializeWeapon on the new one), count
// kills or end the mission (the targets' death routines do), or draw impacts and tracers
// (WeaponEffects). The rig sees this weapon through HeldWeapon (game/player/HeldWeapon.h).
//
// How to use: put a WeaponBehavior on each weapon object under the rig's weapon holder, give
// it a child `weaponMesh` with the weapon model and an Animation player carrying the clips
// "Fire", "Ready", "Reload" (and "Neutral" for shell-by-shell weapons), an Animation player on
// the weapon object with "RifleSprinting" / "PistolSprinting", and set the tuning fields. The
// record is checked when the component is created: a value that would break the weapon (zero
// magazine, negative fire rate, a zero kick divisor, a missing clip ...) is logged with the
// object path and the field, and the weapon then refuses to fire or reload (`record_ok()`).
//
// Field names are the game's contract with the rig and the content: keep their spelling.
// Times are seconds of scaled game time except the four double-precision fire-scheduling
// values, which are seconds on the audio clock. Angles are degrees.
#pragma once

#include "engine/audio/audio_service.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/physics/colliders.h"
#include "game/player/HeldWeapon.h"
#include "game/weapon/ShotHit.h"

#include <string>
#include <vector>

namespace eng {
class Animation;
class Light;
class MeshRenderer;
class ParticleSystem;
} // namespace eng

class AmmoText;
class CameraControl;
class FPSPlayer;
class FPSRigidBodyWalker;
class InputControl;
class Ironsights;
class PlayerWeapons;
class SmoothMouseLook;
class VisibleBody;
class WeaponEffects;
class WeaponPivot;

// A ray from the camera: origin and direction (world space).
struct WeaponRay {
    eng::Vec3 origin{0};
    eng::Vec3 direction{0, 0, 1};
};

class WeaponBehavior : public HeldWeapon {
public:
    WeaponBehavior();
    ~WeaponBehavior() override;

    // ---------------------------------------------------------------------------------------
    // References resolved at creation and selection.
    eng::PrefabRef bulletPrefab;       // template of the bullet the bullet camera rides
    eng::Handle<eng::Node> bulletPos;  // where that bullet is spawned
    eng::Handle<eng::Node> playerObj;  // the rig root (from CameraControl)
    eng::Handle<eng::Node> weaponObj;  // the weapon holder (from CameraControl)
    eng::Handle<eng::Node> ammoGuiObj; // PlayerWeapons ammoGuiObjInstance
    eng::Handle<AmmoText> AmmoText1;
    std::vector<eng::Handle<AmmoText>> AmmoText2;
    eng::Handle<eng::Node> myTransform;
    eng::Handle<eng::Node> mainCamTransform;
    eng::Handle<FPSRigidBodyWalker> FPSWalkerComponent;
    eng::Handle<PlayerWeapons> PlayerWeaponsComponent;
    eng::Handle<Ironsights> IronsightsComponent;
    eng::Handle<FPSPlayer> FPSPlayerComponent;
    eng::Handle<InputControl> InputComponent;
    eng::Handle<SmoothMouseLook> MouseLookComponent;
    eng::Handle<WeaponEffects> WeaponEffectsComponent;
    eng::Handle<CameraControl> CameraControlComponent;
    eng::Handle<WeaponPivot> WeaponPivotComponent;
    eng::Handle<VisibleBody> VisibleBodyComponent;
    eng::PrefabRef weaponDropObj;      // spawned when the weapon is dropped (rig)
    eng::Handle<eng::Node> weaponMesh; // the animated weapon model (child of this object)
    eng::Handle<eng::Animation> AnimationComponent;       // sprint clips, on this object
    eng::Handle<eng::Animation> WeaponAnimationComponent; // on weaponMesh
    eng::Handle<eng::Animation> CameraAnimationComponent; // on the main camera
    eng::Handle<eng::CapsuleCollider> capsule;            // the player's collider
    eng::Handle<eng::Node> crossHair;                     // found by the name "Crosshair(Clone)"

    // ---------------------------------------------------------------------------------------
    // Identity in the weapon set.
    bool haveWeapon = false;
    bool cycleSelect = true;
    bool droppable = true;
    bool addsToTotalWeaps = true;
    int weaponNumber = 0;
    bool dropWillDupe = false;
    bool unarmed = false;
    bool thirdpersonState = false;
    eng::Vec3 initialWeaponMeshScale{1};
    eng::Vec3 weaponMeshInitalPos{0};

    // ---------------------------------------------------------------------------------------
    // Ammunition and damage.
    int ammo = 150;
    int bulletsLeft = 0;
    int bulletsPerClip = 30;
    int bulletsToReload = 50;
    int maxAmmo = 999;
    bool doReload = true;
    bool nonReloadWeapon = false;
    int damage = 10;
    float damageAmt = 0;
    int force = 200;
    float range = 100; // metres
    float rangeAmt = 0;
    int bulletMask = ~(1 << 11); // layer bits a shot can hit (all but the player by default)
    int liquidMask = 0;
    int hitCount = 0;
    RaycastHit hitEnemy;

    // ---------------------------------------------------------------------------------------
    // Fire timing and fire modes.
    float fireRate = 0.097f;
    double nextFireTime = 0;
    double schedulingTime = 0.1;
    double lastFireTime = 0;
    double firingPauseMinimumTime = 0.05;
    double time = 0;
    double oldTime = 0;
    float oldTimeChecked = 0;
    bool audioDisabled = false;
    float shootStartTime = -16;
    float recoveryTime = 0;
    float recoveryTimeAmt = 0;
    float startTime = 0;
    float readyTime = 0.6f;
    float readyTimeAmt = 0;
    float offhandThrowReadyMod = 0.4f;
    bool isOffhandThrow = false;
    bool canShoot = true;
    bool shooting = false;
    bool cantFireState = false;
    bool fireModeSelectable = false;
    bool fireModeState = false;
    bool semiAuto = false;
    bool semiState = false;
    bool burstFire = false;
    bool burstAndAuto = false;
    int burstShots = 3; // content: at most kMaxBurstShots
    bool burstState = false;
    int burstShotsFired = 0;
    bool burstHold = false;
    bool silentShots = false;
    bool initialSilentShots = false;
    bool fireableUnderwater = true;
    bool waterFireState = false;
    float firePitch = 0;

    // ---------------------------------------------------------------------------------------
    // Hold-and-release firing.
    bool fireOnRelease = false;
    bool fireOnReleaseState = false;
    bool doReleaseFire = false;
    bool doCamReleaseAnim1 = false;
    bool doCamReleaseAnim2 = false;
    float CamReleaseAnim1speed = 1;
    float CamReleaseAnim2speed = 1;
    bool doCamPullAnim1 = false;
    bool doCamPullAnim2 = false;
    float CamPullAnim1speed = 1;
    float CamPullAnim2speed = 1;
    float pullTime = 0.5f;
    float pullTimer = 0.5f;
    float releaseTime = 0.5f;
    float releaseTimer = 0.5f;
    float maxHoldTime = 3;
    float fireHoldTimer = 0;
    float fireHoldMult = 0;
    float pullBackAmt = 0;
    bool pullAnimState = false;
    bool releaseAnimState = false;
    float PullAnimSpeed = 1;
    float fuseTime = 2;

    // ---------------------------------------------------------------------------------------
    // Launched projectiles.
    int projectileCount = 1; // pellets per shot; content: at most kMaxProjectiles
    static constexpr int kMaxProjectiles = 256, kMaxBurstShots = 100;
    int projectilePoolIndex = 0;
    float projSpawnForward = 0.5f;
    eng::Handle<eng::Node> projectile;
    eng::Handle<eng::Rigidbody> projBody;
    float projectileForce = 0;
    bool pullProjectileForce = false;
    float minimumProjForce = 1.5f;
    float projectileForceAmt = 0;
    float projRotUp = 0;
    float projRotSide = 0;

    // ---------------------------------------------------------------------------------------
    // Melee.
    float meleeSwingDelay = 0;
    bool offhandMeleeAttack = false;
    float meleeAttackTime = 0.3f;
    float offhandMeleeDelay = 0.15f;
    float offhandMeleeRange = 1.5f;
    float offhandMeleeDamage = 100;
    bool allowDownwardMelee = true;
    bool meleeIfNoAmmo = false;
    float lastMeleeTime = 0;
    bool meleeBlendState = false;
    bool meleeActive = false;
    bool swingSide = false;
    float meleeAnimSpeed = 1;

    // ---------------------------------------------------------------------------------------
    // Reload.
    int bulletsNeeded = 0;
    int bulletsReloaded = 0;
    float reloadTime = 1.75f;
    float reloadStartTime = 0;
    bool reloadState = false;
    bool sprintReloadState = false;
    float reloadEndTime = 0;
    float reloadAnimSpeed = 1.15f;
    float shellRldAnimSpeed = 0.7f;
    float reloadLastTime = 1.2f;
    float reloadLastStartTime = 0;
    bool lastReload = false;

    // ---------------------------------------------------------------------------------------
    // Aiming, scope and block.
    bool canZoom = true;
    float startZoomFOV = 20;
    float zoomFOV = 55;
    float maxZoomFOV = 10;
    float zoomFOVDz = 53;
    float zoomSensitivity = 0.3f;
    bool showAimingCrosshair = true;
    bool showZoomedCrosshair = false;
    bool pivotWhenZoomed = true;
    bool zoomIsBlock = false;
    bool canJumpZoom = false;
    bool hitCancelsBlock = true;
    bool slomoBackstab = true;
    float blockDefenseAmt = 0.5f;
    float blockCoverage = 0.45f;
    bool onlyBlockMelee = false;
    bool shootFromBlock = false;
    float blockRoll = 30;
    float backstabRoll = 30;
    float weaponBackstabXPosition = -0.07f;
    float weaponBackstabYPosition = 0.032f;
    float weaponBackstabZPosition = 0;

    // ---------------------------------------------------------------------------------------
    // Placement, bob and sway tuning (read by the rig; the weapon's routines do not use them).
    float weaponUnzoomXPosition = -0.02f;
    float weaponUnzoomYPosition = 0.0127f;
    float weaponUnzoomZPosition = 0;
    float weaponZoomXPosition = -0.07f;
    float weaponZoomYPosition = 0.032f;
    float weaponZoomZPosition = 0;
    float crouchWalkYPosition = -0.01f;
    float weaponCrouchYPosition = -0.005f;
    float weaponWalkYPosition = -0.008f;
    float weaponSprintXPosition = 0.075f;
    float weaponSprintYPosition = 0.0075f;
    float weaponSprintZPosition = 0;
    float verticalDZUpper = 31;
    float verticalDZLower = 12;
    float horizontalDZ = 48;
    float swayAmountUnzoomed = 1;
    float swayAmountZoomed = 1;
    float idleSwayAmt = 1;
    float swimIdleSwayAmt = 1;
    float zoomIdleSwayAmt = 1;
    float sprintBobAmountX = 1;
    float sprintBobAmountY = 1;
    float walkBobAmountX = 1;
    float walkBobAmountY = 1;
    float zBobWalk = 0.5f;
    float zBobSprint = 0.5f;
    float pivotBob = 2;
    float pivotBobSpeed = 1;
    float strafeSideUnzoom = 0.5f;
    float strafeSideZoom = 0.2f;
    float strafeSideSprint = 0.2f;
    std::vector<float> perlinBobAmts;
    bool PistolSprintAnim = false;
    bool verticalWeapon = false;
    float yawSmoothSpeedAmt = 0;

    // ---------------------------------------------------------------------------------------
    // Weapon roll.
    bool doWeaponRoll = true;
    float rollRot = 0;
    float rollNeutralAngle = 0;
    float rollVel = 0;
    float rollBobAmt = 0;
    float initialRollAngle = 0;
    float rollSmoothSpeed = 0.15f;
    float rollSmoothSpeedAmt = 0;
    float rollSwayAmt = 30;
    float zoomRollBob = 6;
    float walkRollBob = 1.5f;
    float sprintRollBob = 3.5f;
    float strafeRoll = 0.5f;
    float strafeSmoothed = 0;
    float weapRollAmt = 1;

    // ---------------------------------------------------------------------------------------
    // Gun angles.
    eng::Vec3 gunAnglesTarget{0};
    eng::Vec3 gunAngles{0};
    eng::Vec3 gunAngleVel{0};

    // ---------------------------------------------------------------------------------------
    // Recoil and spread.
    bool useWeaponKick = true;
    float kickUp = 7;
    float kickSide = 2;
    float kickRoll = 15;
    float kickUpAmt = 0;
    float kickSideAmt = 0;
    float kickRollAmt = 20;
    eng::Quat kickRotation{1, 0, 0, 0};
    bool kickRollState = false;
    float kickBackAmtUnzoom = -0.025f;
    float kickBackAmtZoom = -0.0175f;
    float randZkick = 0;
    bool useViewClimb = false;
    float viewClimbUp = 1;
    float viewClimbSide = 1;
    float viewClimbRight = 0.75f;
    bool useRecoilIncrease = false;
    int shotsBeforeRecoil = 4;
    float viewKickIncrease = 1.75f;
    float aimDirRecoilIncrease = 2;
    int bulletsJustFired = 0;
    float shotSpread = 0;
    float shotSpreadAmt = 0;

    // ---------------------------------------------------------------------------------------
    // Shot geometry.
    eng::Handle<eng::Node> shotOrigin;
    eng::Vec3 origin{0};
    float shotOriginDist = 0.5f;
    eng::Vec3 direction{0};
    WeaponRay weaponRay;
    eng::Vec3 weaponLookDirection{0, 0, 1};
    eng::Vec3 lookDirection{0, 0, 1};
    float horizontal = 0;
    float vertical = 0;

    // ---------------------------------------------------------------------------------------
    // Muzzle flash, smoke and tracers.
    eng::Handle<eng::Node> muzzleFlash;
    float muzzleFlashReduction = 6.5f;
    eng::Color muzzleFlashColor{1, 1, 1, 0};
    eng::Handle<eng::Node> muzzleLightObj;
    float muzzleLightDelay = 0.1f;
    float muzzleLightReduction = 100;
    eng::Handle<eng::MeshRenderer> muzzleRendererComponent;
    eng::Handle<eng::Light> muzzleLightComponent;
    eng::Handle<eng::ParticleSystem> muzzleSmokeComponent;
    bool useBarrelSmoke = true;
    int barrelSmokeShots = 0;
    float smokeForward = 0.15f;
    eng::Handle<eng::ParticleSystem> barrelSmokeParticles;
    eng::Vec3 barrelSmokeOffset{0};
    bool emitBarrelSmoke = false;
    float barrelSmokeTime = 0;
    float barrelSmokeDuration = 0.35f;
    bool barrelSmokeActive = false;
    bool useMuzzleSmoke = true;
    eng::Handle<eng::ParticleSystem> muzzleSmokeParticles;
    eng::Vec3 muzzleSmokeOffset{0};
    eng::Color muzzleSmokeColor = eng::Color::white();
    float muzzleSmokeAlpha = 0.25f;
    bool useTracers = true;
    eng::Vec3 tracerOffset{0};
    float tracerDist = 0;
    float tracerSwimDist = 0;
    float tracerDistTp = 0;

    // ---------------------------------------------------------------------------------------
    // Shell ejection.
    bool spawnShell = false;
    int shellRBPoolIndex = 0;
    eng::Handle<eng::Node> shell;
    eng::Handle<eng::Node> shell2;
    eng::Vec3 shellEjectDirection{0};
    eng::Handle<eng::Node> shellEjectPosition;
    eng::Handle<eng::Node> shellEjectPositionZoom;
    eng::Handle<eng::Node> shellEjectPos;
    eng::Vec3 shellScale{1, 1, 1};
    float shellEjectDelay = 0;
    float shellForce = 0.2f;
    float shellUp = 0.75f;
    float shellSide = 1;
    float shellForward = 0.1f;
    float shellRotateUp = 0.25f;
    float shellRotateSide = 0.25f;
    int shellDuration = 5;

    // ---------------------------------------------------------------------------------------
    // Sound. Clips are named sounds of the audio service's library.
    // The weapon holder's audio sources (PlayerWeapons aSources; at least three).
    std::vector<eng::SourceId> aSources;
    eng::SourceId firefx;
    eng::SourceId otherfx;
    eng::SourceId autoFireAsource1;
    eng::SourceId autoFireAsource2;
    bool curAutofireAsource = false;
    std::string fireSnd;
    std::string meleeSnd;
    float fireVol = 0.9f;
    std::string reloadSnd;
    std::string reloadLastSnd;
    std::string noammoSnd;
    std::string readySnd;
    std::string pullSnd;
    std::string blockSound;

    // ---------------------------------------------------------------------------------------
    // Weapon shading.
    bool shadeWeapon = false;
    bool manualShadingMode = false;
    bool shaded = false;
    eng::Handle<eng::Node> sunLightObj;
    eng::Vec3 litPos{0};
    eng::Handle<eng::MeshRenderer> ignoreMeshShading;
    std::vector<eng::Handle<eng::MeshRenderer>> meshRenderers;
    std::vector<eng::Handle<eng::MeshRenderer>> tempWeapMaterials;
    // Each renderer carries its own material copy, so a renderer stands for its material.
    std::vector<eng::Handle<eng::MeshRenderer>> materialList;
    // Each part's own "_Color" as authored: the shade tint scales it, so a part keeps its colour.
    std::vector<eng::Color> materialBaseColors;
    // The "_Color" the shading last wrote to each part. A part found in another colour was
    // dressed from outside (a sniper skin) and that colour becomes its base.
    std::vector<eng::Color> materialWrittenColors;
    float updateInterval = 0.25f;
    float lastUpdate = 0;
    eng::Color shadeColor{0.5f, 0.5f, 0.5f, 1};
    eng::Color smoothedColor = eng::Color::white();
    float initSpec = 0;
    float smoothedSpec = 0;

    // ---------------------------------------------------------------------------------------
    // Flashlight.
    bool useLight = false;
    eng::Handle<eng::Node> lightBaseObj;
    bool flipLightFacing = false;
    bool lightOn = false;
    bool lightOnState = false;
    bool useZoomSwitch = false;
    eng::Handle<eng::MeshRenderer> lightConeMesh;
    eng::Handle<eng::Light> spot;
    eng::Handle<eng::Light> point;
    float pointRange2Cam = 8;
    float pointRange1Cam = 0.2f;

    // ---------------------------------------------------------------------------------------
    // Clip speeds of the weapon model.
    float fireAnimSpeed = 1;
    float readyAnimSpeed = 1;
    float fireAnimFadeSpeed = 0.05f; // seconds of cross-fade into "Fire"

    // ---------------------------------------------------------------------------------------
    // Run-time animation flags.
    bool sprintAnimState = false;
    bool sprintState = false;
    bool hideAnimState = false;

    // ---------------------------------------------------------------------------------------
    // Operations.
    void InitializeWeapon();
    void Fire();
    void WeaponKick();
    void CancelWeaponPull();
    // Starts a reload when one is possible now (the same conditions Reload itself applies);
    // true when it did. The movement component ends a sprint on true.
    bool CheckForReload() override;
    eng::Vec3 SprayDirection();
    void PlayerAltAutoFireSources(double playTime);
    void MuzzFlash();
    // Called once per pellet hit (and for what lies beyond a water surface, isSecondCast).
    void HitObject(const RaycastHit& hit, eng::Vec3 directionArg, bool isSecondCast);

    // Timed sequences, started and stopped by name ("FireOneShot", "Reload", "SpawnShell",
    // "BarrelSmoke", "StartEffect").
    eng::Sequence FireOneShot();
    eng::Sequence Reload();
    eng::Sequence SpawnShell();
    eng::Sequence BarrelSmoke();
    eng::Sequence StartEffect();

    // ---------------------------------------------------------------------------------------
    // Record check. Empty when every value makes sense; otherwise one message per bad field,
    // each naming the field ("bulletsPerClip: magazine size must be at least 1").
    std::vector<std::string> validate_record() const;
    // False once creation found the record unusable; the weapon then never fires or reloads.
    bool record_ok() const { return recordOk_; }

    void on_create() override;
    void on_start() override;
    void on_update() override;
    void on_late_update() override;

    static void register_type(eng::TypeRegistry& reg);

    // ---------------------------------------------------------------------------------------
    // The rig's view of this weapon (HeldWeapon): the record's own values.
    bool can_zoom() const override { return canZoom; }
    float zoom_fov() const override { return zoomFOV; }
    void set_zoom_fov(float degrees) override { zoomFOV = degrees; }
    float strongest_zoom_fov() const override { return maxZoomFOV; }
    float weakest_zoom_fov() const override { return startZoomFOV; }
    eng::Vec3 view_offset(bool zoomed) const override;
    Block block() const override;
    bool swinging() const override { return meleeSwingDelay != 0 || meleeActive; }
    // The whole record of the weapon the rig holds (FPSPlayer WeaponBehaviorComponent), or null.
    static WeaponBehavior* of(const eng::Handle<HeldWeapon>& held) {
        return dynamic_cast<WeaponBehavior*>(held.get());
    }

private:
    // Plumbing of the routines above, named in snake_case so it reads apart from the names
    // the game's content and rules use.
    void op_check_for_reload() { CheckForReload(); }
    // Set-up (WeaponBehavior_Setup.cpp).
    void resolve_rig();
    void resolve_sounds();
    bool find_crosshair();
    // Frame update steps (WeaponBehavior_Update.cpp).
    void reload_guard();
    void raise_or_lower();
    void trigger_bookkeeping();
    void fire_mode_button();
    void sprint_clip_step();
    void manual_reload();
    void hold_and_release_draw();
    void offhand_strike();
    void trigger_dispatch();
    void burst_continuation();
    // Late step (WeaponBehavior_Zoom.cpp, _Motion.cpp).
    void scope_late_step();
    void weapon_roll();
    // Presentation (WeaponBehavior_Presentation.cpp).
    void look_ray();
    void third_person_mesh();
    void hide_empty_weapon();
    void shading_step();
    void shot_origin_step();
    void ammo_hud();
    void audio_pitch();
    void flash_fading();
    void gun_angles_step();
    void flashlight_step();
    // Shared helpers. (`time` is a field of the record, so the engine's clock is game_time().)
    const eng::Time& game_time() const { return eng::Component::time(); }
    bool player_alive() const;    // the player has at least 1 hit point
    bool sound_switch_on() const; // "soundPref" is 1
    bool shell_by_shell() const { return bulletsToReload != bulletsPerClip; }
    bool rig_reloading() const;     // Ironsights reloading
    bool rig_switching() const;     // PlayerWeapons switching
    bool scope_up() const;          // FPSPlayer zoomed
    bool third_person_view() const; // CameraControl thirdPersonActive
    bool deadzone_aiming() const;   // SmoothMouseLook dzAiming
    bool fire_held() const;         // InputControl fireHold
    double audio_clock() const;
    float game_seconds() const; // game time, seconds
    const char* sprint_clip_name() const;
    float sprint_clip_time();
    void set_rig_reloading(bool on);
    void clear_otherfx_clip();
    void play_other(const std::string& clip); // otherfx, volume 1, once, when sound is on
    // Reload's own refusal conditions, shared with CheckForReload.
    bool reload_refused() const;
    bool shell_step_due() const; // reloadTime has passed since the last inserted shell
    void apply_magazine_refill();
    void set_cam_clips_to_end();
    void cast_pellet();
    // HitObject, then the hit's ShotTarget (nearest on the collider's node or its parents).
    void hit_and_tell(const RaycastHit& hit, eng::Vec3 directionArg, bool isSecondCast);

    bool recordOk_ = true;
    bool created_ = false;
};
