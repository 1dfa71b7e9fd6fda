// Physics world: colliders, rigid bodies, queries and trigger events, on Bullet.
//
// What it does: keeps static and body-attached colliders (box, sphere, capsule, static triangle
// mesh, height-field), rigid bodies (mass, gravity, kinematic, drag, forces, impulses, torque,
// a cap on angular speed, sleeping), 32 layers with a collision matrix, ignored collider
// pairs, ray / line / sphere casts and sphere overlaps with a layer mask, and trigger
// enter / stay / exit events computed after every fixed step. Everything is addressed by
// generation-checked ids: a destroyed collider's or body's id reads as invalid, and every
// call on it does nothing and answers a safe default.
//
// What it does not do: know about nodes or components (engine/physics/colliders.h binds it to
// them), collision (non-trigger) contact events, joints, continuous collision detection,
// moving triangle meshes (mesh and height-field colliders are static only).
//
// Units: metres, seconds, kilograms, newtons; angular velocity in radians per second (as the
// integrator works); rotations as quaternions. The fixed step is `fixed_delta` (0.02 s).
//
// Rules worth knowing:
//  - A ray, line or sphere cast that starts inside a collider does not report that collider
//    (the camera sits inside the player's capsule). Mesh and height-field surfaces are
//    one-sided for rays: a ray reaching them from behind passes through.
//  - A disabled collider leaves the simulation and the queries at once.
//  - Triggers pair with solid colliders of layers that collide with theirs, static ones
//    included; two triggers never pair, nor does a trigger with its own body's colliders.
//    When a collider inside a trigger is disabled or destroyed (or the trigger itself is),
//    the pair's Exit event is raised on the very next step; for a destroyed collider the
//    event carries its stale id and its last user value.
//  - A body's solid colliders form one compound; the body collides on the union of their
//    layers, so keep one body's solid colliders on a single layer. Its centre of mass is the
//    body origin.
//  - Non-finite positions, rotations, forces and velocities are refused with a log line.
//
//   PhysicsWorld world;
//   world.create_collider({.shape = {.kind = ShapeKind::Box, .size = {100, 1, 100}}});
//   BodyId crate = world.create_body({.position = {0, 5, 0}, .mass = 2});
//   world.create_collider({.shape = {.kind = ShapeKind::Box}, .body = crate});
//   world.step(frame_seconds);                        // 0..8 fixed steps
//   if (auto hit = world.ray_cast(eye, forward, 1000, {.layer_mask = ~(1u << 11)})) ...
#pragma once

#include "engine/core/math.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace eng {

// Generation-checked ids; a default id is null.
struct ColliderId {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(ColliderId, ColliderId) = default;
};
struct BodyId {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(BodyId, BodyId) = default;
};

constexpr int kLayerCount = 32;
constexpr uint32_t kAllLayers = 0xffffffffu;
// Rays longer than this (metres) are cut to it; an unbounded cast asks for this length.
constexpr float kMaxQueryDistance = 100000.0f;

// Which layer pairs collide. Symmetric; all pairs collide by default.
struct LayerMatrix {
    std::array<uint32_t, kLayerCount> rows; // bit b of rows[a]: layers a and b collide
    LayerMatrix() { rows.fill(kAllLayers); }
    bool collides(int a, int b) const;
    void set(int a, int b, bool collide);
};

enum class ShapeKind { Box, Sphere, Capsule, Mesh, HeightField };
enum class Axis { X, Y, Z };

// Triangles in the collider's local space, counter-clockwise seen from the solid side.
struct TriangleMesh {
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices; // three per triangle
};

// A regular grid of heights, centred on the collider's origin in X and Z.
struct HeightFieldData {
    int samples_x = 0, samples_z = 0;   // at least 2 each
    float spacing_x = 1, spacing_z = 1; // metres between samples
    std::vector<float> heights;         // samples_x * samples_z, row-major along +X then +Z
};

struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    Vec3 center{0};           // offset in the collider's local space (scaled with it)
    Vec3 size{1};             // box edges, metres
    float radius = 0.5f;      // sphere, capsule
    float height = 2.0f;      // capsule, end to end, caps included
    Axis direction = Axis::Y; // capsule axis
    std::shared_ptr<const TriangleMesh> mesh;            // ShapeKind::Mesh
    std::shared_ptr<const HeightFieldData> height_field; // ShapeKind::HeightField
};

