// SmoothMouseLook: turns look input into the view's yaw and pitch.
//
// Sits on the main camera (or the object carrying it), reachable through `instance`. On the
// phone the touch pad's virtual "Mouse X" / "Mouse Y" axes scaled by XSensitivity /
// YSensitivity turn the view; the gameplay screen switches those between a normal (0.04) and
// a finer scope value (0.02). It also carries the recoil climb that shots add (recoilX/Y),
// keeps the pitch inside minimumY..maximumY and publishes the view angles the weapon and the
// rig read (inputY, horizontalDelta, xQuaternion, yQuaternion).
//
// Beyond the phone controls: the desktop mouse turns the view too (device "Mouse X"/"Mouse Y"
// times `mouseDegreesPerUnit`, only while the mouse is not held as a finger on the screen's
// controls), and the player's control settings (ControlSettings: look and scope sensitivity,
// invert Y) scale every look input. The pitch is clamped before it is written, so the view
// never tips past straight up or down, even for one frame.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

class InputControl;
namespace eng {
class TypeRegistry;
}

class SmoothMouseLook : public eng::Component {
public:
    static eng::Handle<SmoothMouseLook> instance;

    eng::Handle<InputControl> InputComponent;
    eng::Handle<eng::Node> playerObj;
    eng::Handle<eng::Node> myTransform;
    float sensitivity = 4;
    float sensitivityAmt = 4;
    float XSensitivity = 2, YSensitivity = 2;
    float minimumX = -360, maximumX = 360;
    float minimumY = -85, maximumY = 85;
    float rotationX = 0, rotationY = 0;
    float recoilX = 0, recoilY = 0;
    float inputY = 0;
    float horizontalDelta = 0;
    eng::Quat xQuaternion{1, 0, 0, 0}, yQuaternion{1, 0, 0, 0};
    eng::Quat originalRotation{1, 0, 0, 0};
    bool dzAiming = false;
    bool thirdPerson = false;
    // Kept for content; this component does not use them.
    float smoothSpeed = 0.35f;
    bool clampVerticalRotation = true;
    float MinimumX = -90, MaximumX = 90, MinimumY = -90, MaximumY = 90;
    bool smooth = false;
    float smoothTime = 5;
    bool lockCursor = true, m_cursorIsLocked = true;
    eng::Quat m_CharacterTargetRot{1, 0, 0, 0}, m_CameraTargetRot{1, 0, 0, 0};
    bool invertVerticalLook = false, tpIdleCamRotate = false;
    float playerMovedTime = 0;

    // Desktop mouse: degrees per unit of the device "Mouse X"/"Mouse Y" axes at the normal
    // touch sensitivity (0.04); the scope's finer value scales it the same way.
    float mouseDegreesPerUnit = 2;

    // angle = remainder of angle / 360 (sign of the dividend), then clamped to min..max.
    static float ClampAngle(float angle, float min, float max);

    void on_create() override;
    void on_update() override;
    void on_destroy() override;

    static void register_type(eng::TypeRegistry& reg);
};
