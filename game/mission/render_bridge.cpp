/*
 * Small helpers through which mission code reads or changes renderers, the scene environment and
 * colliders without touching those components itself. They keep no state, and a null node or an
 * absent component is tolerated, mostly by doing nothing.
 */
#include "game/mission/render_bridge.h"

#include "engine/core/engine.h"
#include "engine/physics/colliders.h"
#include "engine/render/components.h"

namespace render_bridge {

bool has_renderer(const eng::Node* node) {
    return node && node->get_component<eng::MeshRenderer>();
}

void copy_material(const eng::Node* from, eng::Node* to) {
    const eng::MeshRenderer* skin = from ? from->get_component<eng::MeshRenderer>() : nullptr;
    eng::MeshRenderer* mr = to ? to->get_component<eng::MeshRenderer>() : nullptr;
    // Covers a null node, a node without a renderer, and both nodes being the same one, where
    // there is nothing to copy.
    if (!skin || !mr || skin == mr) return;
    mr->shading = skin->shading;
    mr->texture = skin->texture;
    mr->texture_scale = skin->texture_scale;
    mr->color = skin->color;
    mr->tint = skin->tint;
    mr->emission = skin->emission;
    // A renderer that already has its own material copy draws that copy: update it too.
    for (const char* p : {"_Color", "_TintColor", "_EmissionColor"})
        mr->set_color(p, skin->get_color(p));
}

void use_night_sky(eng::Engine& engine, const eng::Node* night) {
    auto* env = engine.find_component<eng::SceneEnvironment>();
    if (!env) return;
    const eng::SceneEnvironment* sample =
        night ? night->get_component<eng::SceneEnvironment>() : nullptr;
    // When the sample is the very environment that was found, copying would change nothing, so the
    // built-in night switch is used instead.
    if (!sample || sample == env) {
        env->set_night();
        return;
    }
    // Values are copied once, so later changes to the sample do not follow; whatever is not listed
    // here keeps its current setting.
    env->sky = sample->sky;
    env->zenith_color = sample->zenith_color;
    env->horizon_color = sample->horizon_color;
    env->ground_color = sample->ground_color;
    env->moon_direction = sample->moon_direction;
    env->star_density = sample->star_density;
    env->fog_color = sample->fog_color;
    env->ambient_sky = sample->ambient_sky;
    env->ambient_ground = sample->ambient_ground;
}

void set_colliders_enabled(eng::Node* node, bool on) {
    if (!node) return;
    // The two checks are independent: a node carrying both kinds has both switched.
    if (auto* box = node->get_component<eng::BoxCollider>()) box->set_enabled(on);
    if (auto* mesh = node->get_component<eng::MeshCollider>()) mesh->set_enabled(on);
}

} // namespace render_bridge
