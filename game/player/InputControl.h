// InputControl: where raw input becomes the player's intent.
//
// Sits on the player root next to FPSPlayer, reachable through `instance`. Every frame it
// samples the named buttons and axes of the input service (content/input.json) and the
// virtual axes of the on-screen joystick and touch pad, and publishes plain fields that the
// weapon, the look component and the rig read. On-screen buttons do not go through named
// inputs: they call the setters (Fire, Zoom, Reload, GunChange, Sprint, Crouch, AutoShoot),
// which write the same fields. Content binds a HoldButton's Press/Release to the registered
// operation of the same name with arg_kind Value (1 on press, 0 on release).
//
// What it does not do: turn the view (SmoothMouseLook) or act on the fields (weapon, rig).
// Desktop fire/scope/reload/wheel come in through DesktopControls, which calls the setters.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

class FPSPlayer;
namespace eng {
class TypeRegistry;
}

class InputControl : public eng::Component {
public:
    static eng::Handle<InputControl> instance;

    eng::Handle<FPSPlayer> FPSPlayerComponent;

    bool fireHold = false;
    bool firePress = false; // stays false
    bool reloadPress = false;
    bool zoomHold = false;
    bool zoomPress = false; // stays false
    float mouseWheel = 0;   // > 0 next weapon, < 0 previous, 0 none
    bool sprintHold = false;
    bool crouchHold = false;
    bool autoShoot = false;

    bool leftHold = false, rightHold = false, forwardHold = false, backHold = false;
    float moveXButton = 0, moveYButton = 0;
    float deadzone = 0.15f;
    eng::Vec2 moveInput{0}, lookInput{0};
    float moveX = 0, moveY = 0;
    float lookX = 0, lookY = 0;

    bool fireModePress = false, jumpHold = false, jumpPress = false;
    bool leanLeftHold = false, leanRightHold = false;
    bool useHold = false, usePress = false, usePressUp = false;
    bool grenadeHold = false, meleePress = false, flashlightPress = false;
    bool holsterPress = false, dropPress = false, bulletTimePress = false;
    bool deadzonePress = false, helpPress = false, menuPress = false, pausePress = false;
    bool selectNextPress = false, selectPrevPress = false, selectGrenPress = false;
    bool selectWeap1Press = false, selectWeap2Press = false, selectWeap3Press = false;
    bool selectWeap4Press = false, selectWeap5Press = false, selectWeap6Press = false;
    bool selectWeap7Press = false, selectWeap8Press = false, selectWeap9Press = false;
    bool selectWeap0Press = false;

    bool xboxDpadLeftHold = false, xboxDpadRightHold = false;
    bool xboxDpadUpHold = false, xboxDpadDownHold = false;
    bool xboxDpadLeftPress = false, xboxDpadRightPress = false;
    bool xboxDpadUpPress = false, xboxDpadDownPress = false;
    bool xbdpLstate = false, xbdpRstate = false, xbdpUstate = false, xbdpDstate = false;

    // Stay false in this game's controls.
    bool proneHold = false, toggleCameraHold = false, toggleCameraDown = false;
    bool moveHold = false, movePress = false, throwHold = false;

    // --- setters for on-screen controls ---
    void Fire(bool f) { fireHold = f; }
    void Zoom(bool z) { zoomHold = z; }
    void Reload(bool r) { reloadPress = r; }
    // Hides the zoom slider first, then records the change request.
    void GunChange(float g);
    void Sprint(bool s) { sprintHold = s; }
    void Crouch(bool s) { crouchHold = s; }
    void AutoShoot(bool s) { autoShoot = s; }

    // input x |input| x smoothed delta x 60: fine control near the centre, about one unit per
    // frame at full deflection and 60 frames per second.
    float AccelerateInput(float input) const;

    // Radial dead zone: shorter than `zone` reads zero, the rest is rescaled to 0..1.
    static eng::Vec2 apply_deadzone(eng::Vec2 v, float zone);
    // The weapon index a number-key press asks for this frame: keys "1".."9" ask for indices
    // 1..9 and "0" for index 0 (the switcher checks it against its weapon count); -1: none.
    int number_key_pressed() const;

    void on_create() override;
    void on_update() override;
    void on_destroy() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    // Content bindings pass a float (HoldButton value 1 / 0).
    void op_fire(float v) { Fire(v > 0.5f); }
    void op_zoom(float v) { Zoom(v > 0.5f); }
    void op_reload(float v) { Reload(v > 0.5f); }
    void op_sprint(float v) { Sprint(v > 0.5f); }
    void op_crouch(float v) { Crouch(v > 0.5f); }
    void op_auto_shoot(float v) { AutoShoot(v > 0.5f); }
    void dpad(float value, bool& negHold, bool& posHold, bool& negPress, bool& posPress,
              bool& negState, bool& posState);
};
