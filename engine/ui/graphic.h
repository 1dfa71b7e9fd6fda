// UI graphics: Image and Text, the two things a UI tree draws.
//
// Both derive from UiGraphic: a colour, a tint a control puts on it (button states), and the
// raycast-target flag that makes touches land on it (touches pass through graphics without it).
//
// `Image` draws a plain colour rectangle, a rounded rectangle (`corner_radius` > 0) or a texture
// by name (the renderer resolves names). Fill: horizontal, vertical or radial-360 over
// `fill_amount` 0..1. Rotation is the node's local Z rotation (degrees, anticlockwise positive
// as on the canvas). With `preserve_aspect` and a texture size known to the UI service, the
// image is fitted inside its rectangle.
//
// `Text` draws a string at `font_size` canvas units with DejaVu Sans (or Bold), aligned by a
// 9-way anchor inside its rectangle, optionally wrapped and best-fitted between `min_size` and
// `max_size`. Not a raycast target unless asked (labels must not swallow touches).
//
//   node->get_component<Text>()->set_text("Kills: 3");
//   img->fill_amount = health / 100.0f;
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/text_layout.h"

#include <string>

namespace eng {

class TypeRegistry;

class UiGraphic : public Component {
public:
    Color color = Color::white();
    bool raycast_target = true;

    Color get_color() const { return color; }
    void set_color(const Color& c) { color = c; }
    // The colour multiplier a control applies (normal / hover / pressed / disabled).
    Color tint() const { return tint_; }
    void set_tint(const Color& c) { tint_ = c; }

private:
    Color tint_ = Color::white();
};

enum class ImageFillMethod : int { None, Horizontal, Vertical, Radial360 };

class Image : public UiGraphic {
public:
    std::string texture;     // empty: plain colour
    float corner_radius = 0; // canvas units
    ImageFillMethod fill_method = ImageFillMethod::None;
    float fill_amount = 1;      // 0..1 (clamped when drawn)
    int fill_origin = 0;        // linear fills: 0 left / bottom, 1 right / top
    bool fill_clockwise = true; // radial fill, starting at 12 o'clock
    bool preserve_aspect = false;

    void set_fill_amount(float v) { fill_amount = clamp01(v); }
    static void register_type(TypeRegistry& reg);
};

class Text : public UiGraphic {
public:
    Text() { raycast_target = false; }

    float font_size = 14; // canvas units
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    bool best_fit = false;
    float min_size = 10, max_size = 40;
    float line_spacing = 1;

    const std::string& text() const { return text_; }
    void set_text(std::string s) { text_ = std::move(s); }

    // The layout for a box of `box` pixels at `px_per_unit` pixels per canvas unit; cached
    // until the text, the box or a setting changes.
    const TextLayout& layout(const FontMetrics& metrics, Vec2 box, float px_per_unit) const;

    static void register_type(TypeRegistry& reg);

private:
    std::string text_;
    struct CacheKey {
        std::string text;
        Vec2 box{-1};
        float scale = 0, size = 0, min = 0, max = 0, spacing = 0;
        bool bold = false, wrap = false, fit = false;
        TextAnchor anchor = TextAnchor::UpperLeft;
        const FontMetrics* metrics = nullptr;
        bool operator==(const CacheKey&) const = default;
    };
    mutable CacheKey key_;
    mutable TextLayout cached_;
};

} // namespace eng
