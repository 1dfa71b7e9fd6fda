// CameraControl: the main camera's rig component.
//
// `playerObj` and `weaponObj` point at the player root and the weapon holder; every other
// component finds the rig from the main camera this way. Every frame (late) it places the
// camera at the walker's eye height and returns the camera's local kick rotation (weapon
// kick, pain) smoothly to rest. Third person is never entered in this game's controls.
//
// It also drives the rig's two render cameras: the eng::Camera on its own node (the world)
// and the one on `weaponCamera` (drawn over it with the depth cleared, seeing only
// `weaponLayer`, so the weapon never sinks into a wall). `set_field_of_view` gives both their
// fields of view (Ironsights calls it as it eases the scope zoom); at start every mesh under
// the weapon holder is moved to `weaponLayer` (particles stay in the world, where smoke
// belongs). A rig without Camera components (headless tests) just keeps the numbers.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "game/player/HeldWeapon.h"

class FPSRigidBodyWalker;
namespace eng {
class TypeRegistry;
}

class CameraControl : public eng::Component {
public:
    eng::Handle<eng::Node> playerObj;
    eng::Handle<eng::Node> weaponObj;
    eng::Handle<eng::Node> gun; // the current weapon object
    eng::Handle<HeldWeapon> CurrentWeaponBehaviorComponent;
    bool thirdPersonActive = false;
    bool rotating = false;
    float zoomDistance = 0;    // metres the camera sits behind the eye (0 in first person)
    float kickReturnSpeed = 6; // fraction of the kick removed per second (exponential)
    // The camera's field of view in degrees, written by Ironsights every frame.
    float fieldOfView = 60;
    // --- render cameras ---
    eng::Handle<eng::Node> weaponCamera; // the node with the weapon's Camera
    float weaponFieldOfView = 45;        // degrees
    float minWeaponFieldOfView = 20;     // the weapon camera never narrows below this (degrees)
    int weaponLayer = 8;                 // negative: leave the weapon's layers as they are

    // Sets both fields of view (degrees) and hands them to the Camera components at once.
    void set_field_of_view(float main_degrees, float weapon_degrees);

    void on_start() override;
    void on_late_update() override;

    static void register_type(eng::TypeRegistry& reg);
};
