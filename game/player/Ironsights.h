// Ironsights: the aiming component: weapon placement, bob, and the camera's field of view.
//
// Sits on the player root. Every frame it places the weapon holder in front of the camera
// (hip position, or the aim position while the scope is up), adds the bob from HorizontalBob
// and the offsets others write (climbMove, switchMove), and eases the main camera's field of
// view toward the current weapon's zoomFOV while FPSPlayer zoomed is set (critically damped,
// 0.09 s), toward `defaultFov` otherwise. The weapon camera follows at `weaponCamFovDiff`
// degrees less. `reloading` is the rig-wide flag that a reload is under way.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "game/player/HeldWeapon.h"

class FPSPlayer;
class FPSRigidBodyWalker;
class HorizontalBob;
class CameraControl;
namespace eng {
class TypeRegistry;
}

class Ironsights : public eng::Component {
public:
    eng::Handle<FPSPlayer> FPSPlayerComponent;
    eng::Handle<FPSRigidBodyWalker> FPSWalkerComponent;
    eng::Handle<::HorizontalBob> HorizontalBob; // the bob component
    eng::Handle<CameraControl> CameraControlComponent;
    eng::Handle<eng::Node> mainCamTransform;
    eng::Handle<eng::Node> weaponObj; // the weapon holder
    // The current weapon, pointed at by the switcher.
    eng::Handle<eng::Node> gun;
    eng::Handle<eng::Node> gunObj;
    eng::Handle<HeldWeapon> WeaponBehaviorComponent;

    bool reloading = false;
    float climbMove = 0;  // vertical weapon offset, metres
    float switchMove = 0; // vertical weapon offset while switching, metres
    float side = 0;       // sideways sway input, -1..1
    float raise = 0;      // vertical sway input, -1..1

    float defaultFov = 60;       // degrees; the player's field-of-view setting replaces it
    float weaponCamFovDiff = 15; // the weapon camera draws this many degrees narrower
    float fovSmoothTime = 0.09f; // seconds
    eng::Vec3 hipPosition{0.0f, 0.0f, 0.0f};  // weapon holder, camera local, metres
    eng::Vec3 aimPosition{0.0f, 0.03f, 0.0f}; // while the scope is up
    float positionSmoothTime = 0.08f;         // seconds
    float bobAmount = 0.012f;                 // metres of weapon bob at walking pace
    float swayAmount = 0.02f;                 // metres per unit of side / raise

    // The field of view the main camera has now (degrees), and the weapon camera's.
    float camera_fov() const { return fov_; }
    float weapon_camera_fov() const { return fov_ - weaponCamFovDiff; }

    void on_create() override;
    void on_late_update() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    float fov_ = 60;
    float fov_velocity_ = 0;
    eng::Vec3 pos_velocity_{0};
};
