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

    float lookSensitivity = 1;  // 0.1 .. 5
    float scopeSensitivity = 1; // 0.1 .. 5
    bool invertY = false;
    bool leftHanded = false;
    float fireButtonSize = 1;   // 0.6 .. 1.8

    static ControlSettings load(const eng::Prefs& prefs);
    void save(eng::Prefs& prefs) const;
};
