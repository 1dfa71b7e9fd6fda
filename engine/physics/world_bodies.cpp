// PhysicsWorld: rigid bodies.
#include "engine/core/log.h"
#include "engine/physics/internal/world_impl.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// A NaN length would fail the later length test and silently become the identity rotation, and an
// infinite one would divide to NaN, so components are tested before anything is normalised.
bool finite_quat(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
// Returns true when the value is refused, so callers can chain these checks with || and stop at
// the first bad one, which is then the only one logged.
bool refuse_vec(Vec3 v, const char* what) {
    if (is_finite(v)) return false;
    log_warn("physics: refused non-finite ", what, " (", v.x, ", ", v.y, ", ", v.z, ")");
    return true;
}
bool refuse_float(float v, const char* what) {
    if (std::isfinite(v)) return false;
    log_warn("physics: refused non-finite ", what);
    return true;
}
} // namespace

// Every refusal happens before a slot is taken, so a bad description returns an empty id and
// leaves the free list and the live count as they were.
BodyId PhysicsWorld::create_body(const BodyDesc& d) {
    Impl& w = *impl_;
    if (refuse_vec(d.position, "body position") || refuse_vec(d.velocity, "body velocity") ||
        refuse_vec(d.angular_velocity, "body angular velocity") ||
        refuse_float(d.mass, "body mass") || refuse_float(d.drag, "body drag") ||
        refuse_float(d.angular_drag, "body angular drag") ||
        refuse_float(d.max_angular_velocity, "body max angular velocity"))
        return {};
    if (!finite_quat(d.rotation)) {
        log_warn("physics: refused non-finite body rotation");
        return {};
    }
    uint32_t index;
    // Slots of destroyed bodies are reused last in, first out; the array grows only when none is
    // free.
    if (!w.free_bodies.empty()) {
        index = w.free_bodies.back();
        w.free_bodies.pop_back();
    } else {
        index = uint32_t(w.bodies.size());
        w.bodies.emplace_back();
    }
    BodyRec& b = w.bodies[index];
    // A reused slot gets a new generation, so an id made for its earlier occupant differs from the
    // new body's id even though the index is the same.
    b.generation += 1;
    b.alive = true;
    // Zero or negative mass is replaced here, so -5 becomes 1, whereas set_mass refuses such a
    // value and keeps the old one.
    b.mass = d.mass > 0 ? d.mass : 1.0f;
    if (!(d.mass > 0)) log_warn("physics: body mass ", d.mass, " is not positive; using 1 kg");
    b.use_gravity = d.use_gravity;
    b.kinematic = d.is_kinematic;
    b.freeze_rotation = d.freeze_rotation;
    b.drag = std::max(0.0f, d.drag);
    b.angular_drag = std::max(0.0f, d.angular_drag);
    b.max_angular_velocity = std::max(0.0f, d.max_angular_velocity);
    b.user = d.user;
    b.colliders.clear();
    b.children.clear();
    // The rigid body keeps a raw pointer to this shape, so the shape is created first and must
    // outlive the body. It starts out empty.
    b.compound = std::make_unique<btCompoundShape>();
    // With no motion state (the null argument), the pose is read from and written to the rigid
    // body's own transform.
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, b.compound.get());
    b.rb = std::make_unique<btRigidBody>(info);
    b.rb->setUserIndex(int(index));
    b.rb->setUserIndex2(kObjectBody);
    // Scales the rotation to unit length: (x, y, z, w) = (0, 0, 0, 2) has length 2 and becomes (0,
    // 0, 0, 1). A length of 1e-6 or less has no usable direction and gives the identity.
    float len = glm::length(d.rotation);
    Quat q = len > 1e-6f ? d.rotation / len : Quat(1, 0, 0, 0);
    btTransform t = make_transform(d.position, q);
    b.rb->setWorldTransform(t);
    // Both transforms start at the same pose, so a new kinematic body shows no movement from which
    // a velocity could be inferred.
    b.rb->setInterpolationWorldTransform(t);
    w.rebuild_body(index);
    // Starting velocities are dropped for a kinematic body, and the angular one also when rotation
    // is frozen.
    if (!b.kinematic) {
        b.rb->setLinearVelocity(to_bt(d.velocity));
        if (!b.freeze_rotation) b.rb->setAngularVelocity(to_bt(d.angular_velocity));
    }
    ++w.live_bodies;
    return w.body_id_of(index);
}

