/*
 * Turns touches on two kinds of control into axis values. Pointer events come in first: each
 * control locks onto the first finger that lands and ignores events with other ids until that one
 * lifts. The handlers only store a result, and ui_publish_axes later hands it to the UiService.
 * The joystick keeps a position that holds while the finger rests, whereas the pad gathers
 * movement that is used up by each publish.
 */
#include "engine/ui/onscreen_controls.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_service.h"

#include <algorithm>

namespace eng {

// --- Joystick ---

void Joystick::ui_pointer_down(const UiPointerEvent& e) {
    if (held_) return; // another finger already steers it
    held_ = true;
    finger_ = e.id;
    follow(e.position);
}

void Joystick::ui_pointer_drag(const UiPointerEvent& e) {
    if (held_ && e.id == finger_) follow(e.position);
}

// Where the finger lifts and whether the touch was cancelled make no difference, so the stick
// cannot stay deflected after its finger is gone.
void Joystick::ui_pointer_up(const UiPointerEvent& e, bool, bool) {
    if (held_ && e.id == finger_) release();
}

void Joystick::follow(Vec2 position) {
    const UiService* ui = engine().service<UiService>();
    if (!ui) return;
    const UiRect r = ui->rect_of(*node());
    const float range = handle_range > 0 ? handle_range : 0.5f * std::min(r.width(), r.height());
    // Guards the divisions by range below when the rectangle has no area.
    if (range <= 0) return;
    Vec2 offset = position - r.center();
    const float len = glm::length(offset);
    if (len > range) offset *= range / len;
    Vec2 v = offset / range;
    const float m = glm::length(v);
    // The cap of 0.99 keeps 1 - dz above zero for the rescaling.
    const float dz = std::clamp(dead_zone, 0.0f, 0.99f);
    // With a range of 100, a dead zone of 0.2 and the finger 60 units to the right, m is 0.6 and
    // the length becomes (0.6 - 0.2) / 0.8 = 0.5, direction unchanged.
    if (m <= dz)
        v = {0, 0};
    else if (dz > 0)
        v *= ((m - dz) / (1 - dz)) / m;
    value_ = v;
    // The handle takes the limited offset, not the value, so it moves inside the dead zone too.
    if (Node* h = handle.get())
        if (auto* rt = h->get_component<RectTransform>()) rt->anchored_position = offset;
}

void Joystick::release() {
    held_ = false;
    value_ = {0, 0};
    if (Node* h = handle.get())
        if (auto* rt = h->get_component<RectTransform>()) rt->anchored_position = {0, 0};
}

void Joystick::ui_publish_axes(UiService& ui) {
    ui.add_axis(horizontal_axis, value_.x);
    ui.add_axis(vertical_axis, value_.y);
}

void Joystick::on_deactivate() {
    release();
}

void Joystick::register_type(TypeRegistry& reg) {
    reg.add<Joystick>("Joystick")
        .field("handle", &Joystick::handle)
        .field("handle_range", &Joystick::handle_range)
        .field("dead_zone", &Joystick::dead_zone)
        .field("horizontal_axis", &Joystick::horizontal_axis)
        .field("vertical_axis", &Joystick::vertical_axis);
}

// --- TouchPad ---

void TouchPad::ui_pointer_down(const UiPointerEvent& e) {
    if (held_) return; // a second finger never moves the view
    held_ = true;
    finger_ = e.id;
    frame_delta_ = {0, 0}; // the landing frame reads 0
}

void TouchPad::ui_pointer_drag(const UiPointerEvent& e) {
    // Summed, because several drags may come before one publish: moves of 3 and 5 count as 8.
    if (held_ && e.id == finger_) frame_delta_ += e.delta;
}

void TouchPad::ui_pointer_up(const UiPointerEvent& e, bool, bool) {
    if (!held_ || e.id != finger_) return;
    held_ = false;
    frame_delta_ = {0, 0}; // the lifting frame reads 0: no jump from a last, odd position
}

void TouchPad::ui_publish_axes(UiService& ui) {
    published_ = frame_delta_ * sensitivity;
    // Cleared once published, so a resting finger gives 0 next time.
    frame_delta_ = {0, 0};
    ui.add_axis(horizontal_axis, published_.x);
    ui.add_axis(vertical_axis, published_.y);
}

void TouchPad::on_deactivate() {
    held_ = false;
    frame_delta_ = published_ = {0, 0};
}

void TouchPad::register_type(TypeRegistry& reg) {
    reg.add<TouchPad>("TouchPad")
        .field("sensitivity", &TouchPad::sensitivity)
        .field("horizontal_axis", &TouchPad::horizontal_axis)
        .field("vertical_axis", &TouchPad::vertical_axis);
}

} // namespace eng
