#include "engine/ui/graphic.h"

#include "engine/core/registry.h"

namespace eng {

void Image::register_type(TypeRegistry& reg) {
    reg.add<Image>("Image")
        .field<Color>("color", &Image::color)
        .field<bool>("raycastTarget", &Image::raycastTarget)
        .field("texture", &Image::texture)
        .field("cornerRadius", &Image::cornerRadius)
        .field("fillMethod", &Image::fillMethod, {"None", "Horizontal", "Vertical", "Radial360"})
        .field("fillAmount", &Image::fillAmount)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillClockwise", &Image::fillClockwise)
        .field("preserveAspect", &Image::preserveAspect);
}

const TextLayout& Text::layout(const FontMetrics& metrics, Vec2 box, float px_per_unit) const {
    const bool same = key_.metrics == &metrics && key_.box == box && key_.scale == px_per_unit &&
                      key_.size == fontSize && key_.min == minSize && key_.max == maxSize &&
                      key_.spacing == lineSpacing && key_.bold == bold && key_.wrap == wrap &&
                      key_.fit == bestFit && key_.anchor == alignment && key_.text == text_;
    if (same) return cached_;
    key_ = {text_,       box,  px_per_unit, fontSize, minSize,   maxSize,
            lineSpacing, bold, wrap,        bestFit,  alignment, &metrics};
    cached_ = layout_text(metrics, {.text = text_,
                                    .px = fontSize * px_per_unit,
                                    .bold = bold,
                                    .box = box,
                                    .anchor = alignment,
                                    .wrap = wrap,
                                    .best_fit = bestFit,
                                    .min_px = minSize * px_per_unit,
                                    .max_px = maxSize * px_per_unit,
                                    .line_spacing = lineSpacing});
    return cached_;
}

void Text::register_type(TypeRegistry& reg) {
    reg.add<Text>("Text")
        .field<Color>("color", &Text::color)
        .field<bool>("raycastTarget", &Text::raycastTarget)
        .field("text", &Text::text_)
        .field("fontSize", &Text::fontSize)
        .field("bold", &Text::bold)
        .field("alignment", &Text::alignment,
               {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"})
        .field("wrap", &Text::wrap)
        .field("bestFit", &Text::bestFit)
        .field("minSize", &Text::minSize)
        .field("maxSize", &Text::maxSize)
        .field("lineSpacing", &Text::lineSpacing);
}

} // namespace eng
