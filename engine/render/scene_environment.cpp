/*
 * Turns the SceneEnvironment fields into the Environment struct the renderer takes, and registers
 * those fields and the day and night operations with the type registry. Content fills the fields
 * by their registered names, and environment() then builds a fresh value from whatever they hold,
 * changing nothing in the component. The sun's direction and intensity are not part of that value,
 * so whoever lights the scene has to read them from the component.
 */
#include "engine/render/scene_environment.h"

#include "engine/core/registry.h"

#include <algorithm>

namespace eng {

Environment SceneEnvironment::environment() const {
    Environment e;
    e.sky.kind = sky;
    e.sky.zenith = zenith_color;
    e.sky.horizon = horizon_color;
    e.sky.ground = ground_color;
    e.sky.sun = sun_color;
    e.sky.sun_size_degrees = sun_size;
    // A zero vector has no direction and normalizing it would give NaNs, so straight up stands in
    // for it.
    e.sky.moon_direction = glm::length(moon_direction) > 0 ? glm::normalize(moon_direction) : kUp;
    e.sky.star_density = star_density;
    e.fog.enabled = fog;
    e.fog.color = fog_color;
    e.fog.start = fog_start;
    e.fog.end = fog_end;
    e.ambient_sky = ambient_sky;
    e.ambient_ground = ambient_ground;
    e.shadows.enabled = shadows;
    e.shadows.distance = shadow_distance;
    // The result stays within 256..4096 texels whatever the field holds, so 16 comes out as 256.
    e.shadows.map_size = std::clamp(shadow_map_size, 256, 4096);
    e.water.enabled = false;
    return e;
}

void register_scene_environment(TypeRegistry& reg) {
    // The range call follows shadow_map_size in the chain and belongs to that field.
    reg.add<SceneEnvironment>("SceneEnvironment")
        .field("sky", &SceneEnvironment::sky, {"Day", "Night", "Color"})
        .field("zenith_color", &SceneEnvironment::zenith_color)
        .field("horizon_color", &SceneEnvironment::horizon_color)
        .field("ground_color", &SceneEnvironment::ground_color)
        .field("sun_direction", &SceneEnvironment::sun_direction)
        .field("sun_color", &SceneEnvironment::sun_color)
        .field("sun_intensity", &SceneEnvironment::sun_intensity)
        .field("sun_size", &SceneEnvironment::sun_size)
        .field("moon_direction", &SceneEnvironment::moon_direction)
        .field("star_density", &SceneEnvironment::star_density)
        .field("fog", &SceneEnvironment::fog)
        .field("fog_color", &SceneEnvironment::fog_color)
        .field("fog_start", &SceneEnvironment::fog_start)
        .field("fog_end", &SceneEnvironment::fog_end)
        .field("ambient_sky", &SceneEnvironment::ambient_sky)
        .field("ambient_ground", &SceneEnvironment::ambient_ground)
        .field("shadows", &SceneEnvironment::shadows)
        .field("shadow_distance", &SceneEnvironment::shadow_distance)
        .field("shadow_map_size", &SceneEnvironment::shadow_map_size)
        .range(16, SceneEnvironment::kMaxShadowMapSize)
        .op("set_day", &SceneEnvironment::set_day)
        .op("set_night", &SceneEnvironment::set_night);
}

} // namespace eng
