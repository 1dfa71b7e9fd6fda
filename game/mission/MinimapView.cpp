/*
 * Draws minimap markers as round child images around a mark for the viewer. Each late update takes
 * the main camera's position and heading, asks the minimap service for the markers in range and
 * hands them dots in order from a pool that only grows. `shown_` counts the dots handed out this
 * frame, and the pool beyond it is switched off. Without a camera, an own rectangle or the service
 * the count stays 0, which hides them all.
 */
#include "game/mission/MinimapView.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/render/camera.h"
#include "engine/sdk/minimap.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr eng::Color kEnemy{0.9f, 0.22f, 0.16f, 1};
constexpr eng::Color kOther{1.0f, 0.72f, 0.18f, 1};
constexpr eng::Color kViewer{0.96f, 0.95f, 0.9f, 1};

// A corner radius of half the size turns the square image into a disc. It is no raycast target, so
// the marks do not catch pointer input meant for other controls.
eng::Node* round_mark(eng::Node* parent, const char* name, float size, eng::Color color) {
    eng::Node* n = parent->scene()->create_node(name, parent);
    n->add_component<eng::RectTransform>()->place({0.5f, 0.5f}, {0, 0}, {size, size});
    auto* img = n->add_component<eng::Image>();
    img->color = color;
    img->corner_radius = size / 2;
    img->raycast_target = false;
    return n;
}

} // namespace

// Grows the pool until index `i` exists. The result is null when that dot's node has since been
// destroyed, so callers must check it.
eng::Node* MinimapView::dot(size_t i) {
    while (dots_.size() <= i)
        dots_.emplace_back(round_mark(node(), "Dot", dotSize, kOther));
    return dots_[i].get();
}

void MinimapView::on_late_update() {
    shown_ = 0;
    eng::Camera* cam = eng::Camera::main(engine());
    auto* own = node()->get_component<eng::RectTransform>();
    eng::MinimapService* map = engine().service<eng::MinimapService>();
    if (cam && own) {
        if (!viewer_mark_) viewer_mark_ = round_mark(node(), "Viewer", dotSize * 0.8f, kViewer);
        // Looking along +X gives a yaw of 90. Straight up or down leaves no horizontal direction
        // to measure, so the yaw falls back to 0.
        const eng::Vec3 ahead = cam->node()->forward();
        // The heading the service measures bearings from: 0 looks along +Z.
        const float yaw = std::abs(ahead.x) + std::abs(ahead.z) > 1e-6f
                              ? glm::degrees(std::atan2(ahead.x, ahead.z))
                              : 0.0f;
        // Half a dot is taken off so that dots on the rim stay wholly inside: a 200 by 180
        // rectangle with 12-unit dots gives 90 - 6 = 84. A rectangle smaller than a dot gives 0,
        // not a negative radius.
        const float rim =
            std::max(0.0f, std::min(own->rect().width(), own->rect().height()) / 2 - dotSize / 2);
        if (map && range > 0) {
            for (const eng::MarkerView& m : map->relative_to(cam->node()->position(), yaw, range)) {
                eng::Node* d = dot(shown_++);
                if (!d) continue;
                d->set_active(true);
                // Scales metres to canvas units: with a range of 250 and a rim of 84, a marker 125
                // m away sits 42 units from the middle.
                d->get_component<eng::RectTransform>()->anchored_position = m.offset / range * rim;
                d->get_component<eng::Image>()->color = m.icon == "enemy" ? kEnemy : kOther;
            }
        }
    }
    for (size_t i = shown_; i < dots_.size(); ++i)
        if (eng::Node* d = dots_[i].get()) d->set_active(false);
    if (eng::Node* v = viewer_mark_.get()) v->set_active(cam != nullptr);
}

void MinimapView::register_type(eng::TypeRegistry& reg) {
    reg.add<MinimapView>("MinimapView")
        .field("range", &MinimapView::range)
        .field("dotSize", &MinimapView::dotSize);
}
