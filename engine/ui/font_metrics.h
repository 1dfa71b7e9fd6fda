// Font metrics for UI text layout: glyph advances, kerning and line heights.
//
// What it does: tells the text layout how wide a run of text is at a pixel size, so wrapping,
// alignment and best fit work headless exactly as they do in a window. Two implementations:
//   - `ApproxFontMetrics`: built in, no files; per-character width classes that come close to
//     DejaVu Sans. Used when no font is installed (headless tests get stable numbers).
//   - `TrueTypeFontMetrics`: real advances and kerning read with stb_truetype from a .ttf file
//     (DejaVu Sans and DejaVu Sans Bold), scaled so `px` is the font's ascent-to-descent
//     height, the same scale the renderer bakes its glyph atlas at. It can also bake a glyph
//     atlas (coverage bitmap plus glyph table) for a renderer that wants one from here.
// What it does not do: draw, or shape complex scripts (one glyph per code point, left to right).
//
//   auto fonts = TrueTypeFontMetrics::load_dejavu();  // null (logged) when the files are absent
//   const FontMetrics& m = fonts ? *fonts : approx_font_metrics();
//   float w = m.measure("PLAY", 32, true);
#pragma once

#include "engine/core/math.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

// Decodes one UTF-8 code point at `i` and moves `i` past it; a malformed byte gives U+FFFD and
// moves one byte, so a bad string never stalls a loop.
char32_t decode_utf8(std::string_view s, size_t& i);

class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    // Pen advance of `c` at size `px` (pixels).
    virtual float advance(char32_t c, float px, bool bold) const = 0;
    // Extra advance between `a` and the following `b` (usually 0 or negative).
    virtual float kerning(char32_t a, char32_t b, float px, bool bold) const = 0;
    // Baseline to top of the tallest glyphs, pixels.
    virtual float ascent(float px, bool bold) const = 0;
    // Baseline-to-baseline distance, pixels.
    virtual float line_height(float px, bool bold) const = 0;

    // Width of a single line (newlines are not special here).
    float measure(std::string_view utf8, float px, bool bold) const;
};

class ApproxFontMetrics final : public FontMetrics {
public:
    float advance(char32_t c, float px, bool bold) const override;
    float kerning(char32_t, char32_t, float, bool) const override { return 0; }
    float ascent(float px, bool) const override { return px * 0.76f; }
    float line_height(float px, bool) const override { return px * 1.16f; }
};

// The shared built-in instance.
const FontMetrics& approx_font_metrics();

// A baked glyph atlas: one coverage byte per pixel, glyph boxes in atlas pixels.
struct UiGlyph {
    Vec4 uv{0};     // u0, v0, u1, v1 (0..1, v down)
    Vec2 offset{0}; // pen position on the baseline to the glyph's top-left, at bake size
    Vec2 size{0};   // at bake size
    float advance = 0;
};
struct UiFontAtlas {
    int width = 0, height = 0;
    std::vector<unsigned char> coverage; // width * height, top row first
    float bake_px = 0;
    std::unordered_map<char32_t, UiGlyph> glyphs;
};

class TrueTypeFontMetrics final : public FontMetrics {
public:
    ~TrueTypeFontMetrics() override;
    // Reads a regular and a bold face. Null, with the reason logged, when either file is
    // unreadable or not a font.
    static std::unique_ptr<TrueTypeFontMetrics> load(const std::string& regular_path,
                                                     const std::string& bold_path);
    // DejaVu Sans and DejaVu Sans Bold from the system's fonts folder.
    static std::unique_ptr<TrueTypeFontMetrics>
    load_dejavu(const std::string& dir = "/usr/share/fonts/truetype/dejavu");

    float advance(char32_t c, float px, bool bold) const override;
    float kerning(char32_t a, char32_t b, float px, bool bold) const override;
    float ascent(float px, bool bold) const override;
    float line_height(float px, bool bold) const override;

    // Bakes Latin-1 (U+0020..U+00FF) plus `extra` code points at `bake_px` into a square atlas
    // of `size` pixels. Glyphs that do not fit are left out (logged).
    UiFontAtlas bake_atlas(bool bold, float bake_px = 48, int size = 1024,
                           const std::vector<char32_t>& extra = {}) const;

private:
    struct Face;
    TrueTypeFontMetrics() = default;
    const Face& face(bool bold) const { return *faces_[bold ? 1 : 0]; }
    std::unique_ptr<Face> faces_[2];
};

} // namespace eng
