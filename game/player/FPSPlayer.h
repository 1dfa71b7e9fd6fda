// FPSPlayer: the player rig's root component: health, scope state, hit marker, damage, death.
//
// Reachable through `instance`. Holds the rig's component references (set when it is
// created, before any weapon), the health `hitPoints` (the player is alive while it is >= 1),
// the scope toggle `zoomed` and its edge state, the hit-marker timing and the HUD texts.
// Its per-frame step runs the zoom toggle (tap toggles, a hold longer than `zoomDelay` keeps
// the scope up only while held) and the hit marker.
//
// Damage arrives through ApplyDamage (enemies pass their own node as the attacker, level
// triggers pass 10 and none); the hit that takes the health below 1 sends the "Die" message
// once, and Die reports the lost mission to the gameplay screen (ScreenHooks). Sounds play
// only when "soundPref" is 1; the clip is assigned to its source either way.
#pragma once

#include "engine/audio/audio_service.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "game/player/HeldWeapon.h"

#include <string>

class FPSRigidBodyWalker;
class Ironsights;
class PlayerWeapons;
class InputControl;
class SmoothMouseLook;
class WeaponEffects;
class WeaponPivot;
class CameraControl;
namespace eng {
class Text;
class TypeRegistry;
} // namespace eng

class FPSPlayer : public eng::Component {
public:
    static eng::Handle<FPSPlayer> instance;

    // --- rig references (resolved when created, from this node and the main camera) ---
    eng::Handle<FPSRigidBodyWalker> FPSWalkerComponent;
    eng::Handle<Ironsights> IronsightsComponent;
    eng::Handle<PlayerWeapons> PlayerWeaponsComponent; // set by the switcher when it is created
    eng::Handle<InputControl> InputComponent;
    eng::Handle<SmoothMouseLook> MouseLookComponent;
    eng::Handle<WeaponEffects> WeaponEffectsComponent;
    eng::Handle<WeaponPivot> WeaponPivotComponent;
    eng::Handle<CameraControl> CameraControlComponent;
    eng::Handle<HeldWeapon> WeaponBehaviorComponent; // the current weapon (set by the switcher)
    eng::Handle<eng::Node> weaponObj;                // the weapon holder
    eng::Handle<eng::Node> mainCamTransform;         // the main camera

    // --- health ---
    float hitPoints = 100;
    float maximumHitPoints = 100;
    bool showHpUnderZero = false;
    bool invulnerable = false;
    double timeLastDamaged = 0;
    double gotHitTimer = 0;
    bool blockState = false;
    bool bulletTimeActive = false;
    bool restarting = false;

    // --- scope ---
    bool zoomed = false;
    eng::Handle<eng::Node> zoomImage;
    bool zoomBtnState = false;
    float zoomStart = -2, zoomEnd = 0;
    bool zoomStartState = false, zoomEndState = false;
    float zoomDelay = 0.4f;

    // --- HUD ---
    bool showAmmo = true;
    bool canBackstab = false;
    eng::PrefabRef ammoGuiObj; // spawned by the switcher as its ammoGuiObjInstance
    eng::Handle<eng::Node> hitmarkerGuiTexture;
    double hitTime = -10;
    bool hitMarkerState = false;
    eng::Handle<eng::Text> HealthText, HealthText2, healthGuiText;
    eng::Color healthTextColor{1, 1, 1, 1}; // the health text's own colour above 40

    // --- sounds: clip names from the sound library ---
    std::string painLittle, painBig, painDrown, die, dieDrown, hitMarker;
    std::string enterBulletTimeFx, exitBulletTimeFx;
    eng::SourceId otherfx;   // pain, death, block (2D, made when created)
    eng::SourceId hitmarkfx; // hit marker (2D, made when created)

    // --- pain and fades ---
    eng::PrefabRef painFadeObj, levelLoadFadeObj;
    eng::Color PainColor{0.6f, 0, 0, 0.5f};
    std::string painTexture;
    eng::Color painFadeColor{0, 0, 0, 0};
    float painScreenKickAmt = 0.016f;
    eng::Handle<eng::Node> blockParticles;
    float blockParticlesPos = 0.5f;

    // Damages the player. `attacker` may be null (level triggers, mines).
    void ApplyDamage(float damage, eng::Node* attacker, bool isMeleeAttack);
    void Die();
    void UpdateHitmarker();
    // Starts the hit-marker display for a hit.
    void UpdateHitTime();
    // Health regained by the rig's own healing (pickups); never revives a dead player.
    void HealPlayer(float amount);
    bool alive() const { return hitPoints >= 1; }

    void on_create() override;
    void on_update() override;
    void on_destroy() override;

    static void register_type(eng::TypeRegistry& reg);

    // Blends the camera's kick applied by pain back to rest; CameraControl reads it.
    eng::Vec2 painKick() const { return pain_kick_; }

private:
    void ZoomToggle();
    void update_health_texts();
    void play_on(eng::SourceId source, const std::string& clip);
    void op_apply_damage(float damage) { ApplyDamage(damage, nullptr, false); }
    eng::Vec2 pain_kick_{0}; // degrees (pitch, yaw) the camera is pushed by the last hit
};