void PhysicsWorld::destroy_body(BodyId id) {
    Impl& w = *impl_;
    BodyRec* b = w.body(id);
    if (!b) return;
    // Colliders become static where they are.
    std::vector<uint32_t> attached = b->colliders;
    // Walks a copy of the list, because moving a collider off the body can alter b->colliders
    // during the loop. This runs while the rigid body still exists and has its pose.
    for (uint32_t ci : attached)
        set_collider_body(w.id_of(ci), {});
    // The Bullet world holds a raw pointer, so the body must leave it before being freed.
    if (b->in_world) w.world->removeRigidBody(b->rb.get());
    b->in_world = false;
    b->alive = false;
    // The body goes before the compound shape it points to.
    b->rb.reset();
    b->compound.reset();
    b->colliders.clear();
    b->children.clear();
    --w.live_bodies;
    // The slot becomes reusable only after its cleanup is complete. Its generation stays as it is
    // until create_body raises it.
    w.free_bodies.push_back(id.index);
}

bool PhysicsWorld::valid(BodyId id) const {
    return impl_->body(id) != nullptr;
}

// An unknown id gives the origin, which a real body may also occupy; valid() tells the two apart.
Vec3 PhysicsWorld::body_position(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b ? from_bt(b->rb->getWorldTransform().getOrigin()) : Vec3(0);
}
Quat PhysicsWorld::body_rotation(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b ? from_bt(b->rb->getWorldTransform().getRotation()) : Quat(1, 0, 0, 0);
}

// Both inputs are checked before anything is written, so a refused call leaves the old pose whole.
// The rotation need not be unit length.
void PhysicsWorld::set_body_pose(BodyId id, Vec3 position, Quat rotation) {
    Impl& w = *impl_;
    BodyRec* b = w.body(id);
    if (!b) return;
    if (refuse_vec(position, "body position")) return;
    if (!finite_quat(rotation)) {
        log_warn("physics: refused non-finite body rotation");
        return;
    }
    float len = glm::length(rotation);
    Quat q = len > 1e-6f ? rotation / len : Quat(1, 0, 0, 0);
    btTransform t = make_transform(position, q);
    b->rb->setWorldTransform(t);
    // A kinematic body keeps its previous pose as the interpolation start, from which the
    // next step infers the velocity it pushes with; a dynamic body is teleported.
    if (!b->kinematic) {
        b->rb->setInterpolationWorldTransform(t);
        // A sleeping body would otherwise stay unsimulated at its new place. Its velocity is not
        // cleared by the move.
        b->rb->activate(true);
    }
    // Refreshes the broadphase bounds now, so they do not describe the old place until the next
    // step.
    if (b->in_world) w.world->updateSingleAabb(b->rb.get());
    w.sync_attached_standalone(*b);
}

void PhysicsWorld::set_mass(BodyId id, float kg) {
    BodyRec* b = impl_->body(id);
    if (!b) return;
    // Writing the test as !(kg > 0) also catches NaN, which fails every comparison; isfinite adds
    // infinity.
    if (!(kg > 0) || !std::isfinite(kg)) {
        log_warn("physics: refused body mass ", kg, " (must be positive and finite)");
        return;
    }
    b->mass = kg;
    impl_->apply_mass(*b);
    // Bullet stores gravity as a force derived from the mass, so the gravity setting is applied
    // again after the mass has changed.
    impl_->apply_gravity_flag(*b);
}
float PhysicsWorld::mass(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b ? b->mass : 0;
}

// Setting the same value again returns early and does not wake the body. A real change wakes it,
// since a sleeper would not respond to the new setting.
void PhysicsWorld::set_use_gravity(BodyId id, bool on) {
    BodyRec* b = impl_->body(id);
    if (!b || b->use_gravity == on) return;
    b->use_gravity = on;
    impl_->apply_gravity_flag(*b);
    if (!b->kinematic) b->rb->activate(true);
}
bool PhysicsWorld::use_gravity(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b && b->use_gravity;
}

// Repeating the current state returns early, so it neither rebuilds the body nor clears its
// velocities.
void PhysicsWorld::set_kinematic(BodyId id, bool on) {
    Impl& w = *impl_;
    BodyRec* b = w.body(id);
    if (!b || b->kinematic == on) return;
    b->kinematic = on;
    // Static-or-dynamic decides how the body is paired; it re-enters the world as the new kind.
    btTransform t = b->rb->getWorldTransform();
    // Makes the current pose the interpolation start, so the switch itself does not count as
    // movement.
    b->rb->setInterpolationWorldTransform(t);
    w.rebuild_body(id.index);
    // A body turned dynamic starts at rest, awake and with its sleep timer restarted. The state is
    // forced because setActivationState leaves a body marked DISABLE_DEACTIVATION unchanged.
    if (!on) {
        b->rb->setLinearVelocity(btVector3(0, 0, 0));
        b->rb->setAngularVelocity(btVector3(0, 0, 0));
        b->rb->forceActivationState(ACTIVE_TAG);
        b->rb->setDeactivationTime(0);
    }
}
bool PhysicsWorld::is_kinematic(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b && b->kinematic;
}

