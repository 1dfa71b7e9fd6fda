/*
 * Runs the options panel: saved preferences fill the sliders, the paired on/off faces and the
 * texts, and a change is written back at once. Starting up seeds the sliders, attaches their
 * listeners and applies the voice setting. A switch press changes one value in the preferences and
 * then calls refresh_faces(), which redraws from the store; no setting is kept in a member. Open
 * and Close swap the panel with the dialog behind it, and the update step lets Escape close it.
 */
#include "game/frontend/MenuSettings.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/input/input_service.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "game/frontend/KeyBindingsPanel.h"
#include "game/frontend/MenuHooks.h"
#include "game/localization/LocalizationGeneric.h"
#include "game/player/ControlSettings.h"
#include "game/state/constants.h"
#include "game/state/saved_prefs.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// Shows one face of a pair and hides the other. Either handle may be empty, and the other is still
// set.
void faces(const eng::Handle<eng::Node>& on_face, const eng::Handle<eng::Node>& off_face, bool on) {
    if (eng::Node* n = on_face.get()) n->set_active(on);
    if (eng::Node* n = off_face.get()) n->set_active(!on);
}

// Ranges as ControlSettings clamps them.
struct SliderRange {
    float min, max;
};
constexpr SliderRange kSensitivity{0.1f, 5.0f};
constexpr SliderRange kFireSize{0.6f, 1.8f};
constexpr SliderRange kFieldOfView{50, 90};

void show_words(const eng::Handle<eng::Text>& h, const std::string& words) {
    if (eng::Text* t = h.get()) t->set_text(words);
}

const char* touch_words(ControlSettings::TouchControls m) {
    switch (m) {
    case ControlSettings::TouchControls::Auto:
        return "AUTO";
    case ControlSettings::TouchControls::Always:
        return "ALWAYS";
    case ControlSettings::TouchControls::Never:
        return "NEVER";
    }
    return "AUTO";
}

} // namespace

// With whole set, 72.4 gives "72"; otherwise 1.256 gives "1.26".
std::string MenuSettings::slider_words(float value, bool whole) {
    char buf[32];
    if (whole)
        std::snprintf(buf, sizeof buf, "%.0f", value);
    else
        std::snprintf(buf, sizeof buf, "%.2f", value);
    return buf;
}

void MenuSettings::on_start() {
    eng::Prefs& prefs = saved::game_prefs(engine());
    const ControlSettings cs = ControlSettings::load(prefs);
    // Ties one slider to one field of ControlSettings; apply is the setter for that field. The
    // range goes in before the value, and the listener is attached last, so filling in the saved
    // value cannot trigger a save.
    auto bind = [this](const eng::Handle<eng::Slider>& h, SliderRange r, float value,
                       const eng::Handle<eng::Text>& number, bool whole, auto apply) {
        eng::Slider* s = h.get();
        if (!s) return;
        s->set_range(r.min, r.max);
        if (whole) s->set_whole_numbers(true);
        s->set_value(value);
        // Reads the value back from the slider, so the number matches what it holds after its
        // range and whole-number setting, not the raw saved value.
        show_words(number, slider_words(s->value(), whole));
        s->add_listener([this, apply, number, whole](float v) {
            eng::Prefs& p = saved::game_prefs(engine());
            // Loads afresh on every move: saving the copy read at start would undo switches
            // changed since then.
            ControlSettings c = ControlSettings::load(p);
            apply(c, v);
            c.save(p);
            show_words(number, slider_words(v, whole));
        });
    };
    bind(lookSensitivitySlider, kSensitivity, cs.lookSensitivity, lookValueText, false,
         [](ControlSettings& c, float v) { c.lookSensitivity = v; });
    bind(scopeSensitivitySlider, kSensitivity, cs.scopeSensitivity, scopeValueText, false,
         [](ControlSettings& c, float v) { c.scopeSensitivity = v; });
    bind(fireSizeSlider, kFireSize, cs.fireButtonSize, fireSizeValueText, false,
         [](ControlSettings& c, float v) { c.fireButtonSize = v; });
    bind(fieldOfViewSlider, kFieldOfView, cs.fieldOfView, fieldOfViewValueText, true,
         [](ControlSettings& c, float v) { c.fieldOfView = v; });
    saved::create_language_if_missing(prefs);
    // A missing key counts as 1, voices on. This calls the MenuHooks function and not the member
    // of the same name, which would also click and save.
    menu::set_voices(prefs.get_int(kVoicePref, 1) == 1);
    refresh_faces();
}

