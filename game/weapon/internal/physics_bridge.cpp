/*
 * Runs ray, sphere and line casts through the engine's physics service and hands hits back in the
 * game's own RaycastHit form. A missing service gives the same answer as a miss, so callers need
 * only one test. ray() and sphere() share convert(), while line() reports only whether something
 * was hit.
 */
#include "game/weapon/internal/physics_bridge.h"

namespace weapon_physics {

eng::PhysicsSystem* system(eng::Engine& engine) {
    return engine.service<eng::PhysicsSystem>();
}

static RaycastHit convert(const eng::PhysicsHit& h) {
    RaycastHit out;
    out.point = h.point;
    out.normal = h.normal;
    out.distance = h.distance;
    out.node = h.node;
    out.collider = h.collider;
    // The ids are filled in only when the hit carries a collider or a rigidbody; otherwise they
    // keep the defaults of RaycastHit, and is_trigger is false without a collider.
    if (h.collider) out.collider_id = h.collider->collider_id();
    if (h.rigidbody) out.body = h.rigidbody->body_id();
    out.is_trigger = h.collider && h.collider->is_trigger;
    return out;
}

std::optional<RaycastHit> ray(eng::Engine& engine, eng::Vec3 origin, eng::Vec3 direction,
                              float length, uint32_t mask) {
    eng::PhysicsSystem* p = system(engine);
    if (!p) return std::nullopt;
    auto h = p->ray_cast(origin, direction, length, mask);
    if (!h) return std::nullopt;
    return convert(*h);
}

std::optional<RaycastHit> sphere(eng::Engine& engine, eng::Vec3 origin, float radius,
                                 eng::Vec3 direction, float length, uint32_t mask) {
    eng::PhysicsSystem* p = system(engine);
    if (!p) return std::nullopt;
    auto h = p->sphere_cast(origin, radius, direction, length, mask);
    if (!h) return std::nullopt;
    return convert(*h);
}

bool line(eng::Engine& engine, eng::Vec3 from, eng::Vec3 to, uint32_t mask) {
    eng::PhysicsSystem* p = system(engine);
    return p && p->line_cast(from, to, mask).has_value();
}

} // namespace weapon_physics
