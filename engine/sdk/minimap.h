// Minimap: markers for the HUD's map, and where each lies relative to the player.
//
// What it does: markers register with a position source (read whenever asked, so moving
// targets need no updates), an icon kind and an enabled flag; `relative_to` gives every
// enabled marker's horizontal distance, bearing and map offset from the player's position and
// heading, nearest first. The MinimapMarker component registers its node.
// What it does not do: draw (the HUD does) or hide the map layer (a UI panel).
//
//   MinimapService map;
//   MarkerId m = map.add({.position = [&] { return deer->position(); }, .icon = "animal"});
//   for (const MarkerView& v : map.relative_to(player_pos, player_yaw_degrees, 300)) draw(v);
//   map.set_enabled(m, false);            // a dead animal leaves the map
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

struct MarkerId {
    uint32_t slot = 0, generation = 0;
    explicit operator bool() const { return slot != 0; }
    friend bool operator==(MarkerId, MarkerId) = default;
};

struct MinimapMarkerDesc {
    std::function<Vec3()> position; // world position, read when asked
    std::string icon = "target";
    bool enabled = true;
};

struct MarkerView {
    MarkerId id;
    std::string icon;
    Vec3 world{0};
    float distance = 0;        // horizontal metres from the player
    float bearing_degrees = 0; // from the player's heading, (-180, 180], positive to the right
    Vec2 offset{0};            // metres on the map: x to the player's right, y ahead
};

class MinimapService {
public:
    // A marker without a position source is refused (logged) and gets a null id.
    MarkerId add(MinimapMarkerDesc desc);
    void remove(MarkerId id);
    void set_enabled(MarkerId id, bool on);
    bool enabled(MarkerId id) const;
    bool exists(MarkerId id) const;
    size_t count() const; // registered markers, enabled or not

    // Enabled markers within `range_metres`, nearest first. `yaw_degrees` is the player's
    // heading: 0 looks along +Z, positive turns right.
    std::vector<MarkerView> relative_to(Vec3 player_position, float yaw_degrees,
                                        float range_metres = INFINITY) const;

private:
    struct Marker {
        uint32_t generation = 1;
        bool alive = false;
        MinimapMarkerDesc desc;
    };
    Marker* get(MarkerId id);
    const Marker* get(MarkerId id) const;
    std::vector<Marker> markers_;
};

// The engine's minimap service, installed on first use.
MinimapService& minimap_service(Engine& engine);

// Puts its node on the minimap while it is active and enabled (`set_enabled(false)` takes the
// marker off, as for a dead animal).
class MinimapMarker : public Component {
public:
    std::string icon = "target";

    MarkerId marker() const { return marker_; }

    void on_start() override;
    void on_activate() override;
    void on_deactivate() override;
    void on_destroy() override;

private:
    MarkerId marker_;
};

} // namespace eng
