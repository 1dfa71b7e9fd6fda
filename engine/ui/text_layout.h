// Text layout: breaks a string into lines inside a box and places them by a 9-way anchor.
//
// What it does: honours '\n', wraps at spaces when asked (a word longer than the box breaks
// between characters), aligns each line left / centre / right and the block upper / middle /
// lower, and with best fit picks the largest whole pixel size in a range at which the text fits
// the box. Measurements come from a FontMetrics, so the same code runs headless and in a window.
// What it does not do: draw, or shape right-to-left scripts.
//
// Output positions are relative to the box's top-left corner, +Y down, in the box's units.
//
//   TextLayout t = layout_text(metrics, {.text = "Mission complete", .px = 32, .box = {300, 80},
//                                        .anchor = TextAnchor::MiddleCenter, .wrap = true});
//   for (const TextLine& l : t.lines) draw(l.text(source), l.x, l.baseline);
#pragma once

#include "engine/core/math.h"
#include "engine/ui/font_metrics.h"

#include <string_view>
#include <vector>

namespace eng {

enum class TextAnchor : int {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

struct TextLayoutDesc {
    std::string_view text; // UTF-8
    float px = 14;         // font size (ascent-to-descent height), box units
    bool bold = false;
    Vec2 box{100, 30}; // width, height
    TextAnchor anchor = TextAnchor::UpperLeft;
    bool wrap = false;
    bool best_fit = false; // px is ignored; the largest size in [min_px, max_px] that fits
    float min_px = 10, max_px = 40;
    float line_spacing = 1;
};

struct TextLine {
    size_t begin = 0, end = 0; // byte range in the source text
    float width = 0;
    float x = 0;        // left end, from the box's left edge
    float baseline = 0; // from the box's top edge, downwards
    std::string_view text(std::string_view source) const {
        return source.substr(begin, end - begin);
    }
};

struct TextLayout {
    float px = 0; // the size used (the best-fit result when asked)
    float line_height = 0;
    std::vector<TextLine> lines;
    float height() const { return line_height * float(lines.size()); }
    float width() const; // the widest line
};

TextLayout layout_text(const FontMetrics& metrics, const TextLayoutDesc& desc);

} // namespace eng
