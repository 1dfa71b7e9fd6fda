// PhysicsSystem: the physics world as an engine service, bound to nodes.
#include "engine/physics/physics_system.h"
#include "engine/physics/trigger_relay.h"

#include "engine/core/log.h"

#include <algorithm>

namespace eng {

namespace {

// Packs slot index and generation into one map key, index in the high 32 bits: index 3, generation
// 2 gives 0x0000000300000002. The generation keeps an id held from an earlier use of a slot from
// matching the collider that uses the slot now.
uint64_t key_of(ColliderId id) {
    return (uint64_t(id.index) << 32) | id.generation;
}
// Same packing for the node id, slot high and generation low. It is stored as the `user` value of
// both colliders and bodies.
uint64_t user_of(const Node& n) {
    return (uint64_t(n.id().slot) << 32) | n.id().generation;
}

// The engine's own step replaces whatever `fixed_delta` the caller passed, so one world step
// covers the same time as one engine fixed step. `desc` is taken by value, so the caller's copy is
// unchanged.
PhysicsDesc with_engine_step(const Engine& engine, PhysicsDesc desc) {
    desc.fixed_delta = engine.time().fixed_delta;
    return desc;
}

// Calls one trigger hook on every live component of `node`.
void call_hooks(Node* node, TriggerPhase phase, Collider& other) {
    if (!node || !node->active_in_hierarchy()) return;
    for (Component* c : node->get_components<Component>()) {
        // Tested right before each call, so a component switched off by an earlier hook in this
        // same loop is not called.
        if (!c->is_active_and_enabled()) continue;
        switch (phase) {
        case TriggerPhase::Enter:
            c->on_trigger_enter(other);
            break;
        case TriggerPhase::Stay:
            c->on_trigger_stay(other);
            break;
        case TriggerPhase::Exit:
            c->on_trigger_exit(other);
            break;
        }
    }
}

// `self`'s node hears about `other`, and so does its body's node when that is another one.
void deliver(Collider& self, Collider& other, TriggerPhase phase) {
    Node* n = self.node();
    call_hooks(n, phase, other);
    // The comparison with `n` stops the hooks from running twice when collider and Rigidbody share
    // a node.
    if (Rigidbody* rb = self.attached_rigidbody(); rb && rb->node() != n)
        call_hooks(rb->node(), phase, other);
}

} // namespace

PhysicsSystem::PhysicsSystem(Engine& engine, const PhysicsDesc& desc)
    : world_(with_engine_step(engine, desc)) {}

PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem& PhysicsSystem::of(Engine& engine) {
    // The first call creates and registers the service with its default description; later calls
    // find that one.
    if (PhysicsSystem* s = engine.service<PhysicsSystem>()) return *s;
    return engine.add_service(std::make_unique<PhysicsSystem>(engine));
}

// ---------------------------------------------------------------------------------------------
// Components coming and going

void PhysicsSystem::add_collider(Collider& c) {
    Node* n = c.node();
    // A collider that still has its world record is switched back on instead of being created a
    // second time, so its id and its entries in `by_id_` and `colliders_` stay as they were.
    if (world_.valid(c.id_)) {
        world_.set_collider_enabled(c.id_, true);
        // No real transform version equals this value, so the sync below cannot take the pose it
        // last saw as current.
        c.seen_version_ = ~0ull;
        c.sync(*this);
        return;
    }
    ColliderDesc d;
    d.shape = c.shape();
    d.position = n->position();
    d.rotation = n->rotation();
    d.scale = n->lossy_scale();
    d.layer = n->layer();
    d.is_trigger = c.is_trigger;
    d.user = user_of(*n);
    c.id_ = world_.create_collider(d);
    // On failure the component stays unregistered with a null id, so the next `add_collider` call
    // takes the creation path again.
    if (!c.id_) {
        log_warn("physics: the collider on ", n->path(), " could not be made (see above)");
        return;
    }
    // The applied values record what the world was just given, so later syncs can tell a changed
    // field from an untouched one.
    c.applied_shape_ = d.shape;
    c.applied_scale_ = d.scale;
    c.applied_position_ = d.position;
    c.applied_rotation_ = d.rotation;
    c.applied_trigger_ = d.is_trigger;
    c.applied_layer_ = d.layer;
    c.seen_version_ = ~0ull; // look for a body now
    by_id_[key_of(c.id_)] = &c;
    colliders_.emplace_back(&c);
    // Makes the next `sync()` a full one, even if no node moves before it.
    ++changes_;
    c.sync(*this);
}

void PhysicsSystem::remove_collider(Collider& c) {
    // Covers a collider that was never made and one already removed, so a repeated call does
    // nothing.
    if (!world_.valid(c.id_)) return;
    ++changes_;
    // The other side of each trigger pair hears the exit now, while both still exist.
    for (const TriggerEvent& e : world_.trigger_pairs(c.id_)) {
        // `c` can be on either side of the pair, so the id that is not its own is looked up. This
        // needs `by_id_` intact, which is why the erase comes after the loop.
        Collider* other = collider(e.trigger == c.id_ ? e.other : e.trigger);
        if (other && other != &c && !other->node()->destroying())
            deliver(*other, c, TriggerPhase::Exit);
    }
    // The key is computed from `id_`, so the entry has to go before `id_` is cleared.
    by_id_.erase(key_of(c.id_));
    world_.destroy_collider(c.id_);
    c.id_ = {};
    // Handles whose component is already gone are swept out in the same pass.
    std::erase_if(colliders_, [&](const Handle<Collider>& h) { return !h || h.get() == &c; });
}

void PhysicsSystem::add_body(Rigidbody& b) {
    // A body that is already in the world is left alone, so activating twice cannot create a
    // duplicate.
    if (world_.valid(b.id_)) return;
    Node* n = b.node();
    b.id_ = world_.create_body({.position = n->position(),
                                .rotation = n->rotation(),
                                .mass = b.mass,
                                .use_gravity = b.use_gravity,
                                .is_kinematic = b.is_kinematic,
                                .freeze_rotation = b.freeze_rotation,
                                .drag = b.drag,
                                .angular_drag = b.angular_drag,
                                .max_angular_velocity = b.max_angular_velocity,
                                .user = user_of(*n)});
    if (!b.id_) {
        log_warn("physics: the Rigidbody on ", n->path(), " could not be made (see above)");
        return;
    }
    b.applied_mass_ = b.mass;
    b.applied_drag_ = b.drag;
    b.applied_angular_drag_ = b.angular_drag;
    b.applied_max_angular_ = b.max_angular_velocity;
    b.applied_gravity_ = b.use_gravity;
    b.applied_kinematic_ = b.is_kinematic;
    b.applied_freeze_ = b.freeze_rotation;
    // The body was created at the node's current pose, so this version counts as already written.
    // Without it the node would look as if game code had moved it.
    b.written_version_ = n->transform_version();
    bodies_.emplace_back(&b);
    // Raised whenever a body comes or goes, because either can change which Rigidbody a collider
    // belongs to. It must precede the collider syncs below so that they see the new value.
    ++body_epoch_;
    ++changes_;
    // Colliders already live under it join it now, not at the next step.
    for (Collider* c : n->get_components_in_children<Collider>())
        c->sync(*this);
}

void PhysicsSystem::remove_body(Rigidbody& b) {
    if (!world_.valid(b.id_)) return;
    world_.destroy_body(b.id_); // its colliders stay, static, until they find another body
    // From here `valid` fails for this component, so a second removal returns early and a later
    // `add_body` creates a fresh body.
    b.id_ = {};
    ++body_epoch_;
    ++changes_;
    std::erase_if(bodies_, [&](const Handle<Rigidbody>& h) { return !h || h.get() == &b; });
}

// Null for an unknown or removed id, and also when the handle's component no longer exists.
// Callers rely on this to drop stale events and hits.
Collider* PhysicsSystem::collider(ColliderId id) const {
    auto it = by_id_.find(key_of(id));
    return it == by_id_.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------------------------------------
// Stepping

void PhysicsSystem::sync() {
    // Queries come many to a frame; between them usually nothing has moved, and then only the
    // fields (shape, trigger, layer, mass...) need a look.
    const bool moves = transform_epoch() != synced_transforms_ || changes_ != synced_changes_;
    // Bodies first, so colliders compute their place on a body from its current pose.
    for (size_t i = 0; i < bodies_.size(); ++i)
        if (Rigidbody* b = bodies_[i].get()) b->sync(*this, moves);
    // Indexing with a fresh size check each pass stays valid if the list grows during the loop,
    // where an iterator could dangle.
    for (size_t i = 0; i < colliders_.size(); ++i)
        if (Collider* c = colliders_[i].get()) c->sync(*this, moves);
    // A sync can move nodes only through bodies written back later, so the epoch read after
    // it is the one this sync has seen.
    synced_transforms_ = transform_epoch();
    // Example: with both counters at 7 and no transform change, the next sync checks fields only;
    // one `add_collider` makes `changes_` 8 and the next sync is full.
    synced_changes_ = changes_;
}

// The order matters: node changes go into the world, the world steps, body poses return to the
// nodes, and only then do trigger hooks run, so hooks see positions from after the step. The delta
// argument is unused because the world got its step length at construction.
void PhysicsSystem::fixed_step(Engine&, float) {
    sync();
    world_.step_fixed();
    for (size_t i = 0; i < bodies_.size(); ++i)
        if (Rigidbody* b = bodies_[i].get()) b->write_back(*this);
    // Hooks may enable, disable or destroy colliders: work from a copy.
    std::vector<TriggerEvent> events = world_.trigger_events();
    for (const TriggerEvent& e : events)
        dispatch(e);
}

void PhysicsSystem::dispatch(const TriggerEvent& e) {
    Collider* t = collider(e.trigger);
    Collider* o = collider(e.other);
    if (!t || !o) return; // a destroyed side was told when it went
    deliver(*t, *o, e.phase);
    // The first delivery may have destroyed either collider, so both ids are looked up again and
    // only the pointers compared, without touching a possibly dead object. If one is gone, the
    // second delivery is skipped.
    if (collider(e.trigger) == t && collider(e.other) == o) deliver(*o, *t, e.phase);
}

// ---------------------------------------------------------------------------------------------
// Queries

std::optional<PhysicsHit> PhysicsSystem::to_hit(const std::optional<RayHit>& h) const {
    if (!h) return std::nullopt;
    Collider* c = collider(h->collider);
    // A world hit with no live component behind it counts as a miss.
    if (!c) return std::nullopt;
    PhysicsHit out;
    out.collider = c;
    // A collider that is not on a body reports a null `rigidbody`.
    out.rigidbody = h->body ? c->attached_rigidbody() : nullptr;
    out.node = c->node();
    out.point = h->point;
    out.normal = h->normal;
    out.distance = h->distance;
    return out;
}

std::optional<PhysicsHit> PhysicsSystem::ray_cast(Vec3 origin, Vec3 direction, float max_distance,
                                                  uint32_t mask, bool triggers) {
    // Syncing first lets the ray see nodes moved or fields edited since the last step. The other
    // queries do the same.
    sync();
    return to_hit(world_.ray_cast(origin, direction, max_distance, {mask, triggers}));
}

std::vector<PhysicsHit> PhysicsSystem::ray_cast_all(Vec3 origin, Vec3 direction, float max_distance,
                                                    uint32_t mask, bool triggers) {
    sync();
    std::vector<PhysicsHit> out;
    // Hits keep the order the world returns them in; those without a live component are left out.
    for (const RayHit& h : world_.ray_cast_all(origin, direction, max_distance, {mask, triggers}))
        if (auto hit = to_hit(h)) out.push_back(*hit);
    return out;
}

std::optional<PhysicsHit> PhysicsSystem::line_cast(Vec3 from, Vec3 to, uint32_t mask,
                                                   bool triggers) {
    sync();
    return to_hit(world_.line_cast(from, to, {mask, triggers}));
}

std::optional<PhysicsHit> PhysicsSystem::sphere_cast(Vec3 origin, float radius, Vec3 direction,
                                                     float max_distance, uint32_t mask,
                                                     bool triggers) {
    sync();
    return to_hit(world_.sphere_cast(origin, radius, direction, max_distance, {mask, triggers}));
}

std::vector<Collider*> PhysicsSystem::overlap_sphere(Vec3 center, float radius, uint32_t mask,
                                                     bool triggers) {
    sync();
    std::vector<Collider*> out;
    for (ColliderId id : world_.overlap_sphere(center, radius, {mask, triggers}))
        if (Collider* c = collider(id)) out.push_back(c);
    return out;
}

void PhysicsSystem::ignore_collision(Collider& a, Collider& b, bool ignore) {
    // The rule is stored against world ids, not components. A collider that is removed and created
    // again has a new id, so the pair must be set again.
    world_.ignore_collision(a.collider_id(), b.collider_id(), ignore);
}

// ---------------------------------------------------------------------------------------------
// Registry

namespace {
// The fields every collider shares live on the base class.
template <class T> void collider_fields(TypeBuilder<T>& b) {
    // `&T::center` has type `Vec3 Collider::*` because the member is declared in the base. The
    // cast turns it into a member pointer of `T`, the type this builder describes.
    b.field("center", static_cast<Vec3 T::*>(&T::center))
        .field("is_trigger", static_cast<bool T::*>(&T::is_trigger));
}
} // namespace

void register_physics_types(TypeRegistry& reg) {
    register_trigger_relay(reg);
    const std::vector<std::string> axes{"X", "Y", "Z"};
    auto box = reg.add<BoxCollider>("BoxCollider");
    box.field("size", &BoxCollider::size);
    collider_fields(box);
    auto sphere = reg.add<SphereCollider>("SphereCollider");
    sphere.field("radius", &SphereCollider::radius);
    collider_fields(sphere);
    auto capsule = reg.add<CapsuleCollider>("CapsuleCollider");
    capsule.field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction, axes);
    collider_fields(capsule);
    auto mesh = reg.add<MeshCollider>("MeshCollider");
    // The labels follow the order of `MeshCollider::Kind`, from Box at 0 to Custom at 6, so a new
    // kind needs its label at the same position. The range belongs to `segments`, the field just
    // before it.
    mesh.field("mesh", &MeshCollider::mesh,
               {"Box", "Sphere", "Capsule", "Cylinder", "Cone", "Plane", "Custom"})
        .field("size", &MeshCollider::size)
        .field("radius", &MeshCollider::radius)
        .field("height", &MeshCollider::height)
        .field("segments", &MeshCollider::segments)
        .range(3, MeshCollider::kMaxSegments)
        .field("vertices", &MeshCollider::vertices)
        .field("triangles", &MeshCollider::triangles);
    collider_fields(mesh);
    auto terrain = reg.add<TerrainCollider>("TerrainCollider");
    // The limit on `heights` matches the largest grid: 1024 cells need 1025 points per side, so
    // 1,050,625 values. The default 96 cells would need 97 * 97 = 9409.
    terrain.field("cells", &TerrainCollider::cells)
        .range(1, TerrainCollider::kMaxCells)
        .field("size", &TerrainCollider::size)
        .field("height", &TerrainCollider::height)
        .field("seed", &TerrainCollider::seed)
        .field("octaves", &TerrainCollider::octaves)
        .range(0, TerrainCollider::kMaxOctaves)
        .field("feature_size", &TerrainCollider::feature_size)
        .field("flatten_radius", &TerrainCollider::flatten_radius)
        .field("heights", &TerrainCollider::heights)
        .max_count(size_t(TerrainCollider::kMaxCells + 1) * size_t(TerrainCollider::kMaxCells + 1));
    collider_fields(terrain);
    // Only the settings are registered; velocity, pose and sleep state are reached through methods
    // and are not fields.
    reg.add<Rigidbody>("Rigidbody")
        .field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angular_drag", &Rigidbody::angular_drag)
        .field("use_gravity", &Rigidbody::use_gravity)
        .field("is_kinematic", &Rigidbody::is_kinematic)
        .field("freeze_rotation", &Rigidbody::freeze_rotation)
        .field("max_angular_velocity", &Rigidbody::max_angular_velocity);
}

} // namespace eng
