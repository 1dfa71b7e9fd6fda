// Fonts: the glyph atlas the renderer draws text from, and text measuring.
//
// One source of glyph metrics for the whole game: a Font is built from the UI's
// TrueTypeFontMetrics (engine/ui/font_metrics.h), so the renderer draws each glyph with the
// advance and kerning the UI laid the text out with. The atlas is an RGBA image (white,
// coverage in alpha) that the renderer uploads once. When the font file is missing or
// unreadable the font falls back to built-in box glyphs (logged), so text still shows where
// it would be.
//
//   auto metrics = TrueTypeFontMetrics::load_dejavu();
//   Font bold = Font::from_metrics(metrics, true);
//   Font plain = Font::load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
//   float w = bold.measure("AMMO 5/5", 24);      // pixels at 24 px size, kerning included
#pragma once

#include "engine/core/math.h"
#include "engine/render/image.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace eng {

class TrueTypeFontMetrics;

struct Glyph {
    Vec4 uv{0};     // atlas rectangle (u0, v0, u1, v1)
    Vec2 offset{0}; // from the pen position on the baseline to the top-left, at bake size
    Vec2 size{0};   // pixels at bake size
    float advance = 0;
};

class Font {
public:
    // The face `bold` of `metrics`, baked at `bake_px` (Latin-1 and a few HUD symbols). A
    // null `metrics` gives the box font.
    static Font from_metrics(std::shared_ptr<const TrueTypeFontMetrics> metrics, bool bold,
                             float bake_px = 48);
    // Reads one TrueType file. Never fails: see `fallback()`.
    static Font load(const std::string& path, float bake_px = 48);
    // Box glyphs only.
    static Font boxes(float bake_px = 48);

    bool fallback() const { return fallback_; }
    float bake_size() const { return bake_px_; }
    const Bitmap& atlas() const { return atlas_; }
    // The glyph for a code point; unknown code points get the box glyph.
    const Glyph& glyph(char32_t c) const;
    // Extra advance between `a` and the following `b` at size `px` (0 for the box font).
    float kerning(char32_t a, char32_t b, float px) const;
    // Pixel sizes at font size `px`.
    float ascent(float px) const { return ascent_ * px / bake_px_; }
    float line_height(float px) const { return line_height_ * px / bake_px_; }
    // Width of the widest line, kerning included.
    float measure(std::string_view utf8, float px) const;

private:
    Bitmap atlas_;
    std::unordered_map<char32_t, Glyph> glyphs_;
    Glyph box_;
    std::shared_ptr<const TrueTypeFontMetrics> metrics_;
    bool bold_ = false;
    float bake_px_ = 48, ascent_ = 0, line_height_ = 0;
    bool fallback_ = true;
};

// Decodes one UTF-8 code point at `i` and moves `i` past it; bad bytes give U+FFFD.
char32_t next_code_point(std::string_view s, size_t& i);

} // namespace eng
