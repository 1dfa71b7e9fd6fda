// Collider and rigid-body components: the physics world bound to scene nodes.
//
// What it does: `BoxCollider`, `SphereCollider`, `CapsuleCollider`, `MeshCollider` and
// `TerrainCollider` give their node a collider in the PhysicsSystem's world; `Rigidbody` makes
// the node (and the colliders on it and below it) a simulated body. Colliders without a body
// follow their node's transform; a dynamic body writes its pose back to its node after every
// step, and a node moved by game code moves its body with it (a kinematic body is moved that
// way only). The fields are read again before every step and query, so changing `size`,
// `is_trigger`, `mass` or the node's layer takes effect at once. Trigger contacts call
// `on_trigger_enter/stay/exit(Collider& other)` on the components of both nodes (and of the
// node carrying the Rigidbody, when that is another node), in frame phase 2.
//
// A collider destroyed while inside a trigger: the exit is delivered at once, as it goes, to
// the other side (unless that is being destroyed too). A disabled or deactivated one: the
// exit comes with the next step.
//
// What it does not do: collision (non-trigger) contact callbacks; moving mesh or terrain
// colliders (they stay static even under a Rigidbody).
//
//   Node* crate = scene.create_node("Crate");
//   crate->add_component<BoxCollider>()->size = {1, 1, 1};
//   crate->add_component<Rigidbody>()->mass = 5;
//   if (auto hit = PhysicsSystem::of(engine).ray_cast(eye, fwd, 1000)) hit->node->...;
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_world.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {

class PhysicsSystem;
class Rigidbody;

// The common base of every collider component.
class Collider : public Component {
public:
    bool is_trigger = false;
    Vec3 center{0}; // offset in the node's local space

    const std::string& tag() const;
    // The Rigidbody this collider moves with (on its node or a parent), or null.
    Rigidbody* attached_rigidbody() const;
    // The world collider behind it; null while inactive.
    ColliderId collider_id() const { return id_; }

    void on_activate() override;
    void on_deactivate() override;
    void on_destroy() override;

protected:
    // The shape the fields describe (centre included; unscaled).
    virtual ShapeDesc shape() const = 0;

private:
    friend class PhysicsSystem;
    // `moves` false: no node has moved and no collider or body came or went since the last
    // sync, so only the fields are checked.
    void sync(PhysicsSystem& sys, bool moves = true);

    ColliderId id_;
    Handle<Rigidbody> body_;
    uint64_t seen_version_ = ~0ull;
    uint64_t seen_epoch_ = ~0ull;
    uint64_t seen_hierarchy_ = ~0ull;
    ShapeDesc applied_shape_;
    Vec3 applied_scale_{1};
    Vec3 applied_position_{0};
    Quat applied_rotation_{1, 0, 0, 0};
    bool applied_trigger_ = false;
    int applied_layer_ = 0;
};

class BoxCollider : public Collider {
public:
    Vec3 size{1}; // metres, in the node's local space
protected:
    ShapeDesc shape() const override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

protected:
    ShapeDesc shape() const override;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f; // end to end, caps included
    Axis direction = Axis::Y;

protected:
    ShapeDesc shape() const override;
};

// A static triangle mesh: one of the generated primitives, or explicit triangles.
class MeshCollider : public Collider {
public:
    enum class Kind { Box, Sphere, Capsule, Cylinder, Cone, Plane, Custom };
    Kind mesh = Kind::Box;
    Vec3 size{1};        // Box edges; Plane uses x and z
    float radius = 0.5f; // Sphere, Capsule, Cylinder, Cone
    float height = 2.0f; // Capsule, Cylinder, Cone
    int segments = 12;   // around the axis; content: 3..kMaxSegments
    static constexpr int kMaxSegments = 256;
    std::vector<Vec3> vertices; // Custom
    std::vector<int> triangles; // Custom: three vertex indices per triangle

protected:
    ShapeDesc shape() const override;

private:
    struct Recipe;
    mutable std::shared_ptr<const TriangleMesh> cached_;
    mutable std::shared_ptr<const Recipe> cached_recipe_;
};

// A height-field: generated from a seeded description (the same one the terrain renderer
// uses, so what is drawn is what is hit) or given as explicit heights.
class TerrainCollider : public Collider {
public:
    // Content limits (a count sizes memory: 1024 cells are 1 M heights).
    static constexpr int kMaxCells = 1024, kMaxOctaves = 12;
    int cells = 96;    // quads per side, 1..kMaxCells
    float size = 600;  // metres per side, centred on the node
    float height = 60; // metres between the lowest and highest possible point
    int seed = 1;
    int octaves = 5; // 0..kMaxOctaves
    float feature_size = 180;
    float flatten_radius = 0;
    // When not empty: (cells + 1)^2 heights in metres, row-major along +X then +Z.
    std::vector<float> heights;

protected:
    ShapeDesc shape() const override;

private:
    struct Recipe;
    mutable std::shared_ptr<const HeightFieldData> cached_;
    mutable std::shared_ptr<const Recipe> cached_recipe_;
};

class Rigidbody : public Component {
public:
    float mass = 1; // kilograms
    float drag = 0;
    float angular_drag = 0.05f;
    bool use_gravity = true;
    bool is_kinematic = false;
    bool freeze_rotation = false;
    float max_angular_velocity = 7; // radians per second

    Vec3 velocity() const;
    void set_velocity(Vec3 metres_per_second);
    Vec3 angular_velocity() const; // radians per second
    void set_angular_velocity(Vec3 radians_per_second);
    void add_force(Vec3 force, ForceMode mode = ForceMode::Force);
    void add_force_at_position(Vec3 force, Vec3 world_point, ForceMode mode = ForceMode::Force);
    void add_torque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void add_relative_torque(Vec3 torque, ForceMode mode = ForceMode::Force);
    bool is_sleeping() const;
    void wake_up();
    void sleep();
    // The simulated pose (equal to the node's after each step).
    Vec3 position() const;
    Quat rotation() const;
    BodyId body_id() const { return id_; }

    void on_activate() override;
    void on_deactivate() override;
    void on_destroy() override;

private:
    friend class PhysicsSystem;
    void apply_fields(PhysicsWorld& w);
    void sync(PhysicsSystem& sys, bool moves = true);
    void write_back(PhysicsSystem& sys);
    PhysicsWorld* world() const;

    BodyId id_;
    uint64_t written_version_ = ~0ull;
    float applied_mass_ = 0, applied_drag_ = -1, applied_angular_drag_ = -1,
          applied_max_angular_ = -1;
    bool applied_gravity_ = true, applied_kinematic_ = false, applied_freeze_ = false;
};

} // namespace eng
