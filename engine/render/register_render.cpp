/*
 * Enters the render component types in the given registry, one register call for each type.
 */
#include "engine/render/components.h"

namespace eng {

void register_render_types(TypeRegistry& reg) {
    register_mesh_renderer(reg);
    register_camera(reg);
    register_light(reg);
    register_particle_system(reg);
    register_terrain(reg);
    register_water(reg);
    register_scatter(reg);
    register_scene_environment(reg);
}

} // namespace eng
