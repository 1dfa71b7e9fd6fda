// ScrollView: a content rectangle larger than its viewport, moved by dragging.
//
// The content node (usually a child of the viewport) is moved by changing its anchored
// position; it never leaves the range where it covers the viewport (no elastic overshoot).
// With `inertia` it keeps gliding after the finger lifts, slowing by `deceleration_rate` per
// second. The viewport clips its children (a RectMask is added to it when missing).
// The normalized positions run 0..1: horizontally 0 shows the content's left edge, 1 its right
// edge; vertically 0 the bottom, 1 the top. A horizontal Scrollbar, when set, follows the
// position, and moving it moves the content.
//
//   scroll->set_horizontal_normalized_position(0.13f);  // or the scrollbar's set_value
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/ui_pointer.h"

namespace eng {

class Scrollbar;
class TypeRegistry;

class ScrollView : public Component, public UiPointerHandler {
public:
    Handle<Node> content;
    Handle<Node> viewport; // null: the own node
    bool horizontal = true;
    bool vertical = false;
    bool inertia = true;
    float deceleration_rate = 0.135f; // velocity kept after one second
    Handle<Scrollbar> horizontal_scrollbar;
    Handle<Scrollbar> vertical_scrollbar;

    float horizontal_normalized_position() const;
    void set_horizontal_normalized_position(float t);
    float vertical_normalized_position() const;
    void set_vertical_normalized_position(float t);
    Vec2 velocity() const { return velocity_; }

    void on_create() override;
    void on_start() override;
    void on_update() override;
    void ui_pointer_down(const UiPointerEvent& e) override;
    void ui_pointer_drag(const UiPointerEvent& e) override;
    void ui_pointer_up(const UiPointerEvent& e, bool inside, bool cancelled) override;
    static void register_type(TypeRegistry& reg);

private:
    friend class Scrollbar;
    Node* viewport_node() const;
    // Scrollable distance (content size - viewport size, at least 0) per axis, canvas units.
    Vec2 range() const;
    float normalized(int axis) const;
    void set_normalized(int axis, float t, bool from_bar);
    void move_content(Vec2 delta);
    void sync_bars();
    bool dragging_ = false;
    long long finger_ = 0;
    Vec2 velocity_{0};
    Vec2 drag_accum_{0};
};

} // namespace eng
