/*
 * Turns finger positions into a value, and a value into anchors, for two draggable controls.
 * Touches and setter calls in both end in set_internal, which clamps and stores the value, moves
 * the visuals and then, if the stored value differs, raises ValueChanged before calling the C++
 * listeners. The pointer handlers share the inherited fingers_ count, and drags are ignored while
 * it is zero. Positions are measured against the rectangle the UI service reports, so without a
 * service a touch changes the count but not the value.
 */
#include "engine/ui/slider.h"

#include "engine/core/engine.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_call.h"
#include "engine/ui/ui_service.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

RectTransform* rect_of_ref(const Handle<Node>& h) {
    Node* n = h.get();
    return n ? n->get_component<RectTransform>() : nullptr;
}

// Where `p` lies along `r` on one axis, 0..1 (0 for an empty rectangle).
float along(const UiRect& r, Vec2 p, int axis) {
    const float len = r.max[axis] - r.min[axis];
    return len > 0 ? clamp01((p[axis] - r.min[axis]) / len) : 0.0f;
}

} // namespace

// --- Slider ---

float Slider::clamp_value(float v) const {
    // std::clamp needs ordered bounds, so a reversed range such as 10..0 is sorted first.
    const float lo = std::min(min_, max_), hi = std::max(min_, max_);
    v = std::clamp(v, lo, hi);
    return whole_ ? std::round(v) : v;
}

void Slider::set_internal(float v, bool notify) {
    v = clamp_value(v);
    const bool changed = v != value_;
    value_ = v;
    // Runs even for an unchanged value, because a new range moves it: 5 sits at 0.5 in 0..10 but
    // at 0.25 in 0..20.
    update_visuals();
    if (!changed || !notify) return;
    // A bound operation may destroy this slider, so the handle is tested before any member is read
    // again.
    Handle<Slider> self(this);
    raise_ui_event(*node(), UiEvent::ValueChanged, value_);
    if (!self) return;
    // The copy keeps the loop valid when a listener adds another; the new one first hears the next
    // change.
    const auto listeners = listeners_;
    for (const auto& fn : listeners)
        fn(value_);
}

void Slider::set_value(float v) {
    set_internal(v, true);
}
void Slider::set_min_value(float v) {
    min_ = v;
    set_internal(value_, true);
}
void Slider::set_max_value(float v) {
    max_ = v;
    set_internal(value_, true);
}
void Slider::set_range(float lo, float hi) {
    // Both ends are stored before the single clamp. Moving 0..10 to 20..30 with value 5 raises one
    // event with 20; set_min_value followed by set_max_value would raise 10 and then 20.
    min_ = lo;
    max_ = hi;
    set_internal(value_, true);
}
void Slider::set_whole_numbers(bool on) {
    whole_ = on;
    set_internal(value_, true);
}

float Slider::normalized_value() const {
    // An empty range reads as 0 instead of dividing by zero. Reversed ends work because the signs
    // cancel: min 10, max 0, value 2.5 gives 0.75.
    return max_ == min_ ? 0.0f : clamp01((value_ - min_) / (max_ - min_));
}

void Slider::set_normalized_value(float t) {
    set_value(min_ + (max_ - min_) * clamp01(t));
}

void Slider::on_create() {
    // The registered fields point straight at the members and bypass the setters, so the value is
    // clamped here, without an event.
    set_internal(value_, false);
}

void Slider::follow_pointer(Vec2 p) {
    const UiService* service = ui();
    if (!service) return;
    const UiRect r = service->rect_of(*node());
    const bool vertical =
        direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    float t = along(r, p, vertical ? 1 : 0);
    // along() measures from the left or bottom edge, so directions that start at the far edge flip
    // it: 0.2 becomes 0.8.
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom)
        t = 1 - t;
    set_normalized_value(t);
}

void Slider::ui_pointer_down(const UiPointerEvent& e) {
    if (!is_interactable()) return;
    ++fingers_;
    follow_pointer(e.position);
}

void Slider::ui_pointer_drag(const UiPointerEvent& e) {
    if (fingers_ > 0 && is_interactable()) follow_pointer(e.position);
}

void Slider::ui_pointer_up(const UiPointerEvent&, bool, bool) {
    // A release also arrives for a press that was refused, hence the floor at zero.
    fingers_ = std::max(0, fingers_ - 1);
}

