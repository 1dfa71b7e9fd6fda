/*
 * Each update classifies the input that just arrived, remembers which kind came last, combines
 * that with the saved setting and pushes the outcome to the controls' canvas groups when it
 * changes. The classification itself keeps no state. Other code reads the result through the free
 * function at the end.
 */
#include "game/player/TouchControlsSwitch.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/input/input_config.h"
#include "engine/input/input_service.h"
#include "engine/ui/canvas.h"
#include "game/player/ControlSettings.h"
#include "game/state/saved_prefs.h"

#include <cmath>

eng::Handle<TouchControlsSwitch> TouchControlsSwitch::instance;

namespace {
constexpr long long kMouseFinger = -1; // InputService's mouse acting as a finger
constexpr float kStickMoved = 0.5f;    // a gamepad axis past this counts as gamepad input
} // namespace

// Touches are tested first, so a finger landing in the same frame as mouse motion votes 1. A
// finger that merely rests on the screen is past Began and votes nothing.
int TouchControlsSwitch::input_vote(const eng::InputService& in) {
    for (const eng::Touch& t : in.touches())
        if (t.id != kMouseFinger && t.phase == eng::TouchPhase::Began) return 1;
    const eng::Vec2 d = in.mouse_delta();
    if (d.x != 0 || d.y != 0 || in.wheel_delta() != 0 || in.any_key_down()) return -1;
    for (int b = 0; b < 3; ++b)
        if (in.mouse_down(b)) return -1;
    for (const std::string& b : eng::gamepad_button_names())
        if (in.gamepad_held(b)) return -1;
    // Either direction counts, but the threshold itself does not: -0.6 votes -1, while 0.5 falls
    // through to 0.
    for (const std::string& a : eng::gamepad_axis_names())
        if (std::fabs(in.gamepad_value(a)) > kStickMoved) return -1;
    return 0;
}

void TouchControlsSwitch::on_create() {
    instance = this; // the controls are set up by the first update, before anything is drawn
}

void TouchControlsSwitch::on_destroy() {
    if (instance.get() == this) instance.reset();
}

void TouchControlsSwitch::on_update() {
    if (const eng::InputService* in = engine().service<eng::InputService>()) {
        const int vote = input_vote(*in);
        // The vote is stored under Always and Never too, so switching to Auto continues from the
        // last input used.
        if (vote != 0) touched_ = vote > 0;
    }
    using Mode = ControlSettings::TouchControls;
    const Mode mode = ControlSettings::load(saved::game_prefs(engine())).touchControls;
    apply(mode == Mode::Always || (mode == Mode::Auto && touched_));
}

void TouchControlsSwitch::apply(bool shown) {
    // shown_ starts false, so without applied_ a first request to hide would look already done and
    // leave the controls visible.
    if (applied_ && shown == shown_) return;
    applied_ = true;
    shown_ = shown;
    for (const eng::Handle<eng::Node>& h : controls) {
        eng::Node* n = h.get();
        if (!n) continue;
        auto* group = n->get_component<eng::CanvasGroup>();
        if (!group) group = n->add_component<eng::CanvasGroup>();
        group->alpha = shown ? 1.0f : 0.0f;
        group->interactable = shown;
        group->blocks_raycasts = shown;
    }
}

bool touch_controls_shown(const eng::Engine& engine) {
    const TouchControlsSwitch* s = TouchControlsSwitch::instance.get();
    // The instance is shared by the whole process, so a switch that belongs to another engine must
    // not answer for this one.
    return s && &s->engine() == &engine && s->shown() && s->node()->active_in_hierarchy();
}

void TouchControlsSwitch::register_type(eng::TypeRegistry& reg) {
    reg.add<TouchControlsSwitch>("TouchControlsSwitch")
        .field("controls", &TouchControlsSwitch::controls);
}
