/*
 * Turns a window size in pixels into the canvas scale, and ties a canvas's lifetime to the UI
 * service. Creation takes an order number before the service learns of the canvas, and destruction
 * takes the canvas off again.
 */
#include "engine/ui/canvas.h"

#include "engine/core/engine.h"
#include "engine/ui/ui_service.h"

#include <cmath>

namespace eng {

float Canvas::scale_factor(Vec2 screen) const {
    // Both sides of the ratio are held at 1 or more, so a zero reference or a minimised window
    // never divides by zero or takes the log of zero. With a 2560x720 window, w is 1 and h is 0,
    // so a 0.5 blend gives about 1.41.
    const Vec2 ref = glm::max(reference_resolution, Vec2{1, 1});
    const float w = std::log2(std::max(screen.x, 1.0f) / ref.x);
    const float h = std::log2(std::max(screen.y, 1.0f) / ref.y);
    // A blend in log space: halfway between a 2x wider and a 2x taller ratio is 1, not 1.25.
    return std::exp2(w + (h - w) * clamp01(match_width_or_height));
}

void Canvas::on_create() {
    if (UiService* ui = engine().service<UiService>()) {
        order_ = ui->next_canvas_order();
        ui->add_canvas(this);
    } else {
        log_warn("ui: canvas ", node()->path(),
                 " was created without a UI service; it is not drawn");
    }
}

void Canvas::on_destroy() {
    if (UiService* ui = engine().service<UiService>()) ui->remove_canvas(this);
}

void Canvas::register_type(TypeRegistry& reg) {
    reg.add<Canvas>("Canvas")
        .field("reference_resolution", &Canvas::reference_resolution)
        .field("match_width_or_height", &Canvas::match_width_or_height)
        .field("sort_order", &Canvas::sort_order);
}

void CanvasGroup::register_type(TypeRegistry& reg) {
    reg.add<CanvasGroup>("CanvasGroup")
        .field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocks_raycasts", &CanvasGroup::blocks_raycasts)
        .field("ignore_parent_groups", &CanvasGroup::ignore_parent_groups);
}

void RectMask::register_type(TypeRegistry& reg) {
    reg.add<RectMask>("RectMask");
}

} // namespace eng
