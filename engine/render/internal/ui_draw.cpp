/*
 * Replays a UI draw list into the renderer's UI batch, one command at a time and in list order.
 * Each command first settles the clip rectangle, then becomes either a text or a quad. Texture ids
 * are looked up by name through the caller's Resources, which outlives the call and so spares
 * later lists the lookup.
 */
#include "engine/render/internal/ui_draw.h"

#include <cmath>

namespace eng::ui_draw {

namespace {

Rect to_rect(const UiRect& r) {
    return {r.min.x, r.min.y, r.width(), r.height()};
}

FillMode to_fill(UiFillMode m) {
    switch (m) {
    case UiFillMode::None:
        return FillMode::None;
    case UiFillMode::Horizontal:
        return FillMode::Horizontal;
    case UiFillMode::Vertical:
        return FillMode::Vertical;
    case UiFillMode::Radial360:
        return FillMode::Radial;
    }
    // Reached only by a value outside the enumerators; it draws as unfilled mode None.
    return FillMode::None;
}

} // namespace

void draw_list(Renderer& r, Resources& res, const UiDrawList& list) {
    UiBatch& ui = r.ui();
    const Rect screen{0, 0, float(ui.width()), float(ui.height())};
    Rect current = screen;
    bool clipped = false;
    for (const UiDrawCmd& c : list.commands()) {
        const Rect clip = to_rect(c.clip);
        // Clip rectangles come per command; the batch keeps one active at a time.
        const bool whole = clip.x <= 0 && clip.y <= 0 && clip.x + clip.w >= screen.w &&
                           clip.y + clip.h >= screen.h;
        // Touches the batch only when the clip changes. Commands clipped A, A, whole screen, A
        // give push, nothing, pop, push, and the pop after the loop. Popping before pushing keeps
        // at most one rectangle of this list on the stack, so clips replace each other and do not
        // nest.
        if (whole ? clipped : (!clipped || !(clip == current))) {
            if (clipped) ui.pop_clip();
            clipped = !whole;
            current = clip;
            if (clipped) ui.push_clip(clip);
        }
        if (c.kind == UiDrawKind::Text) {
            ui.text({.text = c.text,
                     .position = c.baseline,
                     .size = c.font_px,
                     .color = c.color,
                     .align = TextAlign::Left,
                     .bold = c.bold});
            continue;
        }
        QuadDesc q;
        q.rect = to_rect(c.rect);
        q.color = c.color;
        q.uv = c.uv;
        q.corner_radius = c.kind == UiDrawKind::RoundedRect ? c.corner_radius : 0;
        q.rotation_degrees = c.rotation_degrees;
        q.pivot = c.pivot;
        q.fill = to_fill(c.fill);
        q.fill_amount = c.fill_amount;
        q.fill_reverse = c.fill_reverse;
        if (c.kind == UiDrawKind::Image && !c.texture.empty()) {
            auto it = res.textures.find(c.texture);
            if (it == res.textures.end())
                it = res.textures.emplace(c.texture, r.texture(c.texture)).first;
            q.texture = it->second;
            if (c.preserve_aspect) {
                // Fit the texture's aspect inside the rect, centred.
                const Vec2 size = r.texture_size(q.texture);
                // Guards the divisions below. A 64x64 texture in a 200x100 rect gets s =
                // min(3.125, 1.5625), so it is drawn 100x100, moved 50 to the right.
                if (size.x > 0 && size.y > 0) {
                    const float s = std::min(q.rect.w / size.x, q.rect.h / size.y);
                    const float w = size.x * s, h = size.y * s;
                    q.rect = {q.rect.x + (q.rect.w - w) / 2, q.rect.y + (q.rect.h - h) / 2, w, h};
                }
            }
        }
        ui.quad(q);
    }
    if (clipped) ui.pop_clip();
}

} // namespace eng::ui_draw
