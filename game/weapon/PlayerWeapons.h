// PlayerWeapons: the weapon switcher on the weapon holder.
//
// Keeps the weapon objects in selection order (`weaponOrder`; index = weaponNumber) and
// makes exactly one of them current through the timed sequence SelectWeapon, the only way the
// current weapon changes. When created it resolves the rig, spawns the ammunition HUD,
// numbers the weapons, selects the first weapon and then the mission's weapon from the saved
// choice (Constants gunSelected; in "Mountain" always index 1, the scoped rifle, dressed with
// skin gunSelected). A switch to a weapon that is not owned (`haveWeapon`, index 0 excepted)
// is refused, so the content marks every weapon a player can choose as owned and the saved
// choice is the weapon in hand.
//
// Per frame: next / previous / number-key changes (bounds-checked) once the scene is older
// than 2 s and the player is not switching (0.87 s window), shooting or carrying something;
// the see-through view in level 0 follows the scope. A switch closes the scope; within the
// first second it is silent, within the first two it runs to its end at once.
#pragma once

#include "engine/audio/audio_service.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/sequence.h"

#include <string>
#include <vector>

class FPSPlayer;
class FPSRigidBodyWalker;
class InputControl;
class Ironsights;
class CameraControl;
class WeaponBehavior;
namespace eng {
class TypeRegistry;
}

class PlayerWeapons : public eng::Component {
public:
    // --- content ---
    std::vector<eng::Handle<eng::Node>> weaponOrder;
    std::vector<eng::Handle<eng::Node>> grenadeOrder;
    int firstWeapon = 0;
    int backupWeapon = 0;
    eng::Color shadeColor{0.6f, 0.6f, 0.6f, 1};
    eng::Handle<eng::Node> sunLightObj;
    eng::Color waterMuzzleFlashColor{0.3f, 0.5f, 0.6f, 1};
    std::string changesnd; // the switch sound, a clip name of the sound library

    // --- run-time, read by the weapon ---
    int currentWeapon = 0;
    int grenadeWeapon = 0;
    int currentGrenade = 0;
    int prevWepToGrenIndex = 0;
    int totalWeapons = 0;
    int maxWeapons = 10;
    bool switching = false;
    bool sprintSwitching = false;
    bool offhandThrowActive = false, pullGrenadeState = false;
    bool grenadeThrownState = false, displayingGrenade = false;
    double switchTime = -10;       // game time of the last switch start
    double sprintSwitchTime = -10; // game time the sprint clip last changed direction
    double grenDisplayTime = -10;
    bool audioPaused = false;
    eng::Handle<eng::Node> ammoGuiObjInstance;

    // --- resolved when created ---
    eng::Handle<eng::Node> myTransform, mainCamTransform;
    eng::Handle<InputControl> InputComponent;
    eng::Handle<FPSRigidBodyWalker> FPSWalkerComponent;
    eng::Handle<FPSPlayer> FPSPlayerComponent;
    eng::Handle<Ironsights> IronsightsComponent;
    eng::Handle<CameraControl> CameraControlComponent;
    eng::Handle<WeaponBehavior> CurrentWeaponBehaviorComponent;
    eng::Handle<WeaponBehavior> GrenadeWeaponBehaviorComponent;
    std::vector<eng::Handle<WeaponBehavior>> weaponBehaviors;
    std::vector<eng::SourceId> aSources; // the holder's sources (at least three)
    eng::SourceId aSource;               // 2D source on the player root for changesnd

    // Switches the current weapon (a timed sequence named "SelectWeapon").
    eng::Sequence SelectWeapon(int index, bool isOffhandThrow = false,
                               bool endOffhandThrow = false);
    void start_select(int index, bool isOffhandThrow = false, bool endOffhandThrow = false);
    // Ends a weapon-change press: InputControl GunChange(0).
    void stopGunChange();

    // The weapon component of weaponOrder[index], or null (out of range, no weapon there).
    WeaponBehavior* weapon_at(int index) const;
    int weapon_count() const { return static_cast<int>(weaponOrder.size()); }

    void on_create() override;
    void on_start() override;
    void on_update() override;
    void on_destroy() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    int next_owned(int from, int step) const;
    void sprint_clip_to_end(WeaponBehavior& w);
};
