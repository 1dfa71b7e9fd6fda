// PhysicsWorld: ray, line and sphere casts and sphere overlaps.
#include "engine/core/log.h"
#include "engine/physics/internal/world_impl.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace eng {

namespace {

using Impl = PhysicsWorld::Impl;

// Surfaces (meshes, height-fields) have no inside; a ray starting on one does not report it.
constexpr float kSurfaceSkin = 1e-4f; // metres

// Object-level cull shared by every query: a layer in the mask, triggers only when asked.
bool object_passes(const Impl& w, const btCollisionObject* o, const QueryFilter& f) {
    // An object can hold several colliders, so passing here merely lets the detailed test run;
    // collider_passes then judges the collider actually hit.
    if (!f.hit_triggers && w.object_is_trigger(o)) return false;
    return (w.object_layer_bits(o) & f.layer_mask) != 0;
}

bool collider_passes(const ColliderRec& c, const QueryFilter& f) {
    return ((f.layer_mask >> c.layer) & 1u) && (f.hit_triggers || !c.is_trigger);
}

struct RawHit {
    uint32_t collider = kNoIndex;
    float fraction = 1;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};
};

// Bullet calls addSingleResult for candidate hits and uses the returned fraction to shorten the
// ray. With all_ false, accepted hits shorten it towards the nearest one; with all_ true the
// fraction stays at 1, so farther colliders are still reported.
struct RayQuery : btCollisionWorld::RayResultCallback {
    RayQuery(const Impl& w, const QueryFilter& f, const btVector3& from, const btVector3& to,
             float length, bool all)
        : w_(w), f_(f), from_(from), to_(to), length_(length), all_(all) {
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces |
                  btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return object_passes(w_, static_cast<const btCollisionObject*>(proxy->m_clientObject), f_);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        // For a compound, Bullet puts the child index in m_triangleIndex; a plain convex shape
        // carries no shape info and gets -1.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        uint32_t ci = w_.collider_of(r.m_collisionObject, child);
        // Returning the unchanged fraction rejects a hit without shortening the ray, so colliders
        // behind it can still be found.
        if (ci == kNoIndex) return m_closestHitFraction;
        const ColliderRec& c = w_.colliders[ci];
        if (!collider_passes(c, f_)) return m_closestHitFraction;
        bool surface = c.shape.kind == ShapeKind::Mesh || c.shape.kind == ShapeKind::HeightField;
        // A solid is ignored when the ray starts inside it. A surface is ignored when hit within
        // the skin: on a 100 m ray, a fraction of 5e-7 is 0.00005 m, below 0.0001, so it is
        // dropped.
        if (surface ? r.m_hitFraction * length_ < kSurfaceSkin : w_.point_inside(c, from_))
            return m_closestHitFraction;
        RawHit h;
        h.collider = ci;
        h.fraction = r.m_hitFraction;
        h.point = from_.lerp(to_, r.m_hitFraction);
        h.normal = normal_in_world
                       ? r.m_hitNormalLocal
                       : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // One collider can report several hits, such as different triangles of a mesh, so the
        // smallest fraction per collider is kept: 0.4 followed by 0.25 ends as 0.25.
        if (all_) {
            auto it = nearest_.find(ci);
            if (it == nearest_.end())
                nearest_.emplace(ci, h);
            else if (h.fraction < it->second.fraction)
                it->second = h;
            return m_closestHitFraction; // keep looking along the whole ray
        }
        // This overwrites the earlier best without comparing, because Bullet reports hits within
        // the current closest fraction and that fraction shrinks here.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        best = h;
        return r.m_hitFraction;
    }

    RawHit best;
    std::unordered_map<uint32_t, RawHit> nearest_;

private:
    const Impl& w_;
    const QueryFilter& f_;
    btVector3 from_, to_;
    float length_;
    bool all_;
};

