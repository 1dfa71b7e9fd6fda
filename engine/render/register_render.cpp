#include "engine/render/components.h"

#include "engine/core/node.h"

namespace eng {

void register_render_types(TypeRegistry& reg) {
    const std::vector<std::string> shading{"Lit", "Unlit", "Additive", "Transparent", "Outline"};
    reg.add<MeshRenderer>("MeshRenderer")
        .field("mesh", &MeshRenderer::mesh, {"Box", "Sphere", "Capsule", "Cylinder", "Cone", "Plane", "Terrain"})
        .field("size", &MeshRenderer::size)
        .field("radius", &MeshRenderer::radius)
        .field("height", &MeshRenderer::height)
        .field("segments", &MeshRenderer::segments)
        .field("rings", &MeshRenderer::rings)
        .field("subdivisions", &MeshRenderer::subdivisions)
        .field("axis", &MeshRenderer::axis, {"X", "Y", "Z"})
        .field("center", &MeshRenderer::center)
        .separator("Material")
        .field("shading", &MeshRenderer::shading, shading)
        .field("color", &MeshRenderer::color)
        .field("tint", &MeshRenderer::tint)
        .field("emission", &MeshRenderer::emission)
        .field("texture", &MeshRenderer::texture)
        .field("texture_scale", &MeshRenderer::texture_scale)
        .field("double_sided", &MeshRenderer::double_sided)
        .field("cast_shadows", &MeshRenderer::cast_shadows)
        .field("receive_shadows", &MeshRenderer::receive_shadows);

    reg.add<Camera>("Camera")
        .field("fov", &Camera::fov)
        .field("near_clip", &Camera::near_clip)
        .field("far_clip", &Camera::far_clip)
        .field("depth", &Camera::depth)
        .field("clear_flags", &Camera::clear_flags, {"Sky", "Color", "Depth", "None"})
        .field("clear_color", &Camera::clear_color)
        .field("culling_mask", &Camera::culling_mask)
        .field("viewport", &Camera::viewport);

    reg.add<Light>("Light")
        .field("light_type", &Light::type, {"Directional", "Point", "Spot"})
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("spot_angle", &Light::spot_angle)
        .field("shadows", &Light::shadows);

    reg.add<ParticleSystem>("ParticleSystem")
        .field("preset", &ParticleSystem::preset,
               {"None", "MuzzleFlash", "Smoke", "Dust", "Blood", "Sparks", "Fire", "Explosion"})
        .field("emission_rate", &ParticleSystem::emission_rate)
        .field("max_particles", &ParticleSystem::max_particles)
        .field("lifetime", &ParticleSystem::lifetime)
        .field("speed", &ParticleSystem::speed)
        .field("spread", &ParticleSystem::spread)
        .field("start_size", &ParticleSystem::start_size)
        .field("end_size", &ParticleSystem::end_size)
        .field("use_colors", &ParticleSystem::use_colors)
        .field("start_color", &ParticleSystem::start_color)
        .field("end_color", &ParticleSystem::end_color)
        .field("use_gravity", &ParticleSystem::use_gravity)
        .field("gravity", &ParticleSystem::gravity)
        .field("drag", &ParticleSystem::drag)
        .field("duration", &ParticleSystem::duration)
        .field("additive", &ParticleSystem::additive)
        .field("color", &ParticleSystem::color)
        .field("play_on_awake", &ParticleSystem::play_on_awake)
        .field("loop", &ParticleSystem::loop)
        .field("seed", &ParticleSystem::seed)
        .op("play", &ParticleSystem::play)
        .op("stop", &ParticleSystem::stop)
        .op("clear", &ParticleSystem::clear)
        .op("emit", &ParticleSystem::emit);

    reg.add<Terrain>("Terrain")
        .field("cells", &Terrain::cells)
        .field("size", &Terrain::size)
        .field("height", &Terrain::height)
        .field("seed", &Terrain::seed)
        .field("octaves", &Terrain::octaves)
        .field("feature_size", &Terrain::feature_size)
        .field("flatten_radius", &Terrain::flatten_radius)
        .separator("Look")
        .field("colors", &Terrain::colors)
        .field("color_heights", &Terrain::color_heights)
        .field("steep_color", &Terrain::steep_color)
        .field("steep_degrees", &Terrain::steep_degrees)
        .field("jitter", &Terrain::jitter)
        .field("cast_shadows", &Terrain::cast_shadows);

    reg.add<Water>("Water")
        .field("size", &Water::size)
        .field("shallow_color", &Water::shallow_color)
        .field("deep_color", &Water::deep_color)
        .field("wave_height", &Water::wave_height);

    reg.add<Scatter>("Scatter")
        .field("terrain", &Scatter::terrain)
        .field("prefab", &Scatter::prefab)
        .field("count", &Scatter::count)
        .field("seed", &Scatter::seed)
        .field("min_radius", &Scatter::min_radius)
        .field("max_radius", &Scatter::max_radius)
        .field("min_scale", &Scatter::min_scale)
        .field("max_scale", &Scatter::max_scale)
        .field("max_slope", &Scatter::max_slope)
        .field("min_height", &Scatter::min_height)
        .field("max_height", &Scatter::max_height)
        .field("sink", &Scatter::sink)
        .field("random_yaw", &Scatter::random_yaw)
        .field("cast_shadows", &Scatter::cast_shadows);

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
        .op("set_day", &SceneEnvironment::set_day)
        .op("set_night", &SceneEnvironment::set_night);
}

} // namespace eng
