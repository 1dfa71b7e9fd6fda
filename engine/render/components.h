// The render components, one header each, and the RenderSystem that draws them: include this
// for all of them, or the one header a file needs.
//
//   MeshRenderer (mesh_renderer.h)  a generated primitive with a material
//   Camera (camera.h)               a view into the scene
//   Light (light.h)                 directional, point or spot light
//   ParticleSystem (particle_system.h)  a billboard emitter
//   Terrain (terrain.h)             a seeded height-field
//   Water (water.h)                 a water plane
//   Scatter (scatter.h)             seeded instances of a model on a terrain
//   SceneEnvironment (scene_environment.h)  sky, sun, fog, ambient light, shadows
//   RenderSystem (render_system.h)  the service that hands them to the renderer each frame
#pragma once

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/render/scatter.h"
#include "engine/render/scene_environment.h"
#include "engine/render/terrain.h"
#include "engine/render/water.h"

namespace eng {

class TypeRegistry;

// Registers every render component with its content fields and operations.
void register_render_types(TypeRegistry& reg);

} // namespace eng