struct ColliderDesc {
    ShapeDesc shape;
    // World pose for a static collider; pose relative to the body when `body` is set.
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1}; // baked into the shape's dimensions
    BodyId body;
    int layer = 0; // 0..31
    bool is_trigger = false;
    bool enabled = true;
    uint64_t user = 0; // opaque to the world (the node binding keeps the node's id here)
};

// How a force or torque is applied: over the next step (Force, Acceleration ignores mass) or
// at once (Impulse, VelocityChange ignores mass).
enum class ForceMode { Force, Impulse, Acceleration, VelocityChange };

struct BodyDesc {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    float mass = 1; // kilograms, > 0
    bool use_gravity = true;
    bool is_kinematic = false; // moved only by set_body_pose; pushes dynamic bodies
    bool freeze_rotation = false;
    float drag = 0;                 // per second: v' = v / (1 + drag * dt) each step
    float angular_drag = 0.05f;     // the same for angular velocity
    float max_angular_velocity = 7; // radians per second
    Vec3 velocity{0};
    Vec3 angular_velocity{0}; // radians per second
    uint64_t user = 0;
};

struct QueryFilter {
    uint32_t layer_mask = kAllLayers;
    bool hit_triggers = true;
};

struct RayHit {
    ColliderId collider;
    BodyId body; // null for a static collider
    uint64_t user = 0;
    Vec3 point{0};  // world contact point
    Vec3 normal{0}; // world surface normal at the point
    float distance =
        0; // metres along the (normalised) direction; for sphere casts, how far the centre moved
};

enum class TriggerPhase { Enter, Stay, Exit };

struct TriggerEvent {
    TriggerPhase phase = TriggerPhase::Enter;
    ColliderId trigger;
    ColliderId other;
    uint64_t trigger_user = 0;
    uint64_t other_user = 0;
};

