// MenuSettings: the options panel's own switches beyond music and sound.
//
// Music and sound are SoundManager's toggles (their buttons call it directly). This component
// adds the mission voice switch (saved as "voicePref", 1 = on, applied to the mission voice
// player through MenuHooks at start and on every change) and the player's control settings
// (ControlSettings, "ctl_" keys): look and scope sensitivity sliders, fire button size, invert
// look and left-handed switches, the scope's hold or toggle switch, the field-of-view slider
// (50..90 degrees) and the on-screen controls choice (auto / always / never). Each slider shows
// its value as a number beside it, kept up to date while it moves. The language choice steps
// through the eleven language names and saves the one shown under "Language" (the game's
// texts stay English, as the game has always done with the stored name). Each switch shows its
// "on" or "off" face; every change is saved at once.
//
// The panel also runs by itself in a mission's pause dialog: with `closeTarget` set, `Open`
// and `Close` show and hide it (and hide / show `closeTarget`, the dialog it was opened from),
// without going through the screen's own button handler.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

#include <string>

namespace eng {
class Node;
class Slider;
class Text;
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
    // Beyond the first switches, all optional.
    eng::Handle<eng::Node> scopeToggleOnButton, scopeToggleOffButton; // "TOGGLE" / "HOLD" faces
    eng::Handle<eng::Slider> fieldOfViewSlider;
    eng::Handle<eng::Text> lookValueText, scopeValueText, fireSizeValueText, fieldOfViewValueText;
    eng::Handle<eng::Text> touchControlsText; // AUTO / ALWAYS / NEVER
    eng::Handle<eng::Text> languageText;
    eng::Handle<eng::Node> soundOnButton, soundOffButton; // where no SoundManager runs the switch
    eng::Handle<eng::Node> panel;                         // what Open and Close show and hide
    eng::Handle<eng::Node> closeTarget; // the dialog the panel opened over (hidden meanwhile)
    // Over a dialog that shows the 300x250 card at the top left (the pause dialog), the card
    // would lie over the box: a 320x50 banner stands in while the panel is open.
    bool smallBannerWhileOpen = false;

    void on_start() override;

    // Named after the face that was pressed, as the sound toggles are.
    void VoiceOnPress(); // turns the voices off
    void VoiceOfPress(); // turns them on
    void InvertOnPress();
    void InvertOfPress();
    void LeftHandedOnPress();
    void LeftHandedOfPress();
    // The sound switch for a screen without a sound manager (a mission's pause dialog).
    void SoundOnPress();       // turns the sound off
    void SoundOfPress();       // turns it on
    void ScopeToggleOnPress(); // back to holding the scope
    void ScopeToggleOfPress(); // a press raises it, the next lowers it
    void TouchControlsNext();  // auto -> always -> never -> auto
    void LanguageNext();
    void LanguagePrevious();
    void Open();
    void Close();
    // Over the pause dialog, Escape closes the panel back to it (unless the key list is open:
    // that list answers Escape itself).
    void on_update() override;

    // The number a slider shows: whole degrees for the field of view, two decimals otherwise.
    static std::string slider_words(float value, bool whole);

    static void register_type(eng::TypeRegistry& reg);

private:
    void set_voices(bool on);
    void set_invert(bool on);
    void set_left_handed(bool on);
    void set_scope_toggle(bool on);
    void step_language(int step);
    void refresh_faces();
};
