#include "engine/ui/text_layout.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Breaks the text into lines at '\n' and, with `wrap_width` > 0, wherever the next word would
// run past it. Leading spaces of a wrapped line are dropped; a trailing space does not count
// towards the line's width.
std::vector<TextLine> break_lines(const FontMetrics& m, std::string_view s, float px, bool bold,
                                  float wrap_width) {
    std::vector<TextLine> lines;
    TextLine line;
    float pen = 0;
    char32_t prev = 0;
    size_t last_space = std::string_view::npos; // byte index of the last space in this line
    float width_at_space = 0;
    size_t i = 0;
    const auto finish = [&](size_t end, float width) {
        line.end = end;
        line.width = width;
        lines.push_back(line);
        line = TextLine{};
        pen = 0;
        prev = 0;
        last_space = std::string_view::npos;
    };
    line.begin = 0;
    while (i < s.size()) {
        const size_t at = i;
        const char32_t c = decode_utf8(s, i);
        if (c == '\n') {
            finish(at, pen);
            line.begin = i;
            continue;
        }
        const float step = (prev ? m.kerning(prev, c, px, bold) : 0) + m.advance(c, px, bold);
        if (wrap_width > 0 && c != ' ' && pen + step > wrap_width && at > line.begin) {
            if (last_space != std::string_view::npos) {
                // Break at the last space: the word moves to the next line.
                const size_t word = last_space + 1;
                finish(last_space, width_at_space);
                line.begin = word;
                i = word;
                continue;
            }
            // One word wider than the box: break between characters.
            finish(at, pen);
            line.begin = at;
            i = at;
            continue;
        }
        if (c == ' ') {
            if (wrap_width > 0 && at == line.begin && !lines.empty() && pen == 0) {
                line.begin = i; // a wrapped line does not start with a space
                continue;
            }
            last_space = at;
            width_at_space = pen;
        }
        pen += step;
        prev = c;
    }
    finish(s.size(), pen);
    return lines;
}

bool fits(const std::vector<TextLine>& lines, float line_height, Vec2 box, bool wrap) {
    if (line_height * float(lines.size()) > box.y + 0.01f) return false;
    if (wrap) return true; // wrapped lines fit the width by construction (bar single glyphs)
    return std::all_of(lines.begin(), lines.end(),
                       [&](const TextLine& l) { return l.width <= box.x + 0.01f; });
}

} // namespace

float TextLayout::width() const {
    float w = 0;
    for (const TextLine& l : lines)
        w = std::max(w, l.width);
    return w;
}

TextLayout layout_text(const FontMetrics& m, const TextLayoutDesc& d) {
    TextLayout out;
    const float wrap_width = d.wrap ? std::max(d.box.x, 0.0f) : 0.0f;
    const auto at_size = [&](float px) {
        out.px = px;
        out.line_height = m.line_height(px, d.bold) * d.line_spacing;
        out.lines = break_lines(m, d.text, px, d.bold, d.wrap ? std::max(wrap_width, 1e-3f) : 0.0f);
    };
    if (d.best_fit) {
        // Largest whole size that fits: sizes that fit form a prefix, so bisect.
        int lo = int(std::ceil(std::max(d.min_px, 1.0f))),
            hi = int(std::floor(std::max(d.max_px, float(lo))));
        int best = lo;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            at_size(float(mid));
            if (fits(out.lines, out.line_height, d.box, d.wrap))
                best = mid, lo = mid + 1;
            else
                hi = mid - 1;
        }
        at_size(float(best));
    } else {
        at_size(d.px);
    }

    const int col = int(d.anchor) % 3, row = int(d.anchor) / 3;
    const float block = out.height();
    const float top = row == 0 ? 0 : row == 1 ? (d.box.y - block) * 0.5f : d.box.y - block;
    const float ascent = m.ascent(out.px, d.bold);
    // Centre the glyphs' ascent-to-descent height inside each line's slot.
    const float lead = (out.line_height - out.px) * 0.5f;
    for (size_t k = 0; k < out.lines.size(); ++k) {
        TextLine& l = out.lines[k];
        l.x = col == 0 ? 0 : col == 1 ? (d.box.x - l.width) * 0.5f : d.box.x - l.width;
        l.baseline = top + float(k) * out.line_height + lead + ascent;
    }
    return out;
}

} // namespace eng