void PhysicsWorld::set_freeze_rotation(BodyId id, bool on) {
    BodyRec* b = impl_->body(id);
    if (!b || b->freeze_rotation == on) return;
    b->freeze_rotation = on;
    // Freezing takes effect through the mass properties, hence the same two calls in the same
    // order as in set_mass.
    impl_->apply_mass(*b);
    impl_->apply_gravity_flag(*b);
}
bool PhysicsWorld::freeze_rotation(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b && b->freeze_rotation;
}

void PhysicsWorld::set_drag(BodyId id, float drag) {
    BodyRec* b = impl_->body(id);
    if (!b || refuse_float(drag, "drag")) return;
    // Negative drag is clamped to 0, while a non-finite value is refused and the old drag stays.
    b->drag = std::max(0.0f, drag);
    impl_->apply_damping(*b);
}
float PhysicsWorld::drag(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b ? b->drag : 0;
}
void PhysicsWorld::set_angular_drag(BodyId id, float drag) {
    BodyRec* b = impl_->body(id);
    if (!b || refuse_float(drag, "angular drag")) return;
    b->angular_drag = std::max(0.0f, drag);
    impl_->apply_damping(*b);
}
float PhysicsWorld::angular_drag(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b ? b->angular_drag : 0;
}

// Stores the limit without touching the present spin; set_angular_velocity scales later values by
// it. Negative limits become 0.
void PhysicsWorld::set_max_angular_velocity(BodyId id, float rad_per_s) {
    BodyRec* b = impl_->body(id);
    if (!b || refuse_float(rad_per_s, "max angular velocity")) return;
    b->max_angular_velocity = std::max(0.0f, rad_per_s);
}
float PhysicsWorld::max_angular_velocity(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b ? b->max_angular_velocity : 0;
}

void PhysicsWorld::set_velocity(BodyId id, Vec3 v) {
    BodyRec* b = impl_->body(id);
    if (!b || refuse_vec(v, "velocity") || b->kinematic) return;
    b->rb->setLinearVelocity(to_bt(v));
    // A zero velocity does not wake the body, so stopping one that already sleeps leaves it
    // asleep.
    if (v != Vec3(0)) b->rb->activate(true);
}
Vec3 PhysicsWorld::velocity(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b ? from_bt(b->rb->getLinearVelocity()) : Vec3(0);
}

void PhysicsWorld::set_angular_velocity(BodyId id, Vec3 v) {
    BodyRec* b = impl_->body(id);
    if (!b || refuse_vec(v, "angular velocity") || b->kinematic || b->freeze_rotation) return;
    float len = glm::length(v);
    // Shortens the vector without turning its axis: with a limit of 7, (0, 14, 0) is scaled by 0.5
    // to (0, 7, 0). A limit of 0 yields zero, which then does not wake the body.
    if (len > b->max_angular_velocity && len > 0) v *= b->max_angular_velocity / len;
    b->rb->setAngularVelocity(to_bt(v));
    if (v != Vec3(0)) b->rb->activate(true);
}
Vec3 PhysicsWorld::angular_velocity(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b ? from_bt(b->rb->getAngularVelocity()) : Vec3(0);
}

void PhysicsWorld::add_force(BodyId id, Vec3 f, ForceMode mode) {
    BodyRec* b = impl_->body(id);
    if (!b || refuse_vec(f, "force") || b->kinematic) return;
    btVector3 v = to_bt(f);
    btRigidBody& rb = *b->rb;
    rb.activate(true);
    // Force and Acceleration accumulate for the next step, while the two impulse modes change
    // velocity at once. Multiplying by mass cancels Bullet's division by it: for 2 kg and an input
    // of 10, Force accelerates by 5 and Acceleration by 10; Impulse adds 5 to the velocity and
    // VelocityChange adds 10.
    switch (mode) {
    case ForceMode::Force:
        rb.applyCentralForce(v);
        break;
    case ForceMode::Acceleration:
        rb.applyCentralForce(v * b->mass);
        break;
    case ForceMode::Impulse:
        rb.applyCentralImpulse(v);
        break;
    case ForceMode::VelocityChange:
        rb.applyCentralImpulse(v * b->mass);
        break;
    }
}

