#include "game/weapon/internal/render_bridge.h"

#include "engine/core/node.h"

#if __has_include("engine/render/components.h")
#define WEAPON_HAVE_RENDER_COMPONENTS 1
#include "engine/render/components.h"
#else
#define WEAPON_HAVE_RENDER_COMPONENTS 0
#endif

namespace weapon_render {

#if WEAPON_HAVE_RENDER_COMPONENTS
#error "render components arrived: wire them here"
#else
void register_weapon_fields(eng::TypeBuilder<WeaponBehavior>&) {}
// Without render components a scene has nothing to show; every call is a quiet no-op.
eng::Handle<eng::MeshRenderer> renderer_on(eng::Node*) { return {}; }
eng::Handle<eng::Light> light_on(eng::Node*) { return {}; }
eng::Handle<eng::ParticleSystem> particles_on(eng::Node*) { return {}; }
std::vector<eng::Handle<eng::MeshRenderer>> renderers_under(eng::Node*) { return {}; }
bool renderer_exists(const eng::Handle<eng::MeshRenderer>&) { return false; }
bool light_exists(const eng::Handle<eng::Light>&) { return false; }
bool particles_exists(const eng::Handle<eng::ParticleSystem>&) { return false; }
eng::Node* particles_node_of(const eng::Handle<eng::ParticleSystem>&) { return nullptr; }
eng::Node* light_node_of(const eng::Handle<eng::Light>&) { return nullptr; }
bool renderer_enabled(const eng::Handle<eng::MeshRenderer>&) { return false; }
void renderer_set_enabled(const eng::Handle<eng::MeshRenderer>&, bool) {}
eng::Color renderer_color(const eng::Handle<eng::MeshRenderer>&, std::string_view) { return eng::Color::white(); }
void renderer_set_color(const eng::Handle<eng::MeshRenderer>&, std::string_view, eng::Color) {}
bool light_enabled(const eng::Handle<eng::Light>&) { return false; }
void light_set_enabled(const eng::Handle<eng::Light>&, bool) {}
float light_intensity(const eng::Handle<eng::Light>&) { return 0; }
void light_set_intensity(const eng::Handle<eng::Light>&, float) {}
void particles_emit(const eng::Handle<eng::ParticleSystem>&, int) {}
float particles_emission_rate(const eng::Handle<eng::ParticleSystem>&) { return 0; }
void particles_set_tint(const eng::Handle<eng::ParticleSystem>&, eng::Color) {}
#endif

} // namespace weapon_render
