/*
 * At start the component decides once whether the hint is due, shows or hides the panel, and
 * records it as seen. While the panel is active, each update compares real time since showing with
 * two limits, then polls keys, three mouse buttons and touches for a dismissal.
 */
#include "game/mission/FirstMissionHint.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/input/input_service.h"
#include "engine/prefs/prefs.h"
#include "game/state/constants.h"
#include "game/state/saved_prefs.h"

bool FirstMissionHint::due(const eng::Prefs& prefs) {
    return Constants::modeSelected == mode::Mountain && Constants::levelSelected == 0 &&
           prefs.get_int(kSeenKey, 0) != 1;
}

bool FirstMissionHint::showing() const {
    const eng::Node* p = panel.get();
    return p && p->active_self();
}

void FirstMissionHint::on_start() {
    eng::Node* p = panel.get();
    if (!p) return;
    eng::Prefs& prefs = saved::game_prefs(engine());
    const bool show = due(prefs);
    // Set both ways, so a panel left active in the scene is hidden when the hint is not due.
    p->set_active(show);
    if (!show) return;
    shown_at_ = time().unscaled_time;
    prefs.set_int(kSeenKey, 1);
}

void FirstMissionHint::Dismiss() {
    if (eng::Node* p = panel.get()) p->set_active(false);
}

void FirstMissionHint::on_update() {
    if (!showing()) return;
    const double shown_for = time().unscaled_time - shown_at_;
    // The timeout is tested before the grace period and needs no input service. With 0.4 s of
    // grace, a press at 0.3 s is ignored and one at 0.5 s dismisses.
    if (shown_for >= showSeconds) return Dismiss();
    if (shown_for < graceSeconds) return;
    const eng::InputService* in = engine().service<eng::InputService>();
    if (!in) return;
    bool pressed = in->any_key_down();
    for (int b = 0; b < 3 && !pressed; ++b)
        pressed = in->mouse_down(b);
    for (const eng::Touch& t : in->touches())
        if (t.phase == eng::TouchPhase::Began) pressed = true;
    if (pressed) Dismiss();
}

void FirstMissionHint::register_type(eng::TypeRegistry& reg) {
    reg.add<FirstMissionHint>("FirstMissionHint")
        .field("panel", &FirstMissionHint::panel)
        .field("showSeconds", &FirstMissionHint::showSeconds)
        .field("graceSeconds", &FirstMissionHint::graceSeconds)
        .op("Dismiss", &FirstMissionHint::Dismiss);
}
