/*
 * Turns plain calls on nodes and handles into calls on the engine's mesh renderers, lights and
 * particle systems. The lookups take a raw node and give back handles; the caller keeps these and
 * passes them to the getters and setters, as no state is held here. Handles are tested again on
 * each call, so the result of a failed lookup can be passed on without a check.
 */
#include "game/weapon/internal/render_bridge.h"

#include "engine/core/node.h"
#include "game/weapon/WeaponBehavior.h"

#include "engine/render/components.h"

namespace weapon_render {

// Each string is the name a field is registered under, paired by hand with its member, so renaming
// the member alone leaves the registered name as it was.
void register_weapon_fields(eng::TypeBuilder<WeaponBehavior>& type) {
    type.field("muzzleSmokeParticles", &WeaponBehavior::muzzleSmokeParticles)
        .field("barrelSmokeParticles", &WeaponBehavior::barrelSmokeParticles)
        .field("ignoreMeshShading", &WeaponBehavior::ignoreMeshShading)
        .field("lightConeMesh", &WeaponBehavior::lightConeMesh)
        .field("spot", &WeaponBehavior::spot)
        .field("point", &WeaponBehavior::point);
}

eng::Handle<eng::MeshRenderer> renderer_on(eng::Node* node) {
    return node ? node->get_component<eng::MeshRenderer>() : nullptr;
}
eng::Handle<eng::Light> light_on(eng::Node* node) {
    return node ? node->get_component<eng::Light>() : nullptr;
}
eng::Handle<eng::ParticleSystem> particles_on(eng::Node* node) {
    return node ? node->get_component<eng::ParticleSystem>() : nullptr;
}
// A null node gives an empty list, so callers can loop over the result without a check.
std::vector<eng::Handle<eng::MeshRenderer>> renderers_under(eng::Node* node) {
    std::vector<eng::Handle<eng::MeshRenderer>> out;
    if (node)
        for (eng::MeshRenderer* r : node->get_components_in_children<eng::MeshRenderer>(true))
            out.emplace_back(r);
    return out;
}
bool renderer_exists(const eng::Handle<eng::MeshRenderer>& r) {
    return static_cast<bool>(r);
}
bool light_exists(const eng::Handle<eng::Light>& l) {
    return static_cast<bool>(l);
}
bool particles_exists(const eng::Handle<eng::ParticleSystem>& p) {
    return static_cast<bool>(p);
}
eng::Node* particles_node_of(const eng::Handle<eng::ParticleSystem>& p) {
    return p ? p->node() : nullptr;
}
eng::Node* light_node_of(const eng::Handle<eng::Light>& l) {
    return l ? l->node() : nullptr;
}
bool renderer_enabled(const eng::Handle<eng::MeshRenderer>& r) {
    return r && r->enabled();
}
void renderer_set_enabled(const eng::Handle<eng::MeshRenderer>& r, bool on) {
    if (r) r->set_enabled(on);
}
// White is also the answer for a missing renderer; ask renderer_exists when that differs from a
// material that really is white.
eng::Color renderer_color(const eng::Handle<eng::MeshRenderer>& r, std::string_view property) {
    return r ? r->get_color(property) : eng::Color::white();
}
void renderer_set_color(const eng::Handle<eng::MeshRenderer>& r, std::string_view property,
                        eng::Color c) {
    if (r) r->set_color(property, c);
}
bool light_enabled(const eng::Handle<eng::Light>& l) {
    return l && l->enabled();
}
void light_set_enabled(const eng::Handle<eng::Light>& l, bool on) {
    if (l) l->set_enabled(on);
}
// The enabled flag plays no part: a light that is switched off still reports its stored intensity.
float light_intensity(const eng::Handle<eng::Light>& l) {
    return l ? l->intensity : 0;
}
void light_set_intensity(const eng::Handle<eng::Light>& l, float value) {
    if (l) l->intensity = value;
}
// A computed count of 0 or -2 can be passed as it is; it stops here and does not reach the
// particle system.
void particles_emit(const eng::Handle<eng::ParticleSystem>& p, int count) {
    if (p && count > 0) p->emit(count);
}
float particles_emission_rate(const eng::Handle<eng::ParticleSystem>& p) {
    return p ? p->get_emission_rate() : 0;
}
void particles_set_tint(const eng::Handle<eng::ParticleSystem>& p, eng::Color c) {
    if (p) p->set_color("_TintColor", c);
}

} // namespace weapon_render
