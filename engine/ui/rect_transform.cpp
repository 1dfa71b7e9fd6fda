#include "engine/ui/rect_transform.h"

#include "engine/core/engine.h"
#include "engine/ui/ui_service.h"

namespace eng {

void RectTransform::stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

void RectTransform::place(Vec2 anchor, Vec2 position, Vec2 size) {
    anchorMin = anchorMax = pivot = anchor;
    anchoredPosition = position;
    sizeDelta = size;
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

UiRect layout_rect(const UiRect& parent, const RectTransform* rt) {
    if (!rt) return parent;
    const Vec2 ps = parent.size();
    const Vec2 amin = parent.min + rt->anchorMin * ps;
    const Vec2 amax = parent.min + rt->anchorMax * ps;
    const Vec2 size = (amax - amin) + rt->sizeDelta;
    const Vec2 pivot_at = amin + (amax - amin) * rt->pivot + rt->anchoredPosition;
    const Vec2 min = pivot_at - size * rt->pivot;
    return {min, min + size};
}

void RectTransform::register_type(TypeRegistry& reg) {
    reg.add<RectTransform>("RectTransform")
        .field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta);
}

} // namespace eng
