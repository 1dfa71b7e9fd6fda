// CameraControl: the main camera's rig component.
//
// `playerObj` and `weaponObj` point at the player root and the weapon holder; every other
// component finds the rig from the main camera this way. Every frame (late) it places the
// camera at the walker's eye height and returns the camera's local kick rotation (weapon
// kick, pain) smoothly to rest. Third person is never entered in this game's controls.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

class WeaponBehavior;
class FPSRigidBodyWalker;
namespace eng {
class TypeRegistry;
}

class CameraControl : public eng::Component {
public:
    eng::Handle<eng::Node> playerObj;
    eng::Handle<eng::Node> weaponObj;
    eng::Handle<eng::Node> gun; // the current weapon object
    eng::Handle<WeaponBehavior> CurrentWeaponBehaviorComponent;
    bool thirdPersonActive = false;
    bool rotating = false;
    float zoomDistance = 0; // metres the camera sits behind the eye (0 in first person)
    float kickReturnSpeed = 6; // fraction of the kick removed per second (exponential)
    // The camera's field of view in degrees, written by Ironsights every frame (the render
    // binding reads it).
    float fieldOfView = 60;

    void on_late_update() override;

    static void register_type(eng::TypeRegistry& reg);
};
