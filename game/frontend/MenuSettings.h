// MenuSettings: the options panel's own switches beyond music and sound.
//
// Music and sound are SoundManager's toggles (their buttons call it directly). This component
// adds the mission voice switch (saved as "voicePref", 1 = on, applied to the mission voice
// player through MenuHooks at start and on every change) and the player's control settings
// (ControlSettings, "ctl_" keys): look and scope sensitivity sliders, fire button size, invert
// look and left-handed switches. Each switch shows its "on" or "off" face; every change is
// saved at once.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace eng {
class Node;
class Slider;
class TypeRegistry;
} // namespace eng

class MenuSettings : public eng::Component {
public:
    static constexpr const char* kVoicePref = "voicePref";

    eng::Handle<eng::Node> voiceOnButton, voiceOffButton;
    eng::Handle<eng::Node> invertOnButton, invertOffButton;
    eng::Handle<eng::Node> leftHandedOnButton, leftHandedOffButton;
    eng::Handle<eng::Slider> lookSensitivitySlider;
    eng::Handle<eng::Slider> scopeSensitivitySlider;
    eng::Handle<eng::Slider> fireSizeSlider;

    void on_start() override;

    // Named after the face that was pressed, as the sound toggles are.
    void VoiceOnPress();  // turns the voices off
    void VoiceOfPress();  // turns them on
    void InvertOnPress();
    void InvertOfPress();
    void LeftHandedOnPress();
    void LeftHandedOfPress();

    static void register_type(eng::TypeRegistry& reg);

private:
    void set_voices(bool on);
    void set_invert(bool on);
    void set_left_handed(bool on);
    void refresh_faces();
};

// CoinBalanceText: shows the saved coin balance in the Text on its node, every frame.
class CoinBalanceText : public eng::Component {
public:
    void on_update() override;
    static void register_type(eng::TypeRegistry& reg);
};