struct SweepQuery : btCollisionWorld::ConvexResultCallback {
    SweepQuery(const Impl& w, const QueryFilter& f, const std::vector<ColliderId>& skip)
        : w_(w), f_(f), skip_(skip) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return object_passes(w_, static_cast<const btCollisionObject*>(proxy->m_clientObject), f_);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normal_in_world) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        uint32_t ci = w_.collider_of(r.m_hitCollisionObject, child);
        if (ci == kNoIndex || !collider_passes(w_.colliders[ci], f_)) return m_closestHitFraction;
        // Colliders the sphere touched at the start are passed over, which leaves the fraction
        // alone so the sweep continues beyond them.
        for (ColliderId s : skip_)
            if (s.index == ci) return m_closestHitFraction;
        // Equal fractions keep the earlier hit. The limit starts at 1, so contact exactly at the
        // end of the sweep does not count.
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        best.collider = ci;
        best.fraction = r.m_hitFraction;
        // Despite its name, Bullet gives this point in world space, unlike the normal, which may
        // need rotating.
        best.point = r.m_hitPointLocal;
        best.normal = normal_in_world ? r.m_hitNormalLocal
                                      : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                            r.m_hitNormalLocal;
        return r.m_hitFraction;
    }

    RawHit best;

private:
    const Impl& w_;
    const QueryFilter& f_;
    const std::vector<ColliderId>& skip_;
};

struct OverlapQuery : btCollisionWorld::ContactResultCallback {
    OverlapQuery(const Impl& w, const QueryFilter& f, const btCollisionObject* probe)
        : w_(w), f_(f), probe_(probe) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return object_passes(w_, static_cast<const btCollisionObject*>(proxy->m_clientObject), f_);
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
        // contactTest can also report near pairs with a positive gap; touching (0) or penetrating
        // (negative) counts as overlap.
        if (cp.getDistance() > 0) return 0;
        // Bullet may pass the pair in either order, and the child index must come from the same
        // side as the other object.
        bool first_is_probe = w0->getCollisionObject() == probe_;
        const btCollisionObject* other =
            first_is_probe ? w1->getCollisionObject() : w0->getCollisionObject();
        uint32_t ci = w_.collider_of(other, first_is_probe ? index1 : index0);
        if (ci != kNoIndex && collider_passes(w_.colliders[ci], f_)) found.insert(ci);
        return 0;
    }

    // A set, because one collider can yield several contact points; it also puts the results in
    // ascending index order.
    std::set<uint32_t> found;

private:
    const Impl& w_;
    const QueryFilter& f_;
    const btCollisionObject* probe_;
};

// Needs a real hit (collider not kNoIndex) and the same length the cast used: fraction 0.25 of a
// 40 m cast gives 10 m. A collider without a body gets a default BodyId.
RayHit to_hit(const Impl& w, const RawHit& h, float length) {
    const ColliderRec& c = w.colliders[h.collider];
    RayHit out;
    out.collider = w.id_of(h.collider);
    out.body = c.body != kNoIndex ? w.body_id_of(c.body) : BodyId{};
    out.user = c.user;
    out.point = from_bt(h.point);
    btVector3 n = h.normal;
    if (n.length2() > 0) n.normalize();
    out.normal = from_bt(n);
    out.distance = h.fraction * length;
    return out;
}

// Shared argument checks; false when the query cannot hit anything.
bool ray_args(Vec3 origin, Vec3& direction, float& max_distance, const char* what) {
    // An infinite length is accepted here; the clamp to kMaxQueryDistance below makes it finite
    // before an end point is computed.
    if (!is_finite(origin) || !is_finite(direction) || std::isnan(max_distance)) {
        log_warn("physics: refused ", what, " with a non-finite origin, direction or length");
        return false;
    }
    float len = glm::length(direction);
    if (len < 1e-12f || !(max_distance > 0)) return false;
    direction /= len;
    max_distance = std::min(max_distance, kMaxQueryDistance);
    return true;
}

} // namespace