void PhysicsWorld::add_force_at_position(BodyId id, Vec3 f, Vec3 point, ForceMode mode) {
    BodyRec* b = impl_->body(id);
    if (!b || refuse_vec(f, "force") || refuse_vec(point, "force position") || b->kinematic) return;
    btRigidBody& rb = *b->rb;
    btVector3 v = to_bt(f);
    // Bullet expects the lever arm as a world-space offset from the centre of mass, not a world
    // point: a centre at (1, 0, 0) and a point at (1, 2, 0) give (0, 2, 0).
    btVector3 rel = to_bt(point) - rb.getCenterOfMassPosition();
    rb.activate(true);
    switch (mode) {
    case ForceMode::Force:
        rb.applyForce(v, rel);
        break;
    case ForceMode::Acceleration:
        // Only mass is cancelled here; the spin caused by the offset still depends on the body's
        // inertia.
        rb.applyForce(v * b->mass, rel);
        break;
    case ForceMode::Impulse:
        rb.applyImpulse(v, rel);
        break;
    case ForceMode::VelocityChange:
        rb.applyImpulse(v * b->mass, rel);
        break;
    }
}

void PhysicsWorld::add_torque(BodyId id, Vec3 t, ForceMode mode) {
    BodyRec* b = impl_->body(id);
    if (!b || refuse_vec(t, "torque") || b->kinematic) return;
    btRigidBody& rb = *b->rb;
    btVector3 v = to_bt(t);
    rb.activate(true);
    // Acceleration and VelocityChange ignore the inertia: scale by it about the torque axis.
    auto with_inertia = [&](const btVector3& a) {
        // The transposed rotation is its inverse and takes the vector into body axes, where the
        // inertia is diagonal and can be handled per component.
        btVector3 local = rb.getWorldTransform().getBasis().transpose() * a;
        btVector3 inv = rb.getInvInertiaDiagLocal();
        // Dividing by the inverse inertia multiplies by the inertia: an inverse of 0.5 turns 3
        // into a torque of 6, which Bullet scales back to 3. An inverse of 0 means the axis cannot
        // turn, so it gets 0 instead of a division by zero.
        btVector3 scaled(inv.x() > 0 ? local.x() / inv.x() : 0,
                         inv.y() > 0 ? local.y() / inv.y() : 0,
                         inv.z() > 0 ? local.z() / inv.z() : 0);
        return rb.getWorldTransform().getBasis() * scaled;
    };
    switch (mode) {
    case ForceMode::Force:
        rb.applyTorque(v);
        break;
    case ForceMode::Acceleration:
        rb.applyTorque(with_inertia(v));
        break;
    case ForceMode::Impulse:
        rb.applyTorqueImpulse(v);
        break;
    case ForceMode::VelocityChange:
        rb.applyTorqueImpulse(with_inertia(v));
        break;
    }
}

// Turns the torque from body axes into world axes with the current rotation, then leaves the
// kinematic check and the mode to add_torque.
void PhysicsWorld::add_relative_torque(BodyId id, Vec3 t, ForceMode mode) {
    const BodyRec* b = impl_->body(id);
    if (!b || refuse_vec(t, "torque")) return;
    add_torque(id, body_rotation(id) * t, mode);
}

bool PhysicsWorld::is_sleeping(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    // True only once the body is fully asleep; one that merely wants to deactivate still counts as
    // awake.
    return b && b->rb->getActivationState() == ISLAND_SLEEPING;
}
void PhysicsWorld::wake_up(BodyId id) {
    BodyRec* b = impl_->body(id);
    if (b && !b->kinematic) b->rb->activate(true);
}
void PhysicsWorld::sleep(BodyId id) {
    BodyRec* b = impl_->body(id);
    if (!b || b->kinematic) return;
    // Velocities are cleared first so that the body does not resume its old motion when woken.
    b->rb->setLinearVelocity(btVector3(0, 0, 0));
    b->rb->setAngularVelocity(btVector3(0, 0, 0));
    b->rb->setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::set_body_user(BodyId id, uint64_t user) {
    if (BodyRec* b = impl_->body(id)) b->user = user;
}
// Returns 0 for an unknown id, the same as for a body whose user value is 0.
uint64_t PhysicsWorld::body_user(BodyId id) const {
    const BodyRec* b = impl_->body(id);
    return b ? b->user : 0;
}

// Builds a separate list of ids, so the caller can detach or destroy colliders while walking it.
std::vector<ColliderId> PhysicsWorld::body_colliders(BodyId id) const {
    std::vector<ColliderId> out;
    if (const BodyRec* b = impl_->body(id))
        for (uint32_t ci : b->colliders)
            out.push_back(impl_->id_of(ci));
    return out;
}

size_t PhysicsWorld::body_count() const {
    // Uses the running count, because the body array also keeps the slots of destroyed bodies.
    return impl_->live_bodies;
}

} // namespace eng
