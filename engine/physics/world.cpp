// PhysicsWorld: colliders, bodies and their placement in the Bullet world.
#include "engine/core/log.h"
#include "engine/physics/internal/world_impl.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

bool finite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Quaternions from content are normalised; a zero one becomes identity.
Quat tidy(const Quat& q) {
    // Dividing by a length near zero would give infinities or NaN, so a length of 1e-6 or less
    // falls back to no rotation.
    float len = glm::length(q);
    return len > 1e-6f ? q / len : Quat(1, 0, 0, 0);
}

// Packs the index into the high 32 bits and the generation into the low ones: index 3, generation
// 2 gives 0x0000000300000002. With the generation in the key, a reused slot does not match the
// entries of its former collider.
uint64_t key_of(ColliderId id) {
    return (uint64_t(id.index) << 32) | id.generation;
}

// Puts the smaller key first, so (a, b) and (b, a) name the same entry in the ignored set.
std::pair<uint64_t, uint64_t> ordered(ColliderId a, ColliderId b) {
    uint64_t ka = key_of(a), kb = key_of(b);
    return ka < kb ? std::pair{ka, kb} : std::pair{kb, ka};
}

// The origin must lie within 1e-6 m of zero. The absolute value of w is tested because q and -q
// are the same rotation; the bound lets through turns of up to about 0.16 degrees.
bool is_identity(const btTransform& t) {
    return t.getOrigin().length2() < 1e-12f && std::abs(t.getRotation().w()) > 1 - 1e-6f;
}

constexpr float kMinDimension = 0.001f; // metres; smaller shapes are grown to this

} // namespace

// Pairs objects for the solver by layer matrix and ignored pairs. Triggers never reach the
// solver: their contacts are found by update_triggers.
class OverlapFilter : public btOverlapFilterCallback {
public:
    explicit OverlapFilter(const PhysicsWorld::Impl& w) : w_(w) {}
    // Bullet asks this when two bounding boxes start to overlap, and with this callback set it
    // skips its own group and mask test. The answer is not asked again while the pair lasts, so a
    // change to layers or ignored pairs must go through readd_object_of.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        // The solver moves neither of two static or kinematic objects, so a contact between them
        // would have no effect.
        if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
        if (w_.object_is_trigger(a) || w_.object_is_trigger(b)) return false;
        return objects_interact(a, b);
    }

private:
    // Gives both kinds of object as a list of collider indices without allocating. For a body,
    // `first` points into its children; otherwise it points at the caller's `single`, which must
    // live as long as the list is read.
    void colliders_of(const btCollisionObject* o, const uint32_t*& first, size_t& n,
                      uint32_t& single) const {
        if (o->getUserIndex2() == kObjectBody) {
            const auto& ch = w_.bodies[size_t(o->getUserIndex())].children;
            first = ch.data();
            n = ch.size();
        } else {
            single = uint32_t(o->getUserIndex());
            first = &single;
            n = 1;
        }
    }
    bool objects_interact(const btCollisionObject* a, const btCollisionObject* b) const {
        const uint32_t *fa, *fb;
        size_t na, nb;
        uint32_t sa, sb;
        colliders_of(a, fa, na, sa);
        colliders_of(b, fb, nb, sb);
        // One interacting pair is enough to let the whole objects collide, which is why a body
        // collides on the union of its colliders' layers. A body without solid colliders has an
        // empty list and pairs with nothing.
        for (size_t i = 0; i < na; ++i)
            for (size_t j = 0; j < nb; ++j)
                if (w_.colliders_interact(fa[i], fb[j])) return true;
        return false;
    }
    const PhysicsWorld::Impl& w_;
};

// ---------------------------------------------------------------------------------------------
// LayerMatrix

bool LayerMatrix::collides(int a, int b) const {
    // Besides being meaningless as layers, values outside 0..31 would index past the rows or shift
    // by an undefined amount.
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return (rows[size_t(a)] >> b) & 1u;
}

void LayerMatrix::set(int a, int b, bool collide) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        log_warn("physics: layer pair ", a, ",", b, " is outside 0..31; ignored");
        return;
    }
    // Both rows are written to keep the matrix symmetric, because `collides` reads just the row of
    // its first argument. For example, set(2, 5, false) clears bit 5 of rows[2] and bit 2 of
    // rows[5].
    if (collide) {
        rows[size_t(a)] |= 1u << b;
        rows[size_t(b)] |= 1u << a;
    } else {
        rows[size_t(a)] &= ~(1u << b);
        rows[size_t(b)] &= ~(1u << a);
    }
}

// ---------------------------------------------------------------------------------------------
// Impl: construction and lookups

PhysicsWorld::Impl::Impl(const PhysicsDesc& d) : desc(d) {
    // Written as !(x > 0) so that NaN, which fails every comparison, is refused along with zero
    // and negative values.
    if (!(desc.fixed_delta > 0) || !std::isfinite(desc.fixed_delta)) {
        log_warn("physics: fixed step ", desc.fixed_delta, " s is not positive; using 0.02 s");
        desc.fixed_delta = 0.02f;
    }
    desc.max_steps_per_frame = std::max(1, desc.max_steps_per_frame);
    // The Bullet world keeps plain pointers to these four objects and owns none of them, so they
    // are built before it and must outlive it.
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                      solver.get(), config.get());
    filter = std::make_unique<OverlapFilter>(*this);
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    // Static colliders sleep and are re-bounded only when they move (see place / set pose).
    world->setForceUpdateAllAabbs(false);
    if (!is_finite(desc.gravity)) desc.gravity = {0, -9.81f, 0};
    world->setGravity(to_bt(desc.gravity));
}