std::optional<RayHit> PhysicsWorld::ray_cast(Vec3 origin, Vec3 direction, float max_distance,
                                             const QueryFilter& filter) const {
    if (!ray_args(origin, direction, max_distance, "ray cast")) return std::nullopt;
    btVector3 from = to_bt(origin), to = to_bt(origin + direction * max_distance);
    RayQuery q(*impl_, filter, from, to, max_distance, false);
    impl_->world->rayTest(from, to, q);
    if (q.best.collider == kNoIndex) return std::nullopt;
    return to_hit(*impl_, q.best, max_distance);
}

std::vector<RayHit> PhysicsWorld::ray_cast_all(Vec3 origin, Vec3 direction, float max_distance,
                                               const QueryFilter& filter) const {
    std::vector<RayHit> out;
    if (!ray_args(origin, direction, max_distance, "ray cast")) return out;
    btVector3 from = to_bt(origin), to = to_bt(origin + direction * max_distance);
    RayQuery q(*impl_, filter, from, to, max_distance, true);
    impl_->world->rayTest(from, to, q);
    for (const auto& [ci, h] : q.nearest_)
        out.push_back(to_hit(*impl_, h, max_distance));
    // Hits come out of a hash map in no particular order. Ties on distance fall back to the
    // collider index, so the result order is fixed.
    std::sort(out.begin(), out.end(), [](const RayHit& a, const RayHit& b) {
        return a.distance != b.distance ? a.distance < b.distance
                                        : a.collider.index < b.collider.index;
    });
    return out;
}

std::optional<RayHit> PhysicsWorld::line_cast(Vec3 from, Vec3 to, const QueryFilter& filter) const {
    if (!is_finite(from) || !is_finite(to)) {
        log_warn("physics: refused line cast with a non-finite end");
        return std::nullopt;
    }
    // Coincident ends give length 0, which ray_args turns into no hit; a segment longer than
    // kMaxQueryDistance is cut to that length.
    return ray_cast(from, to - from, glm::length(to - from), filter);
}

// The reported distance is how far the centre travels, not the distance to the contact point:
// radius 0.5 moving head-on towards a wall 10 m away gives about 9.5.
std::optional<RayHit> PhysicsWorld::sphere_cast(Vec3 origin, float radius, Vec3 direction,
                                                float max_distance,
                                                const QueryFilter& filter) const {
    if (!ray_args(origin, direction, max_distance, "sphere cast")) return std::nullopt;
    if (!std::isfinite(radius) || radius <= 0) {
        log_warn("physics: refused sphere cast of radius ", radius);
        return std::nullopt;
    }
    // Collected with the same filter so the sweep can skip what it starts in. The query keeps a
    // reference to this list, which must stay alive through the sweep.
    std::vector<ColliderId> start = overlap_sphere(origin, radius, filter);
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), to_bt(origin));
    btTransform to(btQuaternion::getIdentity(), to_bt(origin + direction * max_distance));
    SweepQuery q(*impl_, filter, start);
    impl_->world->convexSweepTest(&sphere, from, to, q);
    if (q.best.collider == kNoIndex) return std::nullopt;
    return to_hit(*impl_, q.best, max_distance);
}

std::vector<ColliderId> PhysicsWorld::overlap_sphere(Vec3 center, float radius,
                                                     const QueryFilter& filter) const {
    std::vector<ColliderId> out;
    if (!is_finite(center) || !std::isfinite(radius)) {
        log_warn("physics: refused sphere overlap with a non-finite centre or radius");
        return out;
    }
    if (radius <= 0) return out;
    btSphereShape sphere(radius);
    // The probe is not added to the world. It stores a pointer to the sphere, so the sphere must
    // outlive the contact test.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(center)));
    OverlapQuery q(*impl_, filter, &probe);
    impl_->world->contactTest(&probe, q);
    for (uint32_t ci : q.found)
        out.push_back(impl_->id_of(ci));
    return out;
}

} // namespace eng
