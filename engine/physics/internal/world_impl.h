// Internals of PhysicsWorld: the records behind the ids and their Bullet objects.
// Only engine/physics/*.cpp include this; Bullet types never leave the module.
#pragma once

#include "engine/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <map>
#include <set>
#include <utility>

namespace eng {

constexpr uint32_t kNoIndex = 0xffffffffu;

// Where a collider's shape currently lives in the Bullet world.
enum class Placement {
    None,       // disabled: not in the world
    Standalone, // its own btCollisionObject (static solids and every trigger)
    Direct,     // the body's only solid collider, at the body origin: the body's own shape
    Child,      // a child of the body's compound shape
};

// btCollisionObject user index 2 tells which table user index 1 points into.
enum : int { kObjectCollider = 1, kObjectBody = 2 };

struct ColliderRec {
    uint32_t generation = 0;
    bool alive = false;
    ShapeDesc shape;
    Vec3 scale{1};
    Vec3 position{0}; // world (static) or relative to the body
    Quat rotation{1, 0, 0, 0};
    int layer = 0;
    bool is_trigger = false;
    bool enabled = true;
    uint64_t user = 0;
    uint32_t body = kNoIndex;
    uint32_t attach_order = 0; // keeps a body's compound in a stable order

    // Scaled dimensions, metres, for the "starts inside" test.
    Vec3 half_extents{0.5f};
    float radius = 0.5f;
    float half_segment = 0; // capsule: half the distance between the cap centres
    int axis = 1;

    std::unique_ptr<btCollisionShape> bt_shape;
    std::unique_ptr<btTriangleIndexVertexArray> mesh_array;
    std::vector<float> mesh_vertices;
    std::vector<int> mesh_indices;
    std::vector<float> heights;
    btTransform offset = btTransform::getIdentity(); // centre offset inside the collider pose

    std::unique_ptr<btCollisionObject> object; // standalone object, when placed so
    Placement placement = Placement::None;
    int child_index = -1;
};

struct BodyRec {
    uint32_t generation = 0;
    bool alive = false;
    float mass = 1;
    bool use_gravity = true;
    bool kinematic = false;
    bool freeze_rotation = false;
    float drag = 0;
    float angular_drag = 0.05f;
    float max_angular_velocity = 7;
    uint64_t user = 0;

    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<uint32_t> colliders; // attached colliders, attach order
    std::vector<uint32_t> children;  // solid colliders in the body's shape (compound order)
    bool in_world = false;
};

struct PairKey {
    uint32_t trigger_index, trigger_gen, other_index, other_gen;
    auto tie() const { return std::tie(trigger_index, trigger_gen, other_index, other_gen); }
    friend bool operator<(const PairKey& a, const PairKey& b) { return a.tie() < b.tie(); }
};
struct PairInfo {
    uint64_t trigger_user = 0, other_user = 0;
};

class OverlapFilter;

struct PhysicsWorld::Impl {
    explicit Impl(const PhysicsDesc& desc);
    ~Impl();

    PhysicsDesc desc;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<OverlapFilter> filter;

    std::vector<ColliderRec> colliders;
    std::vector<uint32_t> free_colliders;
    std::vector<BodyRec> bodies;
    std::vector<uint32_t> free_bodies;
    std::set<std::pair<uint64_t, uint64_t>> ignored; // packed (index, generation) keys, low first
    uint32_t attach_counter = 0;
    size_t live_colliders = 0, live_bodies = 0;

    // Standalone objects (static colliders, triggers) added since the broadphase tree was last
    // rebuilt. One-by-one inserts (a level loading) leave a deep tree that slows every later
    // insert and query, so the insert that brings the tree to twice its size at the last
    // rebuild rebuilds it: the rebuilds of a load cost about two of its final tree, and no
    // query or step ever waits on one.
    size_t inserts_since_rebuild = 0;
    void note_broadphase_insert();

    double accumulator = 0;
    uint64_t steps = 0;
    std::map<PairKey, PairInfo> overlaps;
    std::vector<TriggerEvent> events;

    // --- lookups ---
    ColliderRec* col(ColliderId id);
    const ColliderRec* col(ColliderId id) const;
    BodyRec* body(BodyId id);
    const BodyRec* body(BodyId id) const;
    ColliderId id_of(uint32_t index) const { return {index, colliders[index].generation}; }
    BodyId body_id_of(uint32_t index) const { return {index, bodies[index].generation}; }
    // The collider an object (plus a compound child index, or -1) stands for; kNoIndex if none.
    uint32_t collider_of(const btCollisionObject* object, int child) const;
    // Union of layer bits of the colliders an object stands for (for broadphase culls).
    uint32_t object_layer_bits(const btCollisionObject* object) const;
    bool object_is_trigger(const btCollisionObject* object) const;

    // --- collider plumbing ---
    bool build_shape(ColliderRec& c); // false (logged) when the shape cannot be built
    void remove_from_world(ColliderRec& c);
    void place(uint32_t index);
    void rebuild_body(uint32_t body_index);
    btTransform collider_world_transform(const ColliderRec& c) const; // includes the offset
    void sync_attached_standalone(const BodyRec& b);                  // triggers riding on a body
    void readd_object_of(uint32_t collider_index);                    // refreshes broadphase pairs
    bool pair_ignored(uint32_t a, uint32_t b) const;
    bool colliders_interact(uint32_t a, uint32_t b) const; // layers, ignores, same body
    bool point_inside(const ColliderRec& c, const btVector3& world_point) const;

    // --- body plumbing ---
    void apply_mass(BodyRec& b);
    void apply_damping(BodyRec& b);
    void apply_gravity_flag(BodyRec& b);

    // --- stepping ---
    void update_triggers();
};

// Conversions between our maths and Bullet's.
inline btVector3 to_bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion to_bt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Vec3 from_bt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quat from_bt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform make_transform(Vec3 p, const Quat& q) {
    return btTransform(to_bt(q), to_bt(p));
}

} // namespace eng