PhysicsWorld::Impl::~Impl() {
    // Objects leave the world before their shapes and the world itself go.
    for (auto& b : bodies)
        if (b.in_world) world->removeRigidBody(b.rb.get());
    // Only Standalone colliders have an object of their own in the world; Direct and Child ones
    // left with their body in the loop above.
    for (auto& c : colliders)
        if (c.placement == Placement::Standalone) world->removeCollisionObject(c.object.get());
}

// Resolves an id to its record, or null when the index is out of range, the slot is free, or the
// slot has since been given to another collider, which shows as a different generation. The public
// collider calls rely on this to ignore stale ids.
ColliderRec* PhysicsWorld::Impl::col(ColliderId id) {
    if (id.index >= colliders.size()) return nullptr;
    ColliderRec& c = colliders[id.index];
    return c.alive && c.generation == id.generation ? &c : nullptr;
}
const ColliderRec* PhysicsWorld::Impl::col(ColliderId id) const {
    return const_cast<Impl*>(this)->col(id);
}
BodyRec* PhysicsWorld::Impl::body(BodyId id) {
    if (id.index >= bodies.size()) return nullptr;
    BodyRec& b = bodies[id.index];
    return b.alive && b.generation == id.generation ? &b : nullptr;
}
const BodyRec* PhysicsWorld::Impl::body(BodyId id) const {
    return const_cast<Impl*>(this)->body(id);
}

// Maps a Bullet object, plus the child index of a hit, back to a collider index. A body with one
// child needs no child index, as its shape may be in use without a compound. Otherwise the index
// counts into `children`, which matches the compound because rebuild_body adds the shapes in that
// order.
uint32_t PhysicsWorld::Impl::collider_of(const btCollisionObject* o, int child) const {
    if (o->getUserIndex2() == kObjectCollider) return uint32_t(o->getUserIndex());
    if (o->getUserIndex2() != kObjectBody) return kNoIndex;
    const BodyRec& b = bodies[size_t(o->getUserIndex())];
    if (b.children.size() == 1) return b.children[0];
    if (child >= 0 && size_t(child) < b.children.size()) return b.children[size_t(child)];
    return kNoIndex;
}

uint32_t PhysicsWorld::Impl::object_layer_bits(const btCollisionObject* o) const {
    if (o->getUserIndex2() == kObjectCollider)
        return 1u << colliders[size_t(o->getUserIndex())].layer;
    // A body answers with one bit for each layer its solid colliders use: layers 0 and 3 give
    // binary 1001. Without solid colliders the result is 0.
    uint32_t bits = 0;
    if (o->getUserIndex2() == kObjectBody)
        for (uint32_t ci : bodies[size_t(o->getUserIndex())].children)
            bits |= 1u << colliders[ci].layer;
    return bits;
}

// A body object is never a trigger, since rebuild_body leaves trigger colliders out of `children`
// and place gives them an object of their own.
bool PhysicsWorld::Impl::object_is_trigger(const btCollisionObject* o) const {
    return o->getUserIndex2() == kObjectCollider && colliders[size_t(o->getUserIndex())].is_trigger;
}

bool PhysicsWorld::Impl::pair_ignored(uint32_t a, uint32_t b) const {
    if (ignored.empty()) return false;
    return ignored.count(ordered(id_of(a), id_of(b))) != 0;
}

// The pairing rule for two colliders: both alive and enabled, not on the same body, on layers that
// collide, and not ignored as a pair. Argument order makes no difference, because the matrix is
// symmetric and ignored pairs are stored in a fixed order.
bool PhysicsWorld::Impl::colliders_interact(uint32_t a, uint32_t b) const {
    if (a == b) return false;
    const ColliderRec& ca = colliders[a];
    const ColliderRec& cb = colliders[b];
    if (!ca.alive || !cb.alive || !ca.enabled || !cb.enabled) return false;
    if (ca.body != kNoIndex && ca.body == cb.body) return false;
    if (!desc.layers.collides(ca.layer, cb.layer)) return false;
    return !pair_ignored(a, b);
}

btTransform PhysicsWorld::Impl::collider_world_transform(const ColliderRec& c) const {
    // Read right to left: the shape's offset, then the collider's pose, then the body's. An offset
    // of (0, 0.5, 0) on a collider at (0, 1, 0) gives (0, 1.5, 0); on an unrotated body at (10, 0,
    // 0) that becomes (10, 1.5, 0).
    btTransform pose = make_transform(c.position, c.rotation) * c.offset;
    if (c.body == kNoIndex) return pose;
    return bodies[c.body].rb->getWorldTransform() * pose;
}

