/*
 * Computes a UI node's rectangle from its parent's and its own anchors, pivot and offsets.
 * layout_rect does one parent-to-child step without scale, while rect and screen_rect ask the
 * UiService for the finished result, or a temporary one when the engine has none.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/engine.h"
#include "engine/ui/ui_service.h"

namespace eng {

void RectTransform::stretch() {
    anchor_min = {0, 0};
    anchor_max = {1, 1};
    anchored_position = {0, 0};
    size_delta = {0, 0};
}

void RectTransform::place(Vec2 anchor, Vec2 position, Vec2 size) {
    anchor_min = anchor_max = pivot = anchor;
    anchored_position = position;
    size_delta = size;
}

UiRect RectTransform::rect() const {
    if (const UiService* ui = engine().service<UiService>()) return ui->rect_of(*node());
    UiService fallback; // no UI installed: measure against the default 1280x720 window
    return fallback.rect_of(*node());
}

UiRect RectTransform::screen_rect() const {
    if (const UiService* ui = engine().service<UiService>())
        return ui->to_window(ui->rect_of(*node()), ui->scale_of(*node()));
    UiService fallback;
    return fallback.to_window(fallback.rect_of(*node()), fallback.scale_of(*node()));
}

// With a parent from (0, 0) to (1280, 720), anchors and pivot at (1, 1), position (-20, -20) and
// size_delta (160, 60), the anchor box is the single point (1280, 720), the pivot lands on (1260,
// 700) and the rectangle runs from (1100, 640) to (1260, 700).
UiRect layout_rect(const UiRect& parent, const RectTransform* rt) {
    if (!rt) return parent;
    const Vec2 ps = parent.size();
    const Vec2 amin = parent.min + rt->anchor_min * ps;
    const Vec2 amax = parent.min + rt->anchor_max * ps;
    const Vec2 size = (amax - amin) + rt->size_delta;
    const Vec2 pivot_at = amin + (amax - amin) * rt->pivot + rt->anchored_position;
    const Vec2 min = pivot_at - size * rt->pivot;
    return {min, min + size};
}

void RectTransform::register_type(TypeRegistry& reg) {
    reg.add<RectTransform>("RectTransform")
        .field("anchor_min", &RectTransform::anchor_min)
        .field("anchor_max", &RectTransform::anchor_max)
        .field("pivot", &RectTransform::pivot)
        .field("anchored_position", &RectTransform::anchored_position)
        .field("size_delta", &RectTransform::size_delta);
}

} // namespace eng
