// UI draw list: the plain drawing commands the UI produces each frame for the renderer's 2D pass.
//
// What it does: holds, in painter's order (first drawn first, later ones on top), coloured
// rectangles, rounded rectangles, textured images with fill amounts, and text runs, each with
// the clip rectangle it must be drawn inside. What it does not do: draw. The renderer walks the
// commands and draws each one; nothing here touches the GPU.
//
// Coordinates are window (drawable) pixels, origin top-left, +Y down, the same space the
// renderer's 2D pass uses. Colours are straight (not premultiplied) alpha with every canvas-group
// alpha already multiplied in.
//
// Batching: consecutive commands with the same `batch_key()` (texture and clip rectangle) can
// go into one draw call; the UI keeps hierarchy order, so a screen whose panels share
// textures comes out as few runs. `batch_count()` says how many runs a list makes.
//
//   for (const UiDrawCmd& c : ui.draw_list().commands()) {
//       if (c.kind == UiDrawKind::Text) { /* one line, left-aligned at c.baseline */ }
//       else { /* quad at c.rect, texture by name (empty: plain colour) */ }
//   }
#pragma once

#include "engine/core/math.h"

#include <string>
#include <vector>

namespace eng {

// An axis-aligned rectangle: `min` is the corner with the smaller coordinates.
struct UiRect {
    Vec2 min{0}, max{0};
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y;
    }
    bool empty() const { return max.x <= min.x || max.y <= min.y; }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};
UiRect intersect(const UiRect& a, const UiRect& b);

enum class UiDrawKind { Rect, RoundedRect, Image, Text };

enum class UiFillMode {
    None,
    Horizontal, // shown from the left edge (the right with fill_reverse) over fill_amount
    Vertical,   // from the bottom edge (the top with fill_reverse)
    Radial360,  // a clockwise sweep from 12 o'clock (anticlockwise with fill_reverse)
};

enum class UiTextAlign { Left, Center, Right };

struct UiDrawCmd {
    UiDrawKind kind = UiDrawKind::Rect;
    UiRect rect; // the quad; for text, the line's box
    UiRect clip; // draw only inside this (the whole window when unclipped)
    Color color = Color::white();

    // Quads.
    std::string texture;        // Image: texture name; empty for plain colour
    Vec4 uv{0, 0, 1, 1};        // u0, v0, u1, v1
    float corner_radius = 0;    // pixels (RoundedRect)
    float rotation_degrees = 0; // clockwise on screen about `pivot`
    Vec2 pivot{0.5f, 0.5f};     // fraction of `rect`, from its top-left corner
    UiFillMode fill = UiFillMode::None;
    float fill_amount = 1; // 0..1
    bool fill_reverse = false;
    bool preserve_aspect = false; // the texture's aspect was not known to the UI; fit it

    // Text: one laid-out line, drawn left to right from `baseline` (left end of the baseline).
    std::string text;  // UTF-8
    float font_px = 0; // pixels
    bool bold = false;
    Vec2 baseline{0};
    UiTextAlign align = UiTextAlign::Left; // how the line sits in its text box (informative)

    // Commands that may share one draw call have equal keys.
    std::string batch_key() const;
};

class UiDrawList {
public:
    void clear() { cmds_.clear(); }
    UiDrawCmd& add(UiDrawCmd cmd) { return cmds_.emplace_back(std::move(cmd)); }
    const std::vector<UiDrawCmd>& commands() const { return cmds_; }
    size_t size() const { return cmds_.size(); }
    bool empty() const { return cmds_.empty(); }
    // Runs of consecutive commands with the same batch key.
    int batch_count() const;

private:
    std::vector<UiDrawCmd> cmds_;
};

} // namespace eng