bool PhysicsWorld::Impl::point_inside(const ColliderRec& c, const btVector3& p) const {
    constexpr float eps = 1e-4f;
    // The transform includes the shape's offset, so in local space the shape is centred on the
    // origin and the tests below need just its dimensions. The tolerance counts points up to 0.1
    // mm outside as inside.
    btVector3 l = collider_world_transform(c).invXform(p);
    switch (c.shape.kind) {
    case ShapeKind::Box:
        return std::abs(l.x()) <= c.half_extents.x + eps &&
               std::abs(l.y()) <= c.half_extents.y + eps &&
               std::abs(l.z()) <= c.half_extents.z + eps;
    case ShapeKind::Sphere:
        return l.length() <= c.radius + eps;
    case ShapeKind::Capsule: {
        btVector3 axis(0, 0, 0);
        axis[c.axis] = 1;
        // Finds the nearest point on the capsule's inner segment, then compares the distance to it
        // with the radius. With half_segment 0.5 and radius 0.5, a point 0.9 up the axis clamps to
        // 0.5 and is 0.4 away, so it is inside.
        float t = std::clamp(float(l.dot(axis)), -c.half_segment, c.half_segment);
        return (l - axis * t).length() <= c.radius + eps;
    }
    case ShapeKind::Mesh:
    // These are surfaces without a volume, so no point counts as inside them.
    case ShapeKind::HeightField:
        return false;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Shapes

bool PhysicsWorld::Impl::build_shape(ColliderRec& c) {
    // Builds the Bullet shape and the derived dimensions from the record's description and scale.
    // The old shape is freed right away, so nothing in the world may still use it. On false the
    // record has no Bullet shape, and the caller must restore a good description or give up the
    // slot.
    const ShapeDesc& s = c.shape;
    Vec3 sc = glm::abs(c.scale);
    // The centre uses the signed scale, so a mirroring scale moves it to the other side; the
    // dimensions below use the absolute scale.
    c.offset = btTransform(btQuaternion::getIdentity(), to_bt(s.center * c.scale));
    c.bt_shape.reset();
    c.mesh_array.reset();
    switch (s.kind) {
    case ShapeKind::Box: {
        // A size of 2 with a scale of -3 gives a half extent of 3. The lower bound keeps a flat
        // box, such as one with a zero edge, from having no thickness.
        Vec3 half = glm::max(glm::abs(s.size * sc) * 0.5f, Vec3(kMinDimension));
        c.half_extents = half;
        auto box = std::make_unique<btBoxShape>(to_bt(half));
        // Limits the collision margin to a fifth of the thinnest half extent, so it cannot swallow
        // a small box: a half extent of 0.1 gives 0.02, while 0.5 gives the full 0.04.
        box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
        c.bt_shape = std::move(box);
        return true;
    }
    case ShapeKind::Sphere: {
        // A sphere cannot become an ellipsoid, so the largest axis of the scale counts: radius 0.5
        // with scale (1, 2, 1) gives radius 1.
        c.radius = std::max(std::abs(s.radius) * std::max({sc.x, sc.y, sc.z}), kMinDimension);
        c.bt_shape = std::make_unique<btSphereShape>(c.radius);
        return true;
    }
    case ShapeKind::Capsule: {
        // Relies on Axis listing X, Y, Z in that order, since the value is used as a vector index
        // here and in point_inside.
        c.axis = int(s.direction);
        float along = sc[c.axis];
        float across = std::max(sc[(c.axis + 1) % 3], sc[(c.axis + 2) % 3]);
        c.radius = std::max(std::abs(s.radius) * across, kMinDimension);
        float height = std::abs(s.height) * along;
        // The described height includes the caps, while Bullet wants the length between the cap
        // centres. Height 2 with radius 0.5 gives a half segment of 0.5 and a length of 1; height
        // 0.8 would go negative, so it is held at 0 and the capsule becomes a sphere.
        c.half_segment = std::max(0.0f, height * 0.5f - c.radius);
        float cyl = c.half_segment * 2;
        if (c.axis == 0)
            c.bt_shape = std::make_unique<btCapsuleShapeX>(c.radius, cyl);
        else if (c.axis == 1)
            c.bt_shape = std::make_unique<btCapsuleShape>(c.radius, cyl);
        else
            c.bt_shape = std::make_unique<btCapsuleShapeZ>(c.radius, cyl);
        return true;
    }
    case ShapeKind::Mesh: {
        const TriangleMesh* m = s.mesh.get();
        if (!m || m->indices.size() < 3 || m->indices.size() % 3 != 0) {
            log_warn("physics: mesh collider needs whole triangles (", m ? m->indices.size() : 0,
                     " indices); refused");
            return false;
        }
        // Each index is checked here because Bullet would read the vertex array with it unchecked.
        for (uint32_t i : m->indices)
            if (i >= m->vertices.size()) {
                log_warn("physics: mesh collider index ", i, " is past its ", m->vertices.size(),
                         " vertices; refused");
                return false;
            }
        // The record keeps its own scaled copy, because the Bullet vertex array stores pointers
        // and copies nothing. These two vectors must not change or be reallocated while the shape
        // exists.
        c.mesh_vertices.clear();
        c.mesh_vertices.reserve(m->vertices.size() * 3);
        for (Vec3 v : m->vertices) {
            if (!is_finite(v)) {
                log_warn("physics: mesh collider has a non-finite vertex; refused");
                return false;
            }
            Vec3 w = v * c.scale;
            c.mesh_vertices.insert(c.mesh_vertices.end(), {w.x, w.y, w.z});
        }
        c.mesh_indices.assign(m->indices.begin(), m->indices.end());
        // A mirroring scale turns the triangles inside out; keep the solid side solid.
        if (c.scale.x * c.scale.y * c.scale.z < 0)
            for (size_t t = 0; t + 2 < c.mesh_indices.size(); t += 3)
                std::swap(c.mesh_indices[t + 1], c.mesh_indices[t + 2]);
        c.mesh_array = std::make_unique<btTriangleIndexVertexArray>(
            int(c.mesh_indices.size() / 3), c.mesh_indices.data(), int(3 * sizeof(int)),
            int(m->vertices.size()), c.mesh_vertices.data(), int(3 * sizeof(float)));
        c.bt_shape = std::make_unique<btBvhTriangleMeshShape>(c.mesh_array.get(), true);
        return true;
    }
    case ShapeKind::HeightField: {
        const HeightFieldData* h = s.height_field.get();
        if (!h || h->samples_x < 2 || h->samples_z < 2 ||
            h->heights.size() != size_t(h->samples_x) * size_t(h->samples_z) ||
            !(h->spacing_x > 0) || !(h->spacing_z > 0)) {
            log_warn("physics: height-field needs at least 2 x 2 samples matching its heights "
                     "and positive spacing; refused");
            return false;
        }
        c.heights.resize(h->heights.size());
        // The range is taken from the scaled heights, so a negative Y scale still gives lo <= hi.
        // It also sets the offset below: heights from 2 to 6 have their middle at 4, so Bullet
        // puts the 6 at +2 and the added 4 brings it back to 6.
        float lo = INFINITY, hi = -INFINITY;
        for (size_t i = 0; i < h->heights.size(); ++i) {
            float v = h->heights[i] * c.scale.y;
            if (!std::isfinite(v)) {
                log_warn("physics: height-field has a non-finite height; refused");
                return false;
            }
            c.heights[i] = v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // The shape reads `c.heights` in place, so that vector must stay untouched while the shape
        // exists. The 1 selects Y as the up axis.
        auto hf = std::make_unique<btHeightfieldTerrainShape>(h->samples_x, h->samples_z,
                                                              c.heights.data(), lo, hi, 1, false);
        // Y stays at 1 because the scale is already in the heights; X and Z turn Bullet's one-unit
        // grid into metres.
        hf->setLocalScaling(btVector3(h->spacing_x * sc.x, 1, h->spacing_z * sc.z));
        hf->buildAccelerator();
        // Bullet centres the field's height range on its origin; ours keeps heights absolute.
        c.offset.setOrigin(c.offset.getOrigin() + btVector3(0, (lo + hi) * 0.5f, 0));
        c.bt_shape = std::move(hf);
        return true;
    }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Placement

namespace {
// Wakes the dynamic bodies among the objects whose bounding boxes meet the tested box. Returning
// true asks for the search to go on.
struct WakeBodies : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* p) override {
        auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
        if (auto* rb = btRigidBody::upcast(o); rb && !rb->isStaticOrKinematicObject())
            rb->activate(true);
        return true;
    }
};
// Bodies resting on a static collider wake when it moves or goes away.
void wake_bodies_touching(btBroadphaseInterface& bp, const btCollisionObject& o) {
    // Works on bounding boxes, so bodies that are merely close wake as well. The 5 cm of padding
    // catches a body that rests with a small gap. The object's current transform is used, so a
    // move needs one call before it and one after.
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    btVector3 pad(0.05f, 0.05f, 0.05f);
    WakeBodies cb;
    bp.aabbTest(lo - pad, hi + pad, cb);
}
} // namespace

void PhysicsWorld::Impl::remove_from_world(ColliderRec& c) {
    if (c.placement == Placement::Standalone) {
        // Without this, a sleeping body would stay hanging in the air once its support is gone.
        if (!c.is_trigger) wake_bodies_touching(*broadphase, *c.object);
        world->removeCollisionObject(c.object.get());
        c.placement = Placement::None;
    }
}

// Brings the Bullet world in line with the record: callers change alive, enabled, is_trigger or
// body, then call this. It first takes the collider out of its present place, then puts it where
// the record says: into a body's shape when solid and attached, otherwise as an object of its own.
void PhysicsWorld::Impl::place(uint32_t index) {
    ColliderRec& c = colliders[index];
    // The old body is read from `c.body`, so a caller that changes the body must take the collider
    // out first, with `enabled` off, as set_collider_body does.
    uint32_t was_in =
        (c.placement == Placement::Direct || c.placement == Placement::Child) ? c.body : kNoIndex;
    remove_from_world(c);
    bool wants_body = c.alive && c.enabled && c.body != kNoIndex && !c.is_trigger;
    // The rebuild drops this collider, because it takes in only living, enabled, solid ones.
    if (was_in != kNoIndex && (!wants_body || was_in != c.body)) rebuild_body(was_in);
    if (!c.alive || !c.enabled) return;
    if (wants_body) {
        rebuild_body(c.body);
        return;
    }
    // Created on first use and kept while the collider is disabled. The two user indices are how
    // the filter and collider_of get from a Bullet object back to the record.
    if (!c.object) {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setUserIndex(int(index));
        c.object->setUserIndex2(kObjectCollider);
    }
    // Set on each placement, since build_shape may have replaced the shape since the last one.
    c.object->setCollisionShape(c.bt_shape.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.is_trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object->setCollisionFlags(flags);
    c.object->setWorldTransform(collider_world_transform(c));
    world->addCollisionObject(c.object.get(), btBroadphaseProxy::StaticFilter,
                              btBroadphaseProxy::AllFilter);
    c.object->setActivationState(ISLAND_SLEEPING);
    c.placement = Placement::Standalone;
    note_broadphase_insert();
    // Bodies asleep where the collider now appears must wake to react to it.
    if (!c.is_trigger) wake_bodies_touching(*broadphase, *c.object);
}

// Takes the body out of the world, collects its solid colliders again, gives it a matching shape
// and mass, and puts it back. It is the one place where Direct and Child placements are assigned,
// so a change to a body's set of solid colliders has to pass through here.
void PhysicsWorld::Impl::rebuild_body(uint32_t bi) {
    BodyRec& b = bodies[bi];
    if (b.in_world) {
        world->removeRigidBody(b.rb.get());
        b.in_world = false;
    }
    // Clears the old members first, so a collider that no longer qualifies is not left marked as
    // part of the body.
    for (uint32_t ci : b.children) {
        ColliderRec& c = colliders[ci];
        if (c.placement == Placement::Direct || c.placement == Placement::Child) {
            c.placement = Placement::None;
            c.child_index = -1;
        }
    }
    b.children.clear();
    // A body that is no longer alive stops here, out of the world and with its colliders unplaced.
    if (!b.alive) return;
    for (uint32_t ci : b.colliders) {
        const ColliderRec& c = colliders[ci];
        if (c.alive && c.enabled && !c.is_trigger) b.children.push_back(ci);
    }
    // The old compound still holds pointers into the children; it goes once the body is out.
    std::unique_ptr<btCompoundShape> old = std::move(b.compound);
    auto local = [&](const ColliderRec& c) {
        return make_transform(c.position, c.rotation) * c.offset;
    };
    // A lone shape that sits exactly on the body's origin is used as it is, without the cost of a
    // compound. Any offset or rotation needs the compound, as a Bullet body has no other way to
    // shift its shape.
    if (b.children.size() == 1 && is_identity(local(colliders[b.children[0]]))) {
        ColliderRec& c = colliders[b.children[0]];
        b.rb->setCollisionShape(c.bt_shape.get());
        c.placement = Placement::Direct;
    } else {
        // This also serves a body without solid colliders: it gets an empty compound, so it still
        // has a shape and can move.
        b.compound = std::make_unique<btCompoundShape>(true, int(b.children.size()));
        for (size_t k = 0; k < b.children.size(); ++k) {
            ColliderRec& c = colliders[b.children[k]];
            b.compound->addChildShape(local(c), c.bt_shape.get());
            c.placement = Placement::Child;
            // Must equal the position in both `children` and the compound: set_collider_pose
            // updates the child by this number.
            c.child_index = int(k);
        }
        b.rb->setCollisionShape(b.compound.get());
    }
    // Comes after the shape, from which the inertia is worked out, and before the body is added,
    // because Bullet looks at the static and kinematic flags when adding.
    apply_mass(b);
    world->addRigidBody(b.rb.get());
    b.in_world = true;
    // Has to follow addRigidBody, which may itself set the body's gravity to that of the world.
    apply_gravity_flag(b);
    apply_damping(b);
    if (!b.kinematic) b.rb->activate(true);
}

// Inserting one at a time lets the bounding-box trees degrade, so they are rebuilt now and then.
// It takes at least 256 inserts and at least half as many inserts as leaves: 100 leaves wait for
// 256, 1,000 leaves for 500. That keeps the rebuild cost per insert small as the world grows.
void PhysicsWorld::Impl::note_broadphase_insert() {
    ++inserts_since_rebuild;
    const size_t leaves =
        size_t(broadphase->m_sets[0].m_leaves) + size_t(broadphase->m_sets[1].m_leaves);
    if (inserts_since_rebuild < 256 || 2 * inserts_since_rebuild < leaves) return;
    // Top-down splits down to groups of 8, which are then paired greedily. Bullet's own
    // optimize() pairs groups of 128 that way, cubic in the group size: for 50,000 boxes it
    // takes 0.3 s where this takes 18 ms, and rays run as fast through either tree.
    constexpr int kBottomUpLeaves = 8;
    broadphase->m_sets[0].optimizeTopDown(kBottomUpLeaves);
    broadphase->m_sets[1].optimizeTopDown(kBottomUpLeaves);
    inserts_since_rebuild = 0;
}

// Colliders on a body that have their own object, namely its triggers, do not follow the body in
// Bullet. This moves them to its current transform and refreshes their bounds, which the world
// does not do for sleeping objects.
void PhysicsWorld::Impl::sync_attached_standalone(const BodyRec& b) {
    for (uint32_t ci : b.colliders) {
        ColliderRec& c = colliders[ci];
        if (c.placement != Placement::Standalone) continue;
        c.object->setWorldTransform(collider_world_transform(c));
        world->updateSingleAabb(c.object.get());
    }
}

// Removes and adds the object again, which drops its existing pairs and makes Bullet ask the
// overlap filter afresh. A collider that is part of a body's shape takes the whole body with it;
// an unplaced one needs nothing, as it is filtered when placed.
void PhysicsWorld::Impl::readd_object_of(uint32_t ci) {
    ColliderRec& c = colliders[ci];
    if (c.placement == Placement::Standalone) {
        world->removeCollisionObject(c.object.get());
        world->addCollisionObject(c.object.get(), btBroadphaseProxy::StaticFilter,
                                  btBroadphaseProxy::AllFilter);
        c.object->setActivationState(ISLAND_SLEEPING);
    } else if (c.placement != Placement::None) {
        BodyRec& b = bodies[c.body];
        world->removeRigidBody(b.rb.get());
        world->addRigidBody(b.rb.get());
        apply_gravity_flag(b);
        if (!b.kinematic) b.rb->activate(true);
    }
}

// ---------------------------------------------------------------------------------------------
// Body properties

void PhysicsWorld::Impl::apply_mass(BodyRec& b) {
    btRigidBody& rb = *b.rb;
    if (b.kinematic) {
        rb.setMassProps(0, btVector3(0, 0, 0));
        // Setting a zero mass makes Bullet mark the body static, so that flag is cleared again and
        // replaced by the kinematic one.
        rb.setCollisionFlags((rb.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                             btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        // A kinematic body must not fall asleep, or a later move through its pose could go
        // unnoticed by the simulation.
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        btVector3 inertia(0, 0, 0);
        if (b.children.size() == 1) {
            colliders[b.children[0]].bt_shape->calculateLocalInertia(b.mass, inertia);
        } else if (b.compound && b.compound->getNumChildShapes() > 0) {
            b.compound->calculateLocalInertia(b.mass, inertia);
        } else {
            // This is 2/5 * m * r^2 with r = 0.5, so 10 kg gives 1. A zero inertia would leave a
            // body without solid colliders unable to turn under torque.
            float i = 0.4f * b.mass * 0.25f; // a solid ball of half a metre radius
            inertia.setValue(i, i, i);
        }
        rb.setMassProps(b.mass, inertia);
        rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Leaving kinematic mode lets the body sleep again. The forced variant is needed because
        // the plain setter does not leave DISABLE_DEACTIVATION.
        if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
    }
    rb.setAngularFactor(b.freeze_rotation ? 0.0f : 1.0f);
    // The zero factor above stops new torque from acting but leaves the present spin, which is
    // cleared here.
    if (b.freeze_rotation) rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.updateInertiaTensor();
}

// The flag tells Bullet not to hand this body the world's gravity. Without it, a later set_gravity
// or re-adding the body would overwrite the zero set here.
void PhysicsWorld::Impl::apply_gravity_flag(BodyRec& b) {
    btRigidBody& rb = *b.rb;
    if (b.use_gravity && !b.kinematic) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(world->getGravity());
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsWorld::Impl::apply_damping(BodyRec& b) {
    // Our drag divides velocity by (1 + drag * dt) per step; Bullet multiplies by
    // (1 - damping)^dt, so pick the damping that gives the same factor at our step.
    float dt = desc.fixed_delta;
    // Solves (1 - damping)^dt = 1 / (1 + drag * dt) for the damping. With drag 1 and dt 0.02 this
    // is 1 - 1.02^-50, about 0.63, and 0.37^0.02 is again about 1 / 1.02. Zero or negative drag
    // means no damping.
    auto convert = [dt](float drag) {
        if (drag <= 0) return 0.0f;
        return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
    };
    b.rb->setDamping(convert(b.drag), convert(b.angular_drag));
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld: settings

PhysicsWorld::PhysicsWorld(const PhysicsDesc& desc) : impl_(std::make_unique<Impl>(desc)) {}
// Defined here, where Impl is a complete type, because unique_ptr needs that to delete it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::set_gravity(Vec3 g) {
    if (!is_finite(g)) {
        log_warn("physics: refused non-finite gravity");
        return;
    }
    impl_->desc.gravity = g;
    impl_->world->setGravity(to_bt(g));
    // Bullet's own setGravity passes over sleeping bodies, so each living body is given the new
    // value here, and dynamic ones are woken to start falling the new way.
    for (auto& b : impl_->bodies)
        if (b.alive) {
            impl_->apply_gravity_flag(b);
            if (!b.kinematic) b.rb->activate(true);
        }
}
Vec3 PhysicsWorld::gravity() const {
    return impl_->desc.gravity;
}

void PhysicsWorld::set_layer_matrix(const LayerMatrix& layers) {
    // Stored before the objects are added again, since the overlap filter reads it from there.
    impl_->desc.layers = layers;
    // Existing pairs were made under the old matrix.
    for (uint32_t i = 0; i < impl_->colliders.size(); ++i)
        if (impl_->colliders[i].placement == Placement::Standalone) impl_->readd_object_of(i);
    // One child per body is enough, because readd_object_of adds the whole body again. A body
    // without children pairs with nothing under either matrix.
    for (auto& b : impl_->bodies)
        if (b.alive && b.in_world && !b.children.empty()) impl_->readd_object_of(b.children[0]);
}
const LayerMatrix& PhysicsWorld::layer_matrix() const {
    return impl_->desc.layers;
}
float PhysicsWorld::fixed_delta() const {
    return impl_->desc.fixed_delta;
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld: colliders

ColliderId PhysicsWorld::create_collider(const ColliderDesc& d) {
    // Input is checked before a slot is taken, so a refusal here changes nothing. A dead body, or
    // a mesh or height-field on a body, is not refused: the collider becomes static, and its
    // position is then read as a world pose.
    Impl& w = *impl_;
    if (!is_finite(d.position) || !finite(d.rotation) || !is_finite(d.scale) ||
        !is_finite(d.shape.center) || !is_finite(d.shape.size) || !std::isfinite(d.shape.radius) ||
        !std::isfinite(d.shape.height)) {
        log_warn("physics: refused a collider with a non-finite pose or size");
        return {};
    }
    if (d.layer < 0 || d.layer >= kLayerCount) {
        log_warn("physics: refused a collider on layer ", d.layer, " (layers are 0..31)");
        return {};
    }
    BodyRec* b = d.body ? w.body(d.body) : nullptr;
    if (d.body && !b)
        log_warn("physics: collider asked for a body that no longer exists; made static");
    if (b && (d.shape.kind == ShapeKind::Mesh || d.shape.kind == ShapeKind::HeightField)) {
        log_warn("physics: mesh and height-field colliders cannot move with a body; made static");
        b = nullptr;
    }
    uint32_t index;
    // Freed slots are used first; the generation raised below tells the new collider from the
    // former ones.
    if (!w.free_colliders.empty()) {
        index = w.free_colliders.back();
        w.free_colliders.pop_back();
    } else {
        index = uint32_t(w.colliders.size());
        w.colliders.emplace_back();
    }
    ColliderRec& c = w.colliders[index];
    c.shape = d.shape;
    c.scale = d.scale;
    c.position = d.position;
    c.rotation = tidy(d.rotation);
    c.layer = d.layer;
    c.is_trigger = d.is_trigger;
    c.enabled = d.enabled;
    c.user = d.user;
    c.body = kNoIndex;
    // The slot goes back without having been alive or given a new generation, so no id refers to
    // it.
    if (!w.build_shape(c)) {
        w.free_colliders.push_back(index);
        return {};
    }
    // Raising this makes ids held for the slot's former collider fail the check in `col`.
    c.generation += 1;
    c.alive = true;
    ++w.live_colliders;
    // The link goes both ways and must be complete before place runs: place reads `c.body`, and
    // rebuild_body walks the body's list.
    if (b) {
        c.body = d.body.index;
        c.attach_order = ++w.attach_counter;
        b->colliders.push_back(index);
    }
    w.place(index);
    return w.id_of(index);
}

void PhysicsWorld::destroy_collider(ColliderId id) {
    Impl& w = *impl_;
    ColliderRec* c = w.col(id);
    if (!c) return;
    // With `alive` off, the place call below takes the collider out and does not put it back. The
    // body link is cut only after that, because place needs it to find the body to rebuild.
    c->alive = false;
    w.place(id.index); // leaves the world (and its body's compound)
    if (c->body != kNoIndex) {
        auto& list = w.bodies[c->body].colliders;
        list.erase(std::remove(list.begin(), list.end(), id.index), list.end());
        c->body = kNoIndex;
    }
    // Drops the ignored pairs that name this collider, which could no longer match anything and
    // would pile up.
    for (auto it = w.ignored.begin(); it != w.ignored.end();) {
        uint64_t k = key_of(id);
        it = (it->first == k || it->second == k) ? w.ignored.erase(it) : std::next(it);
    }
    // Freed only now that neither the world nor a compound points at them. The generation and the
    // user value stay in the slot until it is reused.
    c->object.reset();
    c->bt_shape.reset();
    c->mesh_array.reset();
    c->shape = {};
    --w.live_colliders;
    w.free_colliders.push_back(id.index);
}

bool PhysicsWorld::valid(ColliderId id) const {
    return impl_->col(id) != nullptr;
}

void PhysicsWorld::set_collider_enabled(ColliderId id, bool on) {
    ColliderRec* c = impl_->col(id);
    // Returning on an unchanged value saves a needless rebuild of the body and keeps sleeping
    // bodies asleep.
    if (!c || c->enabled == on) return;
    c->enabled = on;
    impl_->place(id.index);
}
bool PhysicsWorld::collider_enabled(ColliderId id) const {
    const ColliderRec* c = impl_->col(id);
    return c && c->enabled;
}

void PhysicsWorld::set_collider_trigger(ColliderId id, bool on) {
    ColliderRec* c = impl_->col(id);
    if (!c || c->is_trigger == on) return;
    // For an attached collider this switches between being part of the body's shape and having its
    // own object, so it has to go through place.
    c->is_trigger = on;
    impl_->place(id.index);
}
bool PhysicsWorld::collider_is_trigger(ColliderId id) const {
    const ColliderRec* c = impl_->col(id);
    return c && c->is_trigger;
}

void PhysicsWorld::set_collider_layer(ColliderId id, int layer) {
    ColliderRec* c = impl_->col(id);
    if (!c || c->layer == layer) return;
    if (layer < 0 || layer >= kLayerCount) {
        log_warn("physics: refused layer ", layer, " (layers are 0..31)");
        return;
    }
    c->layer = layer;
    // Shape and pose are unchanged, so a full placement is not needed; the pairs just have to be
    // filtered again under the new layer.
    impl_->readd_object_of(id.index);
}
int PhysicsWorld::collider_layer(ColliderId id) const {
    const ColliderRec* c = impl_->col(id);
    return c ? c->layer : 0;
}

void PhysicsWorld::set_collider_user(ColliderId id, uint64_t user) {
    if (ColliderRec* c = impl_->col(id)) c->user = user;
}
uint64_t PhysicsWorld::collider_user(ColliderId id) const {
    const ColliderRec* c = impl_->col(id);
    return c ? c->user : 0;
}

void PhysicsWorld::set_collider_pose(ColliderId id, Vec3 position, Quat rotation) {
    Impl& w = *impl_;
    ColliderRec* c = w.col(id);
    if (!c) return;
    if (!is_finite(position) || !finite(rotation)) {
        log_warn("physics: refused a non-finite pose for a collider");
        return;
    }
    c->position = position;
    c->rotation = tidy(rotation);
    switch (c->placement) {
    // An unplaced collider just keeps the new pose, which place or rebuild_body reads when it
    // enters the world.
    case Placement::None:
        break;
    case Placement::Standalone:
        // Bodies are woken twice, around the old spot because their support may have left and
        // around the new one because something has arrived.
        if (!c->is_trigger) wake_bodies_touching(*w.broadphase, *c->object);
        c->object->setWorldTransform(w.collider_world_transform(*c));
        w.world->updateSingleAabb(c->object.get());
        if (!c->is_trigger) wake_bodies_touching(*w.broadphase, *c->object);
        break;
    case Placement::Direct:
        // Direct holds only for an identity pose, so the rebuild decides anew whether a compound
        // is needed.
        w.rebuild_body(c->body);
        break;
    case Placement::Child: {
        BodyRec& b = w.bodies[c->body];
        btTransform local = make_transform(c->position, c->rotation) * c->offset;
        // A lone child that has come back to the body's origin can do without its compound, so the
        // rebuild turns it into Direct.
        if (b.children.size() == 1 && is_identity(local)) {
            w.rebuild_body(c->body);
        } else {
            b.compound->updateChildTransform(c->child_index, local, true);
            if (b.in_world) w.world->updateSingleAabb(b.rb.get());
            if (!b.kinematic) b.rb->activate(true);
        }
        break;
    }
    }
}

void PhysicsWorld::set_collider_scale(ColliderId id, Vec3 scale) {
    ColliderRec* c = impl_->col(id);
    if (!c || c->scale == scale) return;
    if (!is_finite(scale)) {
        log_warn("physics: refused a non-finite collider scale");
        return;
    }
    c->scale = scale;
    // Scale is baked into the Bullet shape, so the shape is built again from its own description.
    // A copy is passed because the callee overwrites the record's shape.
    set_collider_shape(id, ShapeDesc(c->shape));
}

void PhysicsWorld::set_collider_shape(ColliderId id, const ShapeDesc& shape) {
    Impl& w = *impl_;
    ColliderRec* c = w.col(id);
    if (!c) return;
    if (!is_finite(shape.center) || !is_finite(shape.size) || !std::isfinite(shape.radius) ||
        !std::isfinite(shape.height)) {
        log_warn("physics: refused a non-finite collider shape");
        return;
    }
    if (c->body != kNoIndex &&
        (shape.kind == ShapeKind::Mesh || shape.kind == ShapeKind::HeightField)) {
        log_warn("physics: mesh and height-field colliders cannot move with a body; shape kept");
        return;
    }
    // Out of the world first: nothing may point at the old Bullet shape when it goes.
    bool was_enabled = c->enabled;
    // Disabling for a moment lets place do the removal, including the rebuild of the body. The
    // second place call, with the flag restored, puts the collider back only if it was enabled
    // before.
    c->enabled = false;
    w.place(id.index);
    // build_shape frees the old Bullet shape even when it fails, so after a refusal the shape is
    // built again from this saved description.
    ShapeDesc old = c->shape;
    c->shape = shape;
    if (!w.build_shape(*c)) {
        c->shape = old;
        w.build_shape(*c);
    }
    c->enabled = was_enabled;
    w.place(id.index);
}

ShapeDesc PhysicsWorld::collider_shape(ColliderId id) const {
    const ColliderRec* c = impl_->col(id);
    return c ? c->shape : ShapeDesc{};
}
Vec3 PhysicsWorld::collider_scale(ColliderId id) const {
    const ColliderRec* c = impl_->col(id);
    return c ? c->scale : Vec3(1);
}

// Moves a collider between static and attached, or from one body to another. A null or stale body
// id means static, in which case the local pose arguments are not used and the world pose is kept.
void PhysicsWorld::set_collider_body(ColliderId id, BodyId body_id, Vec3 local_position,
                                     Quat local_rotation) {
    Impl& w = *impl_;
    ColliderRec* c = w.col(id);
    if (!c) return;
    if (!is_finite(local_position) || !finite(local_rotation)) {
        log_warn("physics: refused a non-finite collider pose");
        return;
    }
    BodyRec* b = body_id ? w.body(body_id) : nullptr;
    if (b && (c->shape.kind == ShapeKind::Mesh || c->shape.kind == ShapeKind::HeightField)) {
        log_warn("physics: mesh and height-field colliders cannot move with a body; kept static");
        return;
    }
    uint32_t target = b ? body_id.index : kNoIndex;
    // Already on the wanted body, so just the pose changes; for a collider that is static and
    // stays so, nothing does.
    if (c->body == target) {
        if (b) set_collider_pose(id, local_position, local_rotation);
        return;
    }
    bool was_enabled = c->enabled;
    // The removal must happen while `c->body` still names the old body, since place finds the body
    // to rebuild through it.
    c->enabled = false;
    w.place(id.index); // out of the old body or standalone place
    if (c->body != kNoIndex) {
        // Static again: keep the world pose it had on the body.
        btTransform world_pose =
            w.bodies[c->body].rb->getWorldTransform() * make_transform(c->position, c->rotation);
        // When going straight to another body, the world pose stored here is overwritten by the
        // local pose below.
        auto& list = w.bodies[c->body].colliders;
        list.erase(std::remove(list.begin(), list.end(), id.index), list.end());
        c->body = kNoIndex;
        c->position = from_bt(world_pose.getOrigin());
        c->rotation = from_bt(world_pose.getRotation());
    }
    if (b) {
        c->body = target;
        c->position = local_position;
        c->rotation = tidy(local_rotation);
        c->attach_order = ++w.attach_counter;
        b->colliders.push_back(id.index);
    }
    c->enabled = was_enabled;
    w.place(id.index);
}

BodyId PhysicsWorld::collider_body(ColliderId id) const {
    const ColliderRec* c = impl_->col(id);
    // The id is made from the body's present record, so the caller gets its current generation; a
    // static collider answers with a null id.
    return c && c->body != kNoIndex ? impl_->body_id_of(c->body) : BodyId{};
}

Vec3 PhysicsWorld::collider_position(ColliderId id) const {
    const ColliderRec* c = impl_->col(id);
    if (!c) return Vec3(0);
    if (c->body == kNoIndex) return c->position;
    // An attached collider's stored position is relative to its body: (0, 1, 0) on an unrotated
    // body at (5, 0, 0) answers (5, 1, 0).
    return from_bt(impl_->bodies[c->body].rb->getWorldTransform() * to_bt(c->position));
}
Quat PhysicsWorld::collider_rotation(ColliderId id) const {
    const ColliderRec* c = impl_->col(id);
    if (!c) return Quat(1, 0, 0, 0);
    if (c->body == kNoIndex) return c->rotation;
    // The collider's own rotation applies first, then the body's; the product must keep this
    // order.
    return from_bt(impl_->bodies[c->body].rb->getWorldTransform().getRotation()) * c->rotation;
}

void PhysicsWorld::ignore_collision(ColliderId a, ColliderId b, bool ignore) {
    Impl& w = *impl_;
    // Both colliders must exist, so the set never gains a pair with a dead id, and a collider
    // cannot be paired with itself.
    if (!w.col(a) || !w.col(b) || a == b) return;
    auto key = ordered(a, b);
    // Both branches report whether the set really changed, so repeating a call does not add the
    // objects again or wake their bodies.
    bool changed = ignore ? w.ignored.insert(key).second : w.ignored.erase(key) > 0;
    if (!changed) return;
    // Pairs already in the broadphase were made before; make them again under the new rule.
    w.readd_object_of(a.index);
    w.readd_object_of(b.index);
}
bool PhysicsWorld::collision_ignored(ColliderId a, ColliderId b) const {
    if (!impl_->col(a) || !impl_->col(b)) return false;
    return impl_->ignored.count(ordered(a, b)) != 0;
}

size_t PhysicsWorld::collider_count() const {
    // Counted separately because `colliders` also holds the freed slots that wait for reuse.
    return impl_->live_colliders;
}

} // namespace eng
