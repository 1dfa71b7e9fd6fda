// ControlSettings: the player's own control preferences, beyond what the game's rules fix.
//
// Saved in the prefs store under keys of their own ("ctl_" prefix, never one of the game's
// keys). Every default reproduces the standard behaviour, so a player who never opens the
// settings plays exactly the stock controls.
//
//   ctl_look_sens   float 1   multiplies look input while the scope is down
//   ctl_scope_sens  float 1   multiplies look input while the scope is up (separate, so aim
//                             can be made steadier under the scope only)
//   ctl_invert_y    int   0   1 flips the vertical look
//   ctl_left_handed int   0   1 mirrors the touch layout (stick right, fire left)
//   ctl_fire_size   float 1   scale of the fire button (0.6 .. 1.8)
//   ctl_scope_toggle int  0   1: a press of the scope control raises it and the next lowers it
//                             (0: the scope is up while the control is held)
//   ctl_fov         float 60  the unscoped field of view in degrees (50 .. 90)
//   ctl_touch       int   0   on-screen controls: 0 shown after touch input and hidden after
//                             mouse or keyboard input, 1 always shown, 2 never shown
//
// Values outside their range (a hand-edited store) are clamped when read.
#pragma once

namespace eng {
class Prefs;
}

struct ControlSettings {
    static constexpr const char* kLookSens = "ctl_look_sens";
    static constexpr const char* kScopeSens = "ctl_scope_sens";
    static constexpr const char* kInvertY = "ctl_invert_y";
    static constexpr const char* kLeftHanded = "ctl_left_handed";
    static constexpr const char* kFireSize = "ctl_fire_size";
    static constexpr const char* kScopeToggle = "ctl_scope_toggle";
    static constexpr const char* kFieldOfView = "ctl_fov";
    static constexpr const char* kTouchControls = "ctl_touch";

    enum class TouchControls { Auto = 0, Always = 1, Never = 2 };

    float lookSensitivity = 1;  // 0.1 .. 5
    float scopeSensitivity = 1; // 0.1 .. 5
    bool invertY = false;
    bool leftHanded = false;
    float fireButtonSize = 1; // 0.6 .. 1.8
    bool scopeToggle = false;
    float fieldOfView = 60; // degrees, 50 .. 90
    TouchControls touchControls = TouchControls::Auto;

    static ControlSettings load(const eng::Prefs& prefs);
    void save(eng::Prefs& prefs) const;
};