// Redraws from the saved values, so a setter has to save before calling it or the old face stays.
void MenuSettings::refresh_faces() {
    eng::Prefs& prefs = saved::game_prefs(engine());
    const ControlSettings cs = ControlSettings::load(prefs);
    faces(voiceOnButton, voiceOffButton, prefs.get_int(kVoicePref, 1) == 1);
    faces(invertOnButton, invertOffButton, cs.invertY);
    faces(leftHandedOnButton, leftHandedOffButton, cs.leftHanded);
    faces(scopeToggleOnButton, scopeToggleOffButton, cs.scopeToggle);
    if (soundOnButton && soundOffButton)
        faces(soundOnButton, soundOffButton, saved::sound_on(prefs));
    show_words(touchControlsText, touch_words(cs.touchControls));
    // A stored name that is none of the eleven (a damaged store) shows as the first.
    const std::string lang = prefs.get_string(saved::Language, "English");
    const bool known = std::find(std::begin(kLanguageNames), std::end(kLanguageNames), lang) !=
                       std::end(kLanguageNames);
    show_words(languageText, known ? lang : kLanguageNames[0]);
}

// The pattern the ControlSettings switches share: load the whole set, change one field, save it,
// redraw. The other fields go back as they were read.
void MenuSettings::set_scope_toggle(bool on) {
    menu::click();
    eng::Prefs& p = saved::game_prefs(engine());
    ControlSettings c = ControlSettings::load(p);
    c.scopeToggle = on;
    c.save(p);
    refresh_faces();
}

void MenuSettings::TouchControlsNext() {
    menu::click();
    eng::Prefs& p = saved::game_prefs(engine());
    ControlSettings c = ControlSettings::load(p);
    // Steps from 0 to 1 to 2 and back to 0, as (2 + 1) % 3 is 0. This relies on the enumerators
    // being numbered 0 to 2; another choice needs a new divisor here and a new case in
    // touch_words().
    c.touchControls =
        static_cast<ControlSettings::TouchControls>((static_cast<int>(c.touchControls) + 1) % 3);
    c.save(p);
    refresh_faces();
}

void MenuSettings::step_language(int step) {
    menu::click();
    eng::Prefs& p = saved::game_prefs(engine());
    const int n = static_cast<int>(std::size(kLanguageNames));
    const std::string now = p.get_string(saved::Language, "English");
    // A stored name that is not in the list stays at 0, in step with refresh_faces(), which shows
    // the first name for it.
    int at = 0;
    for (int k = 0; k < n; ++k)
        if (now == kLanguageNames[k]) at = k;
    // C++ % keeps the sign of the left side, so n is added before the second %. Going back from
    // the first of eleven: -1 % 11 is -1, plus 11 is 10, the last name.
    p.set_string(saved::Language, kLanguageNames[((at + step) % n + n) % n]);
    refresh_faces();
}

void MenuSettings::SoundOnPress() {
    saved::game_prefs(engine()).set_int(Constants::soundPref, 0);
    refresh_faces();
}

// The preference is saved before the click is asked for, so a click that depends on it already
// finds sound on.
void MenuSettings::SoundOfPress() {
    saved::game_prefs(engine()).set_int(Constants::soundPref, 1);
    menu::click();
    refresh_faces();
}

void MenuSettings::LanguageNext() {
    step_language(+1);
}
void MenuSettings::LanguagePrevious() {
    step_language(-1);
}
// The on face is visible while the setting is true, so pressing it passes false; its Of partner
// passes true. The voice, invert and left-handed pairs work the same way.
void MenuSettings::ScopeToggleOnPress() {
    set_scope_toggle(false);
}
void MenuSettings::ScopeToggleOfPress() {
    set_scope_toggle(true);
}

void MenuSettings::Open() {
    menu::click();
    // Redraws before the panel appears, since the preferences may have changed while it was
    // hidden.
    refresh_faces();
    if (eng::Node* n = panel.get()) n->set_active(true);
    if (eng::Node* n = closeTarget.get()) n->set_active(false);
    if (smallBannerWhileOpen) {
        // The card is taken down before the small banner is asked for; Close() brings the card
        // back in the same order.
        menu::hide_banners();
        menu::banner_top_left(eng::BannerSize::Standard);
    }
}

void MenuSettings::on_update() {
    eng::Node* p = panel.get();
    // Without closeTarget there is no dialog to go back to, and Escape is left alone. A hidden
    // panel ends the method here too.
    if (!closeTarget || !p || !p->active_self()) return;
    const eng::InputService* in = engine().service<eng::InputService>();
    if (!in || !in->key_down("escape")) return;
    // One open key list is enough to return: otherwise a single press would close both the list
    // and this panel.
    for (const KeyBindingsPanel* keys : p->get_components_in_children<KeyBindingsPanel>(true))
        if (const eng::Node* k = keys->panel.get(); k && k->active_in_hierarchy()) return;
    Close();
}

