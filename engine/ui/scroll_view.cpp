/*
 * Moves a content node behind a viewport by dragging, gliding or a scrollbar. The scroll position
 * is not stored: it is worked out from the two rectangles, and each change is written to the
 * content's anchored_position. Drags and the glide go through move_content, set positions through
 * set_normalized, and both then bring the scrollbars into line. Pointer events gather movement
 * that on_update turns into a velocity, which drives the glide once the finger is up.
 */
#include "engine/ui/scroll_view.h"

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_service.h"

#include <cmath>

namespace eng {

Node* ScrollView::viewport_node() const {
    Node* v = viewport.get();
    return v ? v : node();
}

void ScrollView::on_create() {
    Node* vp = viewport_node();
    if (!vp->get_component<RectMask>()) vp->add_component<RectMask>();
}

// Gives each bar a pointer back to this view, then sets its size and value for the starting
// position.
void ScrollView::on_start() {
    if (Scrollbar* bar = horizontal_scrollbar.get()) bar->owner_ = this;
    if (Scrollbar* bar = vertical_scrollbar.get()) bar->owner_ = this;
    sync_bars();
}

Vec2 ScrollView::range() const {
    const UiService* ui = engine().service<UiService>();
    Node* c = content.get();
    if (!ui || !c) return {0, 0};
    // Content smaller than the viewport gives 0, not a negative distance, which normalized and
    // move_content rely on.
    return glm::max(ui->rect_of(*c).size() - ui->rect_of(*viewport_node()).size(), Vec2{0, 0});
}

float ScrollView::normalized(int axis) const {
    const UiService* ui = engine().service<UiService>();
    Node* c = content.get();
    const Vec2 r = range();
    if (!ui || !c || r[axis] <= 0) return 0;
    // With the viewport's min at 0, the content's min at -150 and a range of 600, the position is
    // 150 / 600 = 0.25.
    const float t = (ui->rect_of(*viewport_node()).min[axis] - ui->rect_of(*c).min[axis]) / r[axis];
    return clamp01(t);
}

float ScrollView::horizontal_normalized_position() const {
    return normalized(0);
}
float ScrollView::vertical_normalized_position() const {
    return normalized(1);
}
void ScrollView::set_horizontal_normalized_position(float t) {
    set_normalized(0, t, false);
}
void ScrollView::set_vertical_normalized_position(float t) {
    set_normalized(1, t, false);
}

void ScrollView::set_normalized(int axis, float t, bool from_bar) {
    const UiService* ui = engine().service<UiService>();
    Node* c = content.get();
    RectTransform* rt = c ? c->get_component<RectTransform>() : nullptr;
    if (!ui || !rt) return;
    const float want = ui->rect_of(*viewport_node()).min[axis] - clamp01(t) * range()[axis];
    // Shifts by the difference between the wanted and the present edge, so the content's anchors
    // and pivot need not be known here. For t = 0.25 and a range of 600 the wanted min is 150
    // below the viewport's.
    rt->anchored_position[axis] += want - ui->rect_of(*c).min[axis];
    if (!from_bar)
        sync_bars();
    else {
        // Only the other bar needs to follow the bar that moved us.
        Scrollbar* other = (axis == 0 ? vertical_scrollbar : horizontal_scrollbar).get();
        if (other) other->set_internal(normalized(axis == 0 ? 1 : 0), false);
    }
}

void ScrollView::move_content(Vec2 delta) {
    const UiService* ui = engine().service<UiService>();
    Node* c = content.get();
    RectTransform* rt = c ? c->get_component<RectTransform>() : nullptr;
    if (!ui || !rt) return;
    const UiRect vr = ui->rect_of(*viewport_node()), cr = ui->rect_of(*c);
    const Vec2 r = range();
    for (int a = 0; a < 2; ++a) {
        if (!(a == 0 ? horizontal : vertical)) continue;
        // Content min stays within [viewport min - range, viewport min]: it always covers the view.
        const float min_now = cr.min[a];
        // The limits are in order because range is at least 0. With the viewport's min at 0, a
        // range of 600 and the content at -590, a delta of -30 stops at -600 and moves it by only
        // 10.
        const float target = std::clamp(min_now + delta[a], vr.min[a] - r[a], vr.min[a]);
        rt->anchored_position[a] += target - min_now;
        if (target != min_now + delta[a]) velocity_[a] = 0; // hit an end
    }
    sync_bars();
}

void ScrollView::sync_bars() {
    const UiService* ui = engine().service<UiService>();
    Node* c = content.get();
    if (!ui || !c) return;
    const Vec2 vs = ui->rect_of(*viewport_node()).size(), cs = ui->rect_of(*c).size();
    Scrollbar* bars[2] = {horizontal_scrollbar.get(), vertical_scrollbar.get()};
    for (int a = 0; a < 2; ++a) {
        if (!bars[a]) continue;
        // A viewport of 400 over content of 1000 gives a bar size of 0.4, and content without
        // extent a full bar.
        bars[a]->size = cs[a] > 0 ? clamp01(vs[a] / cs[a]) : 1.0f;
        bars[a]->set_internal(normalized(a), false);
    }
}

void ScrollView::ui_pointer_down(const UiPointerEvent& e) {
    if (dragging_) return; // a second finger does not take over
    dragging_ = true;
    finger_ = e.id;
    // Touching a gliding list stops it at once.
    velocity_ = {0, 0};
    drag_accum_ = {0, 0};
}

void ScrollView::ui_pointer_drag(const UiPointerEvent& e) {
    if (!dragging_ || e.id != finger_) return;
    const Vec2 d{horizontal ? e.delta.x : 0, vertical ? e.delta.y : 0};
    drag_accum_ += d;
    move_content(d);
}

void ScrollView::ui_pointer_up(const UiPointerEvent& e, bool, bool) {
    if (e.id != finger_) return;
    dragging_ = false;
    if (!inertia) velocity_ = {0, 0};
}

void ScrollView::on_update() {
    const float dt = time().unscaled_delta; // lists scroll in paused menus too
    if (dt <= 0) return;
    // Taken on every frame of the drag, even without movement, so a finger that rests before
    // lifting brings the velocity down by half each frame and the list does not fly off.
    if (dragging_) {
        // Velocity of the finger, smoothed over a few frames, for the glide after release.
        velocity_ = glm::mix(velocity_, drag_accum_ / dt, 0.5f);
        drag_accum_ = {0, 0};
        return;
    }
    // Below one canvas unit per second the glide ends instead of creeping on.
    if (!inertia || glm::length(velocity_) < 1.0f) {
        velocity_ = {0, 0};
        return;
    }
    // The power of dt makes the slowing independent of frame rate: at 0.135, two steps of half a
    // second each keep about 0.367, together 0.135. The lower bound of 0 keeps a negative rate out
    // of the power.
    velocity_ *= std::pow(std::max(deceleration_rate, 0.0f), dt);
    move_content(velocity_ * dt);
}

void ScrollView::register_type(TypeRegistry& reg) {
    reg.add<ScrollView>("ScrollView")
        .field("content", &ScrollView::content)
        .field("viewport", &ScrollView::viewport)
        .field("horizontal", &ScrollView::horizontal)
        .field("vertical", &ScrollView::vertical)
        .field("inertia", &ScrollView::inertia)
        .field("deceleration_rate", &ScrollView::deceleration_rate)
        .field("horizontal_scrollbar", &ScrollView::horizontal_scrollbar)
        .field("vertical_scrollbar", &ScrollView::vertical_scrollbar);
}

} // namespace eng
