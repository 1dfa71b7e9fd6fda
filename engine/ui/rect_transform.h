// RectTransform: where a UI node sits inside its parent's rectangle.
//
// Layout space is canvas units (the canvas's reference pixels), origin at the canvas's
// bottom-left corner, +Y up. A node's rectangle follows from its parent's:
//   anchor box  = parent.min + anchor_min * parent.size  ..  parent.min + anchor_max * parent.size
//   size        = anchor box size + size_delta
//   pivot point = anchor box min + anchor box size * pivot + anchored_position
//   rect        = the box of `size` placed so that `pivot` (0..1 inside it) is at the pivot point
// then scaled by the node's local scale (x, y) about the pivot; the scale carries to children.
// Equal anchors give a fixed-size element pinned to a point of the parent; anchors 0 and 1
// stretch it with the parent (size_delta then shrinks or grows it). A UI node without a
// RectTransform fills its parent's rectangle.
//
// What it does not do: automatic layout groups (content places its children itself).
//
//   auto* rt = node->add_component<RectTransform>();
//   rt->set_anchors({1, 1}, {1, 1}); rt->pivot = {1, 1};          // top-right corner
//   rt->anchored_position = {-20, -20}; rt->size_delta = {160, 60};
//   UiRect r = rt->rect();         // canvas units;  rt->screen_rect(): window pixels
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/draw_list.h"

namespace eng {

class TypeRegistry;

class RectTransform : public Component {
public:
    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchored_position{0, 0}; // canvas units from the anchor point to the pivot
    Vec2 size_delta{100, 100};    // canvas units added to the anchor box's size

    void set_anchors(Vec2 min, Vec2 max) { anchor_min = min, anchor_max = max; }
    // Fills the parent: anchors 0..1, no offsets.
    void stretch();
    // Fixed size at a point of the parent, pivot and anchors both at `anchor`.
    void place(Vec2 anchor, Vec2 position, Vec2 size);

    // The current rectangle in canvas units (computed from the parents now), and in window
    // pixels (origin top-left, +Y down). A node outside any canvas measures against a
    // 1280x720 canvas at scale 1.
    UiRect rect() const;
    UiRect screen_rect() const;

    static void register_type(TypeRegistry& reg);
};

// One layout step: the rectangle of a child with RectTransform `rt` (null: fills the parent)
// inside a parent rectangle, both in the parent's unscaled frame.
UiRect layout_rect(const UiRect& parent, const RectTransform* rt);

} // namespace eng