void MenuSettings::Close() {
    menu::click();
    if (eng::Node* n = panel.get()) n->set_active(false);
    if (eng::Node* n = closeTarget.get()) n->set_active(true);
    if (smallBannerWhileOpen) {
        menu::hide_banners();
        menu::banner_top_left(eng::BannerSize::MediumRectangle);
    }
}

void MenuSettings::set_voices(bool on) {
    menu::click();
    // Stored as 1 or 0, the form on_start() reads back. Saving alone would not reach the voice
    // player, so menu::set_voices() is told as well.
    saved::game_prefs(engine()).set_int(kVoicePref, on ? 1 : 0);
    menu::set_voices(on);
    refresh_faces();
}

void MenuSettings::set_invert(bool on) {
    menu::click();
    eng::Prefs& p = saved::game_prefs(engine());
    ControlSettings c = ControlSettings::load(p);
    c.invertY = on;
    c.save(p);
    refresh_faces();
}

void MenuSettings::set_left_handed(bool on) {
    menu::click();
    eng::Prefs& p = saved::game_prefs(engine());
    ControlSettings c = ControlSettings::load(p);
    c.leftHanded = on;
    c.save(p);
    refresh_faces();
}

void MenuSettings::VoiceOnPress() {
    set_voices(false);
}
void MenuSettings::VoiceOfPress() {
    set_voices(true);
}
void MenuSettings::InvertOnPress() {
    set_invert(false);
}
void MenuSettings::InvertOfPress() {
    set_invert(true);
}
void MenuSettings::LeftHandedOnPress() {
    set_left_handed(false);
}
void MenuSettings::LeftHandedOfPress() {
    set_left_handed(true);
}

void MenuSettings::register_type(eng::TypeRegistry& reg) {
    reg.add<MenuSettings>("MenuSettings")
        .field("voiceOnButton", &MenuSettings::voiceOnButton)
        .field("voiceOffButton", &MenuSettings::voiceOffButton)
        .field("invertOnButton", &MenuSettings::invertOnButton)
        .field("invertOffButton", &MenuSettings::invertOffButton)
        .field("leftHandedOnButton", &MenuSettings::leftHandedOnButton)
        .field("leftHandedOffButton", &MenuSettings::leftHandedOffButton)
        .field("lookSensitivitySlider", &MenuSettings::lookSensitivitySlider)
        .field("scopeSensitivitySlider", &MenuSettings::scopeSensitivitySlider)
        .field("fireSizeSlider", &MenuSettings::fireSizeSlider)
        .separator("Beyond the first switches")
        .field("scopeToggleOnButton", &MenuSettings::scopeToggleOnButton)
        .field("scopeToggleOffButton", &MenuSettings::scopeToggleOffButton)
        .field("fieldOfViewSlider", &MenuSettings::fieldOfViewSlider)
        .field("lookValueText", &MenuSettings::lookValueText)
        .field("scopeValueText", &MenuSettings::scopeValueText)
        .field("fireSizeValueText", &MenuSettings::fireSizeValueText)
        .field("fieldOfViewValueText", &MenuSettings::fieldOfViewValueText)
        .field("touchControlsText", &MenuSettings::touchControlsText)
        .field("languageText", &MenuSettings::languageText)
        .field("soundOnButton", &MenuSettings::soundOnButton)
        .field("soundOffButton", &MenuSettings::soundOffButton)
        .field("panel", &MenuSettings::panel)
        .field("closeTarget", &MenuSettings::closeTarget)
        .field("smallBannerWhileOpen", &MenuSettings::smallBannerWhileOpen)
        .op("SoundOnPress", &MenuSettings::SoundOnPress)
        .op("SoundOfPress", &MenuSettings::SoundOfPress)
        .op("ScopeToggleOnPress", &MenuSettings::ScopeToggleOnPress)
        .op("ScopeToggleOfPress", &MenuSettings::ScopeToggleOfPress)
        .op("TouchControlsNext", &MenuSettings::TouchControlsNext)
        .op("LanguageNext", &MenuSettings::LanguageNext)
        .op("LanguagePrevious", &MenuSettings::LanguagePrevious)
        .op("Open", &MenuSettings::Open)
        .op("Close", &MenuSettings::Close)
        .op("VoiceOnPress", &MenuSettings::VoiceOnPress)
        .op("VoiceOfPress", &MenuSettings::VoiceOfPress)
        .op("InvertOnPress", &MenuSettings::InvertOnPress)
        .op("InvertOfPress", &MenuSettings::InvertOfPress)
        .op("LeftHandedOnPress", &MenuSettings::LeftHandedOnPress)
        .op("LeftHandedOfPress", &MenuSettings::LeftHandedOfPress);
}
