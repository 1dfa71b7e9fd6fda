/*
 * Builds the glyph atlas and measures text against it. A font comes either from the UI's metrics,
 * baked to a coverage image and expanded to white RGBA, or from a single hollow box when the
 * metrics are missing or the bake gives no glyphs. Both paths fill the same fields, so glyph
 * lookup and measuring work on either. Sizes are stored at the bake size and scaled when asked
 * for.
 */
#include "engine/render/font.h"

#include "engine/core/log.h"
#include "engine/ui/font_metrics.h"

#include <algorithm>

namespace eng {

char32_t next_code_point(std::string_view s, size_t& i) {
    return decode_utf8(s, i);
}

namespace {

// A hollow box, used for every glyph of the fallback font and for code points the real font
// does not have.
Glyph make_box(Bitmap& atlas, int ox, int oy, float px) {
    // At 48 px the box is 24 by 33 texels with a rim of 3, shifted by one texel from (ox, oy); the
    // atlas rectangle below includes the same shift.
    const int w = int(px * 0.5f), h = int(px * 0.7f);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool edge = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
            uint8_t* p = atlas.pixel(ox + x + 1, oy + y + 1);
            if (p[3] && !edge) continue;
            p[0] = p[1] = p[2] = 255;
            p[3] = edge ? 255 : p[3];
        }
    }
    Glyph g;
    const float iw = 1.0f / float(atlas.width), ih = 1.0f / float(atlas.height);
    g.uv = {float(ox + 1) * iw, float(oy + 1) * ih, float(ox + w + 1) * iw, float(oy + h + 1) * ih};
    // The negative offset puts the top a full box height above the baseline, so the box stands on
    // it.
    g.offset = {px * 0.05f, -float(h)};
    g.size = {float(w), float(h)};
    g.advance = float(w) + px * 0.15f;
    return g;
}

Bitmap blank_atlas(int size) {
    Bitmap img;
    img.width = img.height = size;
    img.rgba.assign(size_t(size) * size_t(size) * 4, 0);
    return img;
}

} // namespace

Font Font::boxes(float px) {
    Font f;
    f.bake_px_ = px;
    f.atlas_ = blank_atlas(128);
    // The cap at 120 px limits the box to about 60 by 84 texels, which fits the 128 square here
    // and the corner reserved in from_metrics.
    f.box_ = make_box(f.atlas_, 0, 0, std::min(px, 120.0f));
    f.ascent_ = px * 0.8f;
    f.line_height_ = px * 1.2f;
    f.fallback_ = true;
    return f;
}

Font Font::from_metrics(std::shared_ptr<const TrueTypeFontMetrics> metrics, bool bold, float px) {
    if (!metrics) return boxes(px);
    // Bullet, ellipsis, arrows: the HUD's few symbols beyond Latin-1.
    const UiFontAtlas baked =
        metrics->bake_atlas(bold, px, 1024, {0x2022, 0x2026, 0x2190, 0x2191, 0x2192, 0x2193});
    if (baked.glyphs.empty()) {
        log_warn("render: the font atlas is empty, text is drawn as boxes");
        return boxes(px);
    }
    Font f;
    f.metrics_ = std::move(metrics);
    f.bold_ = bold;
    f.bake_px_ = px;
    f.fallback_ = false;
    // The atlas is made square from the width alone, and coverage is copied index for index, so
    // this relies on the baked image being square too.
    f.atlas_ = blank_atlas(baked.width);
    for (size_t i = 0; i < baked.coverage.size(); ++i) {
        f.atlas_.rgba[i * 4 + 0] = f.atlas_.rgba[i * 4 + 1] = f.atlas_.rgba[i * 4 + 2] = 255;
        f.atlas_.rgba[i * 4 + 3] = baked.coverage[i];
    }
    // The box glyph goes to the bottom-right corner, drawn only where the packer left room.
    f.box_ = make_box(f.atlas_, baked.width - 128, baked.height - 128, std::min(px, 120.0f));
    for (const auto& [c, g] : baked.glyphs)
        f.glyphs_[c] = {g.uv, g.offset, g.size, g.advance};
    // Reads through f.metrics_ because the parameter was moved from above and is now null.
    f.ascent_ = f.metrics_->ascent(px, bold);
    f.line_height_ = f.metrics_->line_height(px, bold);
    return f;
}

Font Font::load(const std::string& path, float px) {
    std::shared_ptr<const TrueTypeFontMetrics> m = TrueTypeFontMetrics::load(path, path);
    if (!m) {
        log_warn("render: cannot read font ", path, ", text is drawn as boxes");
        return boxes(px);
    }
    return from_metrics(std::move(m), false, px);
}

const Glyph& Font::glyph(char32_t c) const {
    if (fallback_) return box_;
    auto it = glyphs_.find(c);
    return it != glyphs_.end() ? it->second : box_;
}

float Font::kerning(char32_t a, char32_t b, float px) const {
    return metrics_ ? metrics_->kerning(a, b, px, bold_) : 0;
}

float Font::measure(std::string_view s, float px) const {
    // Advances are stored at bake size and need scaling: baked at 48 and measured at 24, an
    // advance of 30 counts as 15. Kerning is asked for at `px` directly and must not be scaled
    // again.
    const float scale = px / bake_px_;
    float w = 0, best = 0;
    char32_t prev = 0;
    for (size_t i = 0; i < s.size();) {
        const char32_t c = next_code_point(s, i);
        if (c == '\n') {
            best = std::max(best, w);
            w = 0;
            // Clearing the previous character stops kerning from being applied across a line
            // break.
            prev = 0;
            continue;
        }
        if (prev) w += kerning(prev, c, px);
        w += glyph(c).advance * scale;
        prev = c;
    }
    // The last line has no newline to record it, so it is compared here; empty text gives 0.
    return std::max(best, w);
}

} // namespace eng