void Slider::update_visuals() {
    const float t = normalized_value();
    const bool vertical =
        direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const bool reverse =
        direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const int a = vertical ? 1 : 0;
    if (RectTransform* fill = rect_of_ref(fill_rect)) {
        // Resetting both axes first clears what another direction left behind. At t 0.3 the fill
        // spans 0..0.3, or 0.7..1 when reversed.
        fill->anchor_min = {0, 0};
        fill->anchor_max = {1, 1};
        if (reverse)
            fill->anchor_min[a] = 1 - t;
        else
            fill->anchor_max[a] = t;
    }
    if (RectTransform* handle = rect_of_ref(handle_rect)) {
        handle->anchor_min = {0, 0};
        handle->anchor_max = {1, 1};
        handle->anchor_min[a] = handle->anchor_max[a] = reverse ? 1 - t : t;
    }
}

void Slider::register_type(TypeRegistry& reg) {
    register_selectable<Slider>(reg, "Slider")
        .field("direction", &Slider::direction,
               {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"})
        .field("min_value", &Slider::min_)
        .field("max_value", &Slider::max_)
        .field("value", &Slider::value_)
        .field("whole_numbers", &Slider::whole_)
        .field("fill_rect", &Slider::fill_rect)
        .field("handle_rect", &Slider::handle_rect);
}

// --- Scrollbar ---

void Scrollbar::set_value(float v) {
    set_internal(v, true);
}

void Scrollbar::set_internal(float v, bool notify_owner) {
    v = clamp01(v);
    const bool changed = v != value_;
    value_ = v;
    update_visuals();
    if (!changed) return;
    Handle<Scrollbar> self(this);
    raise_ui_event(*node(), UiEvent::ValueChanged, value_);
    if (!self) return;
    const auto listeners = listeners_;
    for (const auto& fn : listeners)
        fn(value_);
    // The owner hears last, and not when notify_owner is false, which lets a ScrollView set the
    // value without getting it back.
    if (ScrollView* sv = owner_.get(); sv && notify_owner)
        sv->set_normalized(direction == ScrollbarDirection::LeftToRight ? 0 : 1, value_, true);
}

void Scrollbar::on_create() {
    value_ = clamp01(value_);
    update_visuals();
}

void Scrollbar::update_visuals() {
    RectTransform* handle = rect_of_ref(handle_rect);
    if (!handle) return;
    const int a = direction == ScrollbarDirection::LeftToRight ? 0 : 1;
    const float s = clamp01(size);
    handle->anchor_min = {0, 0};
    handle->anchor_max = {1, 1};
    // The value spreads over the track the handle leaves free: value 0.5 with size 0.2 starts at
    // 0.4 and ends at 0.6.
    handle->anchor_min[a] = value_ * (1 - s);
    handle->anchor_max[a] = value_ * (1 - s) + s;
}

void Scrollbar::ui_pointer_down(const UiPointerEvent& e) {
    if (!is_interactable()) return;
    ++fingers_;
    const UiService* service = ui();
    if (!service) return;
    const int a = direction == ScrollbarDirection::LeftToRight ? 0 : 1;
    const UiRect r = service->rect_of(*node());
    const float t = along(r, e.position, a), s = clamp01(size);
    // Same formula as in update_visuals. With the handle at 0.4..0.6, a touch at 0.45 grips it at
    // 0.05 / 0.2 = 0.25.
    const float start = value_ * (1 - s);
    // Holding the handle keeps the grip; touching the track brings the handle's middle there.
    grab_ = (t >= start && t <= start + s && s > 0) ? (t - start) / s : 0.5f;
    ui_pointer_drag(e);
}

void Scrollbar::ui_pointer_drag(const UiPointerEvent& e) {
    const UiService* service = ui();
    if (fingers_ == 0 || !service || !is_interactable()) return;
    const int a = direction == ScrollbarDirection::LeftToRight ? 0 : 1;
    const float t = along(service->rect_of(*node()), e.position, a), s = clamp01(size);
    // Solves the handle formula for the value: t 0.65, grip 0.25 and size 0.2 give 0.6 / 0.8 =
    // 0.75. A handle that fills the track cannot move, and the test avoids dividing by zero.
    if (s < 1) set_value((t - grab_ * s) / (1 - s));
}

void Scrollbar::ui_pointer_up(const UiPointerEvent&, bool, bool) {
    fingers_ = std::max(0, fingers_ - 1);
}

void Scrollbar::register_type(TypeRegistry& reg) {
    register_selectable<Scrollbar>(reg, "Scrollbar")
        .field("direction", &Scrollbar::direction, {"LeftToRight", "BottomToTop"})
        .field("value", &Scrollbar::value_)
        .field("size", &Scrollbar::size)
        .field("handle_rect", &Scrollbar::handle_rect);
}

} // namespace eng
