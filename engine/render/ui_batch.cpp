/*
 * Turns quads and text into one shared vertex and index list, cut into batches by texture and
 * clip. Each frame starts with begin(), which empties the lists and the clip stack but keeps the
 * fonts. text() lays out glyphs and passes each to quad(), which drops what cannot be seen, has
 * use() pick or open the batch, then appends its vertices and indices and updates that batch's
 * count.
 */
#include "engine/render/ui_batch.h"

#include "engine/render/font.h"

#include <algorithm>
#include <cmath>

namespace eng {

Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

void UiBatch::begin(int width, int height) {
    width_ = width;
    height_ = height;
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    clips_.clear();
}

void UiBatch::set_fonts(const Font* regular, TextureId regular_tex, const Font* bold,
                        TextureId bold_tex) {
    fonts_[0] = regular;
    fonts_[1] = bold;
    font_tex_[0] = regular_tex;
    font_tex_[1] = bold_tex;
}

void UiBatch::push_clip(const Rect& r) {
    // Entries are stored already intersected, so the top alone is the clip in force and a pop
    // brings back the outer one.
    clips_.push_back(clips_.empty() ? r : intersect(clips_.back(), r));
}

void UiBatch::pop_clip() {
    if (!clips_.empty()) clips_.pop_back();
}

void UiBatch::use(TextureId tex) {
    std::optional<Rect> clip;
    if (!clips_.empty()) clip = clips_.back();
    if (batches_.empty() || !(batches_.back().texture == tex) || batches_.back().clip != clip) {
        if (!batches_.empty() && batches_.back().index_count == 0) batches_.pop_back();
        // The batch starts at the current end of the indices. Its count is filled in by quad(), as
        // the index total less this start, and so grows with each quad that joins it.
        batches_.push_back({tex, clip, uint32_t(indices_.size()), 0});
    }
}

uint32_t UiBatch::vertex(Vec2 p, Vec2 uv, Vec4 color, Vec4 shape, float radius) {
    vertices_.push_back({p, uv, color, shape, radius});
    // The index counts from the start of the whole frame's vertices, not from the batch.
    return uint32_t(vertices_.size() - 1);
}

void UiBatch::quad(const QuadDesc& q) {
    // These early returns come before use(), so an invisible quad cannot break a batch.
    if (q.rect.w <= 0 || q.rect.h <= 0 || q.color.a <= 0) return;
    if (!clips_.empty() && (clips_.back().w <= 0 || clips_.back().h <= 0)) return;
    const float amount = std::clamp(q.fill_amount, 0.0f, 1.0f);
    if (q.fill != FillMode::None && amount <= 0) return;
    use(q.texture);

    const Vec4 col(q.color.r, q.color.g, q.color.b, q.color.a);
    const Vec2 half(q.rect.w / 2, q.rect.h / 2);
    // A radius beyond half the shorter side is cut to it: 30 on a 200 x 48 quad becomes 24.
    const float radius = std::min({q.corner_radius, half.x, half.y});
    const Vec2 pivot(q.rect.x + q.rect.w * q.pivot.x, q.rect.y + q.rect.h * q.pivot.y);
    const float a = glm::radians(q.rotation_degrees), ca = std::cos(a), sa = std::sin(a);
    // Maps a point given as a fraction of the rect (0..1 both ways) to pixels and uv.
    const auto emit = [&](Vec2 f) {
        const Vec2 local(q.rect.x + f.x * q.rect.w - pivot.x, q.rect.y + f.y * q.rect.h - pivot.y);
        const Vec2 p = pivot + Vec2(local.x * ca - local.y * sa, local.x * sa + local.y * ca);
        const Vec2 uv(q.uv.x + (q.uv.z - q.uv.x) * f.x, q.uv.y + (q.uv.w - q.uv.y) * f.y);
        // Taken before rotation and against the full rect, so a partial fill keeps the rounded
        // corners where the whole quad has them.
        const Vec4 shape((f.x - 0.5f) * q.rect.w, (f.y - 0.5f) * q.rect.h, half.x, half.y);
        return vertex(p, uv, col, shape, radius);
    };

    if (q.fill == FillMode::Radial && amount < 1) {
        // A fan from the centre over the swept angle, cut at the rect's edge.
        const int steps = std::max(2, int(std::ceil(amount * 48)));
        const uint32_t c = emit({0.5f, 0.5f});
        uint32_t prev = 0;
        for (int i = 0; i <= steps; ++i) {
            const float ang =
                (q.fill_reverse ? -1.0f : 1.0f) * amount * 6.2831853f * float(i) / float(steps);
            Vec2 d(std::sin(ang), -std::cos(ang)); // clockwise from 12 o'clock on screen
            // Stretches the direction until its larger component is 0.5, which lands it on the
            // rect's edge: 45 degrees gives (0.5, -0.5), the top-right corner.
            const float scale = 0.5f / std::max(std::abs(d.x), std::abs(d.y));
            const uint32_t v = emit(Vec2(0.5f) + d * scale);
            if (i > 0) indices_.insert(indices_.end(), {c, prev, v});
            prev = v;
        }
        batches_.back().index_count = uint32_t(indices_.size()) - batches_.back().first_index;
        return;
    }
    // The fill crops in fractions of the rect, and emit() crops the uv alike, so an image is cut
    // off and not squeezed. Y runs down, so a vertical fill of 0.25 from the bottom spans y 0.75
    // to 1.
    float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
    if (q.fill == FillMode::Horizontal) {
        if (q.fill_reverse)
            x0 = 1 - amount;
        else
            x1 = amount;
    }
    if (q.fill == FillMode::Vertical) {
        if (q.fill_reverse)
            y1 = amount;
        else
            y0 = 1 - amount;
    }
    const uint32_t i0 = emit({x0, y0}), i1 = emit({x1, y0}), i2 = emit({x1, y1}),
                   i3 = emit({x0, y1});
    indices_.insert(indices_.end(), {i0, i1, i2, i0, i2, i3});
    batches_.back().index_count = uint32_t(indices_.size()) - batches_.back().first_index;
}

float UiBatch::text(const TextDesc& t) {
    const int which = t.bold ? 1 : 0;
    const Font* font = fonts_[which] ? fonts_[which] : fonts_[1 - which];
    if (!font || t.text.empty() || t.size <= 0) return 0;
    // Follows the same fallback as the font, since glyph uvs only fit their own atlas.
    const TextureId tex = fonts_[which] ? font_tex_[which] : font_tex_[1 - which];
    const float scale = t.size / font->bake_size();
    // Lines are aligned one by one.
    float y = t.position.y, widest = 0;
    size_t start = 0;
    // The <= lets a line after a final newline count as an empty one; the loop ends because start
    // then passes the size.
    while (start <= t.text.size()) {
        size_t end = t.text.find('\n', start);
        if (end == std::string_view::npos) end = t.text.size();
        const std::string_view line = t.text.substr(start, end - start);
        const float w = font->measure(line, t.size);
        widest = std::max(widest, w);
        float x = t.position.x;
        if (t.align == TextAlign::Center) x -= w / 2;
        if (t.align == TextAlign::Right) x -= w;
        char32_t prev = 0;
        // There is no step here: next_code_point has to move i past the bytes it read.
        for (size_t i = 0; i < line.size();) {
            const char32_t c = next_code_point(line, i);
            if (prev) x += font->kerning(prev, c, t.size);
            prev = c;
            const Glyph& g = font->glyph(c);
            // A glyph without area draws nothing but still advances the pen.
            if (g.size.x > 0 && g.size.y > 0) {
                QuadDesc q;
                q.rect = {x + g.offset.x * scale, y + g.offset.y * scale, g.size.x * scale,
                          g.size.y * scale};
                q.color = t.color;
                q.texture = tex;
                q.uv = g.uv;
                quad(q);
            }
            x += g.advance * scale;
        }
        y += font->line_height(t.size);
        start = end + 1;
    }
    return widest;
}

} // namespace eng
