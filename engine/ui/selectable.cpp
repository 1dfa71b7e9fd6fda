/*
 * Holds the state shared by pressable controls and the two buttons built on it. Pointer events
 * change the finger count, from which state_for derives the state and apply_tint the colour of the
 * target graphic. Button acts when a finger lifts inside it, HoldButton on both press and release.
 * Both raise the UI event on the node first and then call the listeners added in code.
 */
#include "engine/ui/selectable.h"

#include "engine/core/engine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_call.h"
#include "engine/ui/ui_service.h"

namespace eng {

UiService* Selectable::ui() const {
    return engine().service<UiService>();
}

bool Selectable::is_interactable() const {
    if (!interactable) return false;
    const UiService* service = ui();
    return !service || service->groups_interactable(*node());
}

Selectable::State Selectable::state() const {
    const UiService* service = ui();
    return state_for(!service || service->groups_interactable(*node()),
                     service && service->hovered() == node());
}

// The order of the tests is the priority: a disabled control shows as disabled even with a finger
// on it, and a press wins over hovering.
Selectable::State Selectable::state_for(bool groups_interactable, bool hovered) const {
    if (!interactable || !groups_interactable) return State::Disabled;
    if (fingers_ > 0) return State::Pressed;
    return hovered ? State::Highlighted : State::Normal;
}

UiGraphic* Selectable::tinted_graphic() const {
    // A target that was set but no longer exists gives no graphic at all; the own node's graphic
    // is used only when no target was set.
    if (target_graphic.id()) {
        Node* n = target_graphic.get();
        return n ? n->get_component<UiGraphic>() : nullptr;
    }
    return node()->get_component<UiGraphic>();
}

void Selectable::apply_tint() const {
    const UiService* service = ui();
    apply_tint(!service || service->groups_interactable(*node()),
               service && service->hovered() == node());
}

// Takes both answers from the caller, for one that already knows them and need not ask the service
// again for each control.
void Selectable::apply_tint(bool groups_interactable, bool hovered) const {
    UiGraphic* g = tinted_graphic();
    if (!g) return;
    switch (state_for(groups_interactable, hovered)) {
    case State::Normal:
        g->set_tint(normal_color);
        break;
    case State::Highlighted:
        g->set_tint(highlighted_color);
        break;
    case State::Pressed:
        g->set_tint(pressed_color);
        break;
    case State::Disabled:
        g->set_tint(disabled_color);
        break;
    }
}

void Selectable::on_deactivate() {
    fingers_ = 0;
}

// --- Button ---

bool Button::click() {
    if (!is_active_and_enabled() || !is_interactable()) return false;
    if (UiService* service = ui()) service->set_last_pressed(node());
    // The event may destroy this button, so the handle is tested before any member is touched
    // again. The click still counts as done.
    Handle<Button> self(this);
    raise_ui_event(*node(), UiEvent::Click);
    if (!self) return true;
    const auto listeners = listeners_; // a listener may add listeners
    for (const auto& fn : listeners)
        fn();
    return true;
}

void Button::ui_pointer_down(const UiPointerEvent&) {
    ++fingers_;
}

void Button::ui_pointer_up(const UiPointerEvent&, bool inside, bool cancelled) {
    // The count may already be 0 here, since on_deactivate clears it while a finger is still down.
    if (fingers_ > 0) --fingers_;
    if (inside && !cancelled) click();
}

void Button::register_type(TypeRegistry& reg) {
    register_selectable<Button>(reg, "Button").op("click", &Button::click);
}

// --- HoldButton ---

void HoldButton::set_down(bool down) {
    // Only real changes get through, so listeners see presses and releases strictly in turn.
    if (down == down_) return;
    // Stored before the event goes out, so a handler that calls back in finds the new state.
    down_ = down;
    if (down)
        if (UiService* service = ui()) service->set_last_pressed(node());
    Handle<HoldButton> self(this);
    raise_ui_event(*node(), down ? UiEvent::Press : UiEvent::Release, down ? 1.0f : 0.0f);
    if (!self) return;
    const auto listeners = listeners_;
    for (const auto& fn : listeners)
        fn(down);
}

void HoldButton::ui_pointer_down(const UiPointerEvent& e) {
    if (down_ || !is_interactable()) return; // a second finger on a held button changes nothing
    ++fingers_;
    finger_ = e.id;
    set_down(true);
}

void HoldButton::ui_pointer_up(const UiPointerEvent& e, bool, bool) {
    // Being interactable is not asked here: a button disabled while held must still send its
    // release. A finger that lifts after on_deactivate finds down_ false and sends no second one.
    if (!down_ || e.id != finger_) return;
    fingers_ = 0;
    set_down(false);
}

void HoldButton::on_deactivate() {
    Selectable::on_deactivate();
    set_down(false); // never leave a "held" setter stuck on
}

void HoldButton::register_type(TypeRegistry& reg) {
    register_selectable<HoldButton>(reg, "HoldButton");
}

} // namespace eng
