/*
 * Registers the Image and Text fields and lays out text on demand. A Text remembers its last
 * layout with the inputs that produced it, and lays out again only when one of them differs.
 * Setters and registered fields can therefore write members directly, with no dirty flag to set.
 */
#include "engine/ui/graphic.h"

#include "engine/core/registry.h"

namespace eng {

void Image::register_type(TypeRegistry& reg) {
    // The fill names follow the order of ImageFillMethod, so a change to the enum must be made
    // here too.
    reg.add<Image>("Image")
        .field<Color>("color", &Image::color)
        .field<bool>("raycast_target", &Image::raycast_target)
        .field("texture", &Image::texture)
        .field("corner_radius", &Image::corner_radius)
        .field("fill_method", &Image::fill_method, {"None", "Horizontal", "Vertical", "Radial360"})
        .field("fill_amount", &Image::fill_amount)
        .field("fill_origin", &Image::fill_origin)
        .field("fill_clockwise", &Image::fill_clockwise)
        .field("preserve_aspect", &Image::preserve_aspect);
}

// The reference points at the one cached layout, so a later call with other arguments overwrites
// what it shows. A new Text never matches by accident, because its key starts with null metrics.
const TextLayout& Text::layout(const FontMetrics& metrics, Vec2 box, float px_per_unit) const {
    // The text is compared last, so the string comparison runs only when the cheaper fields agree.
    // Colour and tint are left out because they do not move glyphs.
    const bool same = key_.metrics == &metrics && key_.box == box && key_.scale == px_per_unit &&
                      key_.size == font_size && key_.min == min_size && key_.max == max_size &&
                      key_.spacing == line_spacing && key_.bold == bold && key_.wrap == wrap &&
                      key_.fit == best_fit && key_.anchor == alignment && key_.text == text_;
    if (same) return cached_;
    // The values must stay in the order CacheKey declares them. A new setting that affects layout
    // has to be added to the key, to this list and to the comparison above.
    key_ = {text_,        box,  px_per_unit, font_size, min_size,  max_size,
            line_spacing, bold, wrap,        best_fit,  alignment, &metrics};
    // Sizes go from canvas units to pixels here: 14 units at 1.5 pixels per unit is 21 px. The box
    // is already in pixels and is not scaled.
    cached_ = layout_text(metrics, {.text = text_,
                                    .px = font_size * px_per_unit,
                                    .bold = bold,
                                    .box = box,
                                    .anchor = alignment,
                                    .wrap = wrap,
                                    .best_fit = best_fit,
                                    .min_px = min_size * px_per_unit,
                                    .max_px = max_size * px_per_unit,
                                    .line_spacing = line_spacing});
    return cached_;
}

void Text::register_type(TypeRegistry& reg) {
    reg.add<Text>("Text")
        .field<Color>("color", &Text::color)
        .field<bool>("raycast_target", &Text::raycast_target)
        .field("text", &Text::text_)
        .field("font_size", &Text::font_size)
        .field("bold", &Text::bold)
        .field("alignment", &Text::alignment,
               {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"})
        .field("wrap", &Text::wrap)
        .field("best_fit", &Text::best_fit)
        .field("min_size", &Text::min_size)
        .field("max_size", &Text::max_size)
        .field("line_spacing", &Text::line_spacing);
}

} // namespace eng
