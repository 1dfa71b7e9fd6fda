// PhysicsSystem: the engine service that owns the physics world and drives it from the frame.
//
// What it does: keeps one PhysicsWorld for the engine, steps it once per fixed step (frame
// phase 2, after the components' on_physics_step), copies node transforms into colliders and
// bodies before each step and query, writes body poses back to nodes after each step, and
// delivers trigger events to the nodes' components. Queries answer in nodes and components.
//
// What it does not do: interpolate body poses between steps for drawing.
//
//   PhysicsSystem& physics = PhysicsSystem::of(engine);    // installs it on first use
//   physics.set_layer_matrix(matrix);                      // e.g. from content/settings.json
//   if (auto hit = physics.ray_cast(cam->position(), cam->forward(), 1000, mask))
//       if (hit->collider->tag() == "Head") ...
#pragma once

#include "engine/core/engine.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace eng {

struct PhysicsHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr; // the collider's body, if it has one
    Node* node = nullptr;           // the collider's node
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0; // metres
};

class PhysicsSystem : public Subsystem {
public:
    explicit PhysicsSystem(Engine& engine, const PhysicsDesc& desc = {});
    ~PhysicsSystem() override;

    // The engine's physics service, installed with the engine's fixed step if missing.
    static PhysicsSystem& of(Engine& engine);

    PhysicsWorld& world() { return world_; }
    void set_layer_matrix(const LayerMatrix& layers) { world_.set_layer_matrix(layers); }
    void set_gravity(Vec3 g) { world_.set_gravity(g); }

    // --- queries, with colliders brought up to date with their nodes first ---
    std::optional<PhysicsHit> ray_cast(Vec3 origin, Vec3 direction,
                                       float max_distance = kMaxQueryDistance,
                                       uint32_t layer_mask = kAllLayers, bool hit_triggers = true);
    std::vector<PhysicsHit> ray_cast_all(Vec3 origin, Vec3 direction,
                                         float max_distance = kMaxQueryDistance,
                                         uint32_t layer_mask = kAllLayers,
                                         bool hit_triggers = true);
    std::optional<PhysicsHit> line_cast(Vec3 from, Vec3 to, uint32_t layer_mask = kAllLayers,
                                        bool hit_triggers = true);
    std::optional<PhysicsHit> sphere_cast(Vec3 origin, float radius, Vec3 direction,
                                          float max_distance = kMaxQueryDistance,
                                          uint32_t layer_mask = kAllLayers,
                                          bool hit_triggers = true);
    std::vector<Collider*> overlap_sphere(Vec3 center, float radius,
                                          uint32_t layer_mask = kAllLayers,
                                          bool hit_triggers = true);
    void ignore_collision(Collider& a, Collider& b, bool ignore = true);

    // The component behind a world collider id; null when it is gone.
    Collider* collider(ColliderId id) const;

    // Brings every collider and body up to date with its node (done before steps and queries).
    void sync();

    // --- Subsystem ---
    void fixed_step(Engine& engine, float dt_seconds) override;

    // --- plumbing for the components ---
    void add_collider(Collider& c);
    void remove_collider(Collider& c); // delivers pending exits, frees the world collider
    void add_body(Rigidbody& b);
    void remove_body(Rigidbody& b);
    // Bumped whenever a Rigidbody comes or goes, so colliders look for theirs again.
    uint64_t body_epoch() const { return body_epoch_; }

private:
    std::optional<PhysicsHit> to_hit(const std::optional<RayHit>& h) const;
    void dispatch(const TriggerEvent& e);

    PhysicsWorld world_;
    std::vector<Handle<Collider>> colliders_;
    std::vector<Handle<Rigidbody>> bodies_;
    std::unordered_map<uint64_t, Handle<Collider>> by_id_;
    uint64_t body_epoch_ = 0;
    uint64_t changes_ = 0; // colliders or bodies added or removed
    uint64_t synced_transforms_ = ~0ull, synced_changes_ = ~0ull;
};

// Registers the collider and Rigidbody components with their fields.
void register_physics_types(TypeRegistry& reg);

} // namespace eng
