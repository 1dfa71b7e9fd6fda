#include "game/frontend/MenuSettings.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "game/frontend/MenuHooks.h"
#include "game/player/ControlSettings.h"
#include "game/state/constants.h"
#include "game/state/saved_prefs.h"

namespace {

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

} // namespace

void MenuSettings::on_start() {
    eng::Prefs& prefs = saved::game_prefs(engine());
    const ControlSettings cs = ControlSettings::load(prefs);
    auto bind = [this](const eng::Handle<eng::Slider>& h, SliderRange r, float value, auto apply) {
        eng::Slider* s = h.get();
        if (!s) return;
        s->set_range(r.min, r.max);
        s->set_value(value);
        s->add_listener([this, apply](float v) {
            eng::Prefs& p = saved::game_prefs(engine());
            ControlSettings c = ControlSettings::load(p);
            apply(c, v);
            c.save(p);
        });
    };
    bind(lookSensitivitySlider, kSensitivity, cs.lookSensitivity,
         [](ControlSettings& c, float v) { c.lookSensitivity = v; });
    bind(scopeSensitivitySlider, kSensitivity, cs.scopeSensitivity,
         [](ControlSettings& c, float v) { c.scopeSensitivity = v; });
    bind(fireSizeSlider, kFireSize, cs.fireButtonSize, [](ControlSettings& c, float v) { c.fireButtonSize = v; });
    menu::set_voices(prefs.get_int(kVoicePref, 1) == 1);
    refresh_faces();
}

void MenuSettings::refresh_faces() {
    eng::Prefs& prefs = saved::game_prefs(engine());
    const ControlSettings cs = ControlSettings::load(prefs);
    faces(voiceOnButton, voiceOffButton, prefs.get_int(kVoicePref, 1) == 1);
    faces(invertOnButton, invertOffButton, cs.invertY);
    faces(leftHandedOnButton, leftHandedOffButton, cs.leftHanded);
}

void MenuSettings::set_voices(bool on) {
    menu::click();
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

void MenuSettings::VoiceOnPress() { set_voices(false); }
void MenuSettings::VoiceOfPress() { set_voices(true); }
void MenuSettings::InvertOnPress() { set_invert(false); }
void MenuSettings::InvertOfPress() { set_invert(true); }
void MenuSettings::LeftHandedOnPress() { set_left_handed(false); }
void MenuSettings::LeftHandedOfPress() { set_left_handed(true); }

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
        .op("VoiceOnPress", &MenuSettings::VoiceOnPress)
        .op("VoiceOfPress", &MenuSettings::VoiceOfPress)
        .op("InvertOnPress", &MenuSettings::InvertOnPress)
        .op("InvertOfPress", &MenuSettings::InvertOfPress)
        .op("LeftHandedOnPress", &MenuSettings::LeftHandedOnPress)
        .op("LeftHandedOfPress", &MenuSettings::LeftHandedOfPress);
}

void CoinBalanceText::on_update() {
    eng::Text* t = get_component<eng::Text>();
    if (!t) return;
    std::string s = std::to_string(saved::game_prefs(engine()).get_int(Constants::totalCoins));
    if (t->text() != s) t->set_text(std::move(s));
}

void CoinBalanceText::register_type(eng::TypeRegistry& reg) { reg.add<CoinBalanceText>("CoinBalanceText"); }
