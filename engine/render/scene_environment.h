// SceneEnvironment: sets a scene's sky, sun, fog, ambient light and shadows. The first one
// found is used; without one the defaults below hold. Its sun is used only when the scene has
// no directional Light.
//
// What it does not do: animate the sky or the sun by itself.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/renderer.h"

namespace eng {

class TypeRegistry;

class SceneEnvironment : public Component {
public:
    SkyKind sky = SkyKind::Day;
    Color zenith_color{0.20f, 0.45f, 0.85f, 1};
    Color horizon_color{0.72f, 0.84f, 0.95f, 1};
    Color ground_color{0.35f, 0.38f, 0.36f, 1};
    Vec3 sun_direction{-0.4f, -0.8f, 0.45f}; // the way sunlight travels
    Color sun_color{1.0f, 0.95f, 0.82f, 1};
    float sun_intensity = 1.1f; // used when no directional Light is in the scene
    float sun_size = 2.2f;      // degrees
    Vec3 moon_direction{0.3f, 0.55f, 0.75f};
    float star_density = 1;
    bool fog = true;
    Color fog_color{0.72f, 0.84f, 0.95f, 1};
    float fog_start = 60; // metres: linear fog from clear here ...
    float fog_end = 700;  // ... to full here
    Color ambient_sky{0.42f, 0.50f, 0.62f, 1};
    Color ambient_ground{0.28f, 0.25f, 0.22f, 1};
    bool shadows = true;
    float shadow_distance = 80; // metres
    int shadow_map_size = 1024; // texels a side; content: 16..kMaxShadowMapSize
    static constexpr int kMaxShadowMapSize = 8192;

    // Day and night sky by operation (the Zombie mode's night).
    void set_day() { sky = SkyKind::Day; }
    void set_night() { sky = SkyKind::Night; }

    // The renderer environment these fields describe (water left off).
    Environment environment() const;
};

// Its content fields, by the names above; operations set_day, set_night.
void register_scene_environment(TypeRegistry& reg);

} // namespace eng
