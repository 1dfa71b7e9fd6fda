// The 2D pass: UI quads, rounded rectangles, images with fill amounts, and text, batched into
// as few draw calls as the textures and clip rectangles allow.
//
// Coordinates are drawable pixels, origin at the top-left, +Y down. Everything drawn between
// `Renderer::begin_frame` and `end_frame` goes over the 3D picture in submission order.
// A batch breaks only when the texture or the clip rectangle changes, so draw runs of the
// same texture together (text of one font, flat panels) for the fewest draw calls.
//
// What it does not do: layout, anchors, hit testing - that is engine/ui, which calls this.
//
//   UiBatch& ui = renderer.ui();
//   ui.quad({.rect = {20, 20, 200, 48}, .color = panel, .corner_radius = 12});
//   ui.text({.text = "PLAY", .position = {120, 44}, .size = 28, .align = TextAlign::Center});
//   ui.quad({.rect = bar, .color = red, .fill = FillMode::Horizontal, .fill_amount = health});
#pragma once

#include "engine/core/math.h"
#include "engine/render/ids.h"

#include <optional>
#include <string_view>
#include <vector>

namespace eng {

class Font;

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    friend bool operator==(const Rect&, const Rect&) = default;
};
Rect intersect(const Rect& a, const Rect& b);

enum class FillMode {
    None,
    Horizontal, // shown from the left edge (or the right, with fill_reverse) over fill_amount
    Vertical,   // from the bottom edge (or the top)
    Radial,     // a clockwise sweep from 12 o'clock (anticlockwise with fill_reverse)
};

struct QuadDesc {
    Rect rect;
    Color color = Color::white();
    TextureId texture;          // none: plain colour
    Vec4 uv{0, 0, 1, 1};        // u0, v0, u1, v1 of the texture
    float corner_radius = 0;    // pixels; rounded corners, anti-aliased
    float rotation_degrees = 0; // clockwise on screen, about the pivot
    Vec2 pivot{0.5f, 0.5f};     // fraction of the rect
    FillMode fill = FillMode::None;
    float fill_amount = 1; // 0..1
    bool fill_reverse = false;
};

enum class TextAlign { Left, Center, Right };

struct TextDesc {
    std::string_view text;
    Vec2 position{0}; // the baseline point the alignment refers to
    float size = 24;  // pixels
    Color color = Color::white();
    TextAlign align = TextAlign::Left;
    bool bold = true; // DejaVu Sans Bold, else DejaVu Sans
};

struct UiVertex {
    Vec2 position{0};
    Vec2 uv{0};
    Vec4 color{1};
    Vec4 shape{0}; // local position from the rect centre, rect half size (rounded corners)
    float radius = 0;
};

struct UiDrawBatch {
    TextureId texture; // null: white
    std::optional<Rect> clip;
    uint32_t first_index = 0, index_count = 0;
};

class UiBatch {
public:
    // Starts an empty frame of `width` x `height` pixels. `regular`/`bold` are the fonts the
    // text calls use, with their atlas textures (the renderer passes its own).
    void begin(int width, int height);
    void set_fonts(const Font* regular, TextureId regular_tex, const Font* bold,
                   TextureId bold_tex);

    // Clip rectangles nest: each push intersects with the one before.
    void push_clip(const Rect& r);
    void pop_clip();

    void quad(const QuadDesc& q);
    // Returns the width drawn, in pixels.
    float text(const TextDesc& t);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<UiDrawBatch>& batches() const { return batches_; }
    bool empty() const { return indices_.empty(); }

private:
    void use(TextureId tex);
    uint32_t vertex(Vec2 p, Vec2 uv, Vec4 color, Vec4 shape, float radius);

    int width_ = 0, height_ = 0;
    std::vector<UiVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<UiDrawBatch> batches_;
    std::vector<Rect> clips_;
    const Font* fonts_[2] = {nullptr, nullptr};
    TextureId font_tex_[2];
};

} // namespace eng