struct PhysicsDesc {
    Vec3 gravity{0, -9.81f, 0};
    float fixed_delta = 0.02f;   // seconds of scaled time per step
    int max_steps_per_frame = 8; // `step` drops the backlog beyond this
    LayerMatrix layers;
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(const PhysicsDesc& desc = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // --- settings ---
    void set_gravity(Vec3 gravity);
    Vec3 gravity() const;
    void set_layer_matrix(const LayerMatrix& layers);
    const LayerMatrix& layer_matrix() const;
    float fixed_delta() const;

    // --- colliders ---
    // Null (and logged) for a non-finite pose, a bad layer, an empty mesh or height-field, or a
    // mesh / height-field asked to join a body.
    ColliderId create_collider(const ColliderDesc& desc);
    void destroy_collider(ColliderId id);
    bool valid(ColliderId id) const;
    void set_collider_enabled(ColliderId id, bool enabled);
    bool collider_enabled(ColliderId id) const;
    void set_collider_trigger(ColliderId id, bool is_trigger);
    bool collider_is_trigger(ColliderId id) const;
    void set_collider_layer(ColliderId id, int layer);
    int collider_layer(ColliderId id) const;
    void set_collider_user(ColliderId id, uint64_t user);
    uint64_t collider_user(ColliderId id) const;
    // World pose for a static collider, pose relative to its body otherwise.
    void set_collider_pose(ColliderId id, Vec3 position, Quat rotation);
    void set_collider_scale(ColliderId id, Vec3 scale);
    void set_collider_shape(ColliderId id, const ShapeDesc& shape);
    // The shape as described (unscaled); a default ShapeDesc for an invalid id.
    ShapeDesc collider_shape(ColliderId id) const;
    Vec3 collider_scale(ColliderId id) const;
    // Moves the collider onto `body` (null: static again, at its current world pose).
    void set_collider_body(ColliderId id, BodyId body, Vec3 local_position = Vec3(0),
                           Quat local_rotation = Quat(1, 0, 0, 0));
    BodyId collider_body(ColliderId id) const;
    // The collider's world position and rotation (centre offset not included).
    Vec3 collider_position(ColliderId id) const;
    Quat collider_rotation(ColliderId id) const;
    // The pair no longer collides (nor pairs as trigger); `ignore = false` undoes it.
    void ignore_collision(ColliderId a, ColliderId b, bool ignore = true);
    bool collision_ignored(ColliderId a, ColliderId b) const;
    size_t collider_count() const;

    // --- bodies ---
    BodyId create_body(const BodyDesc& desc);
    // Its colliders stay, as static colliders at their current world pose.
    void destroy_body(BodyId id);
    bool valid(BodyId id) const;
    Vec3 body_position(BodyId id) const;
    Quat body_rotation(BodyId id) const;
    // Teleports a dynamic body; a kinematic one moves there over the next step (and pushes).
    void set_body_pose(BodyId id, Vec3 position, Quat rotation);
    void set_mass(BodyId id, float kilograms);
    float mass(BodyId id) const;
    void set_use_gravity(BodyId id, bool on);
    bool use_gravity(BodyId id) const;
    void set_kinematic(BodyId id, bool on);
    bool is_kinematic(BodyId id) const;
    void set_freeze_rotation(BodyId id, bool on);
    bool freeze_rotation(BodyId id) const;
    void set_drag(BodyId id, float drag);
    float drag(BodyId id) const;
    void set_angular_drag(BodyId id, float drag);
    float angular_drag(BodyId id) const;
    void set_max_angular_velocity(BodyId id, float radians_per_second);
    float max_angular_velocity(BodyId id) const;
    void set_velocity(BodyId id, Vec3 metres_per_second);
    Vec3 velocity(BodyId id) const;
    void set_angular_velocity(BodyId id, Vec3 radians_per_second);
    Vec3 angular_velocity(BodyId id) const;
    void add_force(BodyId id, Vec3 force, ForceMode mode = ForceMode::Force);
    void add_force_at_position(BodyId id, Vec3 force, Vec3 world_point,
                               ForceMode mode = ForceMode::Force);
    void add_torque(BodyId id, Vec3 torque, ForceMode mode = ForceMode::Force);
    // Torque given in the body's local axes.
    void add_relative_torque(BodyId id, Vec3 torque, ForceMode mode = ForceMode::Force);
    bool is_sleeping(BodyId id) const;
    void wake_up(BodyId id);
    void sleep(BodyId id);
    void set_body_user(BodyId id, uint64_t user);
    uint64_t body_user(BodyId id) const;
    std::vector<ColliderId> body_colliders(BodyId id) const;
    size_t body_count() const;

    // --- stepping ---
    // Adds `dt_seconds` of scaled time and runs the fixed steps that are due (at most
    // max_steps_per_frame; a longer backlog is dropped). Returns the number of steps run.
    int step(float dt_seconds);
    // One fixed step: bodies move, then trigger pairs are updated. Clears the events first.
    void step_fixed();
    // The trigger events of the steps run by the last `step` / `step_fixed` call, in order.
    const std::vector<TriggerEvent>& trigger_events() const;
    uint64_t step_count() const;
    // The trigger pairs `id` is in as of the last step (phase Stay), on either side.
    std::vector<TriggerEvent> trigger_pairs(ColliderId id) const;

    // --- queries (never report a collider the query starts inside) ---
    // `direction` need not be normalised; a zero direction hits nothing.
    std::optional<RayHit> ray_cast(Vec3 origin, Vec3 direction,
                                   float max_distance = kMaxQueryDistance,
                                   const QueryFilter& filter = {}) const;
    // Every collider along the ray, once each (its nearest hit), nearest first.
    std::vector<RayHit> ray_cast_all(Vec3 origin, Vec3 direction,
                                     float max_distance = kMaxQueryDistance,
                                     const QueryFilter& filter = {}) const;
    // The first hit on the segment from `from` to `to`.
    std::optional<RayHit> line_cast(Vec3 from, Vec3 to, const QueryFilter& filter = {}) const;
    // A sphere of `radius` swept along the direction; colliders it overlaps at the start are
    // not reported.
    std::optional<RayHit> sphere_cast(Vec3 origin, float radius, Vec3 direction,
                                      float max_distance = kMaxQueryDistance,
                                      const QueryFilter& filter = {}) const;
    // Colliders touching or inside the sphere, by id order.
    std::vector<ColliderId> overlap_sphere(Vec3 center, float radius,
                                           const QueryFilter& filter = {}) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
