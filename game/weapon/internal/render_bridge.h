// The weapon's view of the render components: renderer enable and material colours, light
// enable and intensity, particle bursts. One place that knows the render components' API, so
// the weapon's rules read the same whatever the renderer's internals are.
//
// Every call takes a handle and does nothing (or answers a neutral value) when it is null.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

#include <string_view>
#include <vector>

namespace eng {
class Light;
class MeshRenderer;
class Node;
class ParticleSystem;
} // namespace eng

class WeaponBehavior;

namespace weapon_render {

// Registers WeaponBehavior's fields that reference render components (muzzleSmokeParticles,
// barrelSmokeParticles, ignoreMeshShading, lightConeMesh, spot, point).
void register_weapon_fields(eng::TypeBuilder<WeaponBehavior>& type);

eng::Handle<eng::MeshRenderer> renderer_on(eng::Node* node);
eng::Handle<eng::Light> light_on(eng::Node* node);
eng::Handle<eng::ParticleSystem> particles_on(eng::Node* node);
// Every mesh renderer under `node`, inactive ones included, self first.
std::vector<eng::Handle<eng::MeshRenderer>> renderers_under(eng::Node* node);

// The handle names a live component (a render handle cannot be tested outside this bridge).
bool renderer_exists(const eng::Handle<eng::MeshRenderer>& r);
bool light_exists(const eng::Handle<eng::Light>& l);
bool particles_exists(const eng::Handle<eng::ParticleSystem>& p);
// The node the component sits on, or null.
eng::Node* particles_node_of(const eng::Handle<eng::ParticleSystem>& p);
eng::Node* light_node_of(const eng::Handle<eng::Light>& l);

bool renderer_enabled(const eng::Handle<eng::MeshRenderer>& r);
void renderer_set_enabled(const eng::Handle<eng::MeshRenderer>& r, bool on);
eng::Color renderer_color(const eng::Handle<eng::MeshRenderer>& r, std::string_view property);
void renderer_set_color(const eng::Handle<eng::MeshRenderer>& r, std::string_view property,
                        eng::Color c);

bool light_enabled(const eng::Handle<eng::Light>& l);
void light_set_enabled(const eng::Handle<eng::Light>& l, bool on);
float light_intensity(const eng::Handle<eng::Light>& l);
void light_set_intensity(const eng::Handle<eng::Light>& l, float value);

void particles_emit(const eng::Handle<eng::ParticleSystem>& p, int count);
float particles_emission_rate(const eng::Handle<eng::ParticleSystem>& p);
void particles_set_tint(const eng::Handle<eng::ParticleSystem>& p, eng::Color c);

} // namespace weapon_render
