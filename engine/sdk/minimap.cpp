/*
 * Keeps map markers in reusable slots and works out where each enabled one lies from the player.
 * Ids pair a slot with a generation, and get checks both, so an id whose marker has been removed
 * no longer finds anything. MinimapMarker ties a node to this: it registers on start, toggles the
 * enabled flag as it is deactivated and activated again, and removes its marker on destroy.
 */
#include "engine/sdk/minimap.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <algorithm>
#include <cmath>

namespace eng {

MinimapService::Marker* MinimapService::get(MarkerId id) {
    // Slots in ids count from 1, so 0 can mean no marker; slot 1 is markers_[0].
    if (!id || id.slot > markers_.size()) return nullptr;
    Marker& m = markers_[id.slot - 1];
    return m.alive && m.generation == id.generation ? &m : nullptr;
}
const MinimapService::Marker* MinimapService::get(MarkerId id) const {
    return const_cast<MinimapService*>(this)->get(id);
}

MarkerId MinimapService::add(MinimapMarkerDesc desc) {
    if (!desc.position) {
        log_warn("minimap: marker \"", desc.icon, "\" has no position source; refused");
        return {};
    }
    size_t slot = 0;
    while (slot < markers_.size() && markers_[slot].alive)
        ++slot;
    if (slot == markers_.size()) markers_.emplace_back();
    Marker& m = markers_[slot];
    m.alive = true;
    m.desc = std::move(desc);
    return {static_cast<uint32_t>(slot + 1), m.generation};
}

void MinimapService::remove(MarkerId id) {
    if (Marker* m = get(id)) {
        m->alive = false;
        m->desc = {};
        // Outdates the ids handed out for this slot: after {1, 1} is removed, the next marker put
        // there gets {1, 2}.
        ++m->generation;
    }
}

void MinimapService::set_enabled(MarkerId id, bool on) {
    if (Marker* m = get(id)) m->desc.enabled = on;
}
bool MinimapService::enabled(MarkerId id) const {
    const Marker* m = get(id);
    return m && m->desc.enabled;
}
bool MinimapService::exists(MarkerId id) const {
    return get(id) != nullptr;
}
size_t MinimapService::count() const {
    return std::count_if(markers_.begin(), markers_.end(), [](const Marker& m) { return m.alive; });
}

std::vector<MarkerView> MinimapService::relative_to(Vec3 player, float yaw_degrees,
                                                    float range) const {
    std::vector<MarkerView> out;
    const float yaw = glm::radians(std::isfinite(yaw_degrees) ? yaw_degrees : 0.0f);
    const float c = std::cos(yaw), s = std::sin(yaw);
    for (size_t i = 0; i < markers_.size(); ++i) {
        const Marker& m = markers_[i];
        if (!m.alive || !m.desc.enabled) continue;
        const Vec3 w = m.desc.position();
        // A MinimapMarker whose node is gone reports NaN and is left out here.
        if (!is_finite(w)) continue;
        const float dx = w.x - player.x, dz = w.z - player.z;
        MarkerView v;
        v.id = {static_cast<uint32_t>(i + 1), m.generation};
        v.icon = m.desc.icon;
        v.world = w;
        v.distance = std::sqrt(dx * dx + dz * dz);
        if (v.distance > range) continue;
        // Turns the world offset into the player's frame. At yaw 90 the player looks along +X, c
        // is 0 and s is 1, so a marker at dx 10, dz 0 gets the offset (0, 10), straight ahead.
        v.offset = {dx * c - dz * s, dx * s + dz * c};
        v.bearing_degrees =
            v.distance > 0 ? delta_angle(yaw_degrees, glm::degrees(std::atan2(dx, dz))) : 0;
        out.push_back(std::move(v));
    }
    // Stable, so markers at equal distance keep their slot order.
    std::stable_sort(out.begin(), out.end(), [](const MarkerView& a, const MarkerView& b) {
        return a.distance < b.distance;
    });
    return out;
}

MinimapService& minimap_service(Engine& engine) {
    if (MinimapService* m = engine.service<MinimapService>()) return *m;
    return engine.add_service(std::make_unique<MinimapService>());
}

void MinimapMarker::on_activate() {
    if (!started()) return; // on_start registers, once the content has set the fields
    MinimapService& map = minimap_service(engine());
    if (map.exists(marker_)) {
        map.set_enabled(marker_, true);
        return;
    }
    on_start();
}

void MinimapMarker::on_start() {
    MinimapService& map = minimap_service(engine());
    if (map.exists(marker_)) return;
    // The service calls the position source later, so it captures a handle it can test instead of
    // a plain node pointer.
    Handle<Node> self(node());
    marker_ =
        map.add({.position = [self] { return self ? self->position() : Vec3(NAN); }, .icon = icon});
}

void MinimapMarker::on_deactivate() {
    // Looks the service up without minimap_service, which would install one just to switch off a
    // marker.
    if (MinimapService* map = engine().service<MinimapService>()) map->set_enabled(marker_, false);
}

void MinimapMarker::on_destroy() {
    if (MinimapService* map = engine().service<MinimapService>()) map->remove(marker_);
    marker_ = {};
}

} // namespace eng
