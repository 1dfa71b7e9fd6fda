// Collider and Rigidbody components.
#include "engine/physics/colliders.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/geometry/mesh.h"
#include "engine/physics/physics_system.h"

namespace eng {

namespace {

// Compares exactly, since any edit should reach the world. The mesh and height field match as long
// as shape() hands back its cached object.
bool same_shape(const ShapeDesc& a, const ShapeDesc& b) {
    return a.kind == b.kind && a.center == b.center && a.size == b.size && a.radius == b.radius &&
           a.height == b.height && a.direction == b.direction && a.mesh == b.mesh &&
           a.height_field == b.height_field;
}

// An absolute distance, in the same units as the positions.
bool near(Vec3 a, Vec3 b) {
    return glm::length(a - b) < 1e-5f;
}
// Scales read back from a turning node's matrix wobble in the last bits; a new scale rebuilds
// the shape, so only a real change counts.
bool near_scale(Vec3 a, Vec3 b) {
    // The tolerance grows with the scale but not below 1: it is 1e-3 for a scale of 100 and stays
    // 1e-5 for 0.1.
    return glm::all(glm::lessThanEqual(glm::abs(a - b), 1e-5f * glm::max(glm::abs(b), Vec3(1))));
}
// q and -q are the same rotation, hence the absolute value. The dot is the cosine of half the
// angle between them, so this accepts differences under roughly a thousandth of a radian.
bool near(const Quat& a, const Quat& b) {
    return std::abs(glm::dot(a, b)) > 1 - 1e-7f;
}

// Shapes of these kinds are never tied to a Rigidbody; sync treats them as having no body even
// when a parent has one.
bool is_static_only(ShapeKind k) {
    return k == ShapeKind::Mesh || k == ShapeKind::HeightField;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Collider

const std::string& Collider::tag() const {
    return node()->tag();
}

// Gives what the last lookup in sync found, so a change of parent shows only after the next sync.
Rigidbody* Collider::attached_rigidbody() const {
    return body_.get();
}

void Collider::on_activate() {
    PhysicsSystem::of(engine()).add_collider(*this);
}

// Only switches the collider off in the world and keeps its id; on_destroy is what removes it.
// sync skips a collider that is switched off.
void Collider::on_deactivate() {
    if (PhysicsSystem* sys = engine().service<PhysicsSystem>())
        sys->world().set_collider_enabled(id_, false);
}

void Collider::on_destroy() {
    if (PhysicsSystem* sys = engine().service<PhysicsSystem>()) sys->remove_collider(*this);
}

// Brings the world in line with the component by comparing with the applied_ copies and sending
// only differences. With `moves` false, scale, pose and body link wait: seen_version_ is then left
// as it was, so the movement is still noticed by the next call that has `moves` set.
void Collider::sync(PhysicsSystem& sys, bool moves) {
    PhysicsWorld& w = sys.world();
    if (!w.valid(id_) || !w.collider_enabled(id_)) return;
    Node* n = node();
    // Must be read before seen_version_ is updated at the end.
    const bool moved = moves && n->transform_version() != seen_version_;
    // The body in parents changes only when bodies come and go or nodes change parents.
    if (seen_version_ == ~0ull || seen_epoch_ != sys.body_epoch() ||
        seen_hierarchy_ != hierarchy_epoch()) {
        // The search up the parents is kept behind the epoch checks so that it does not run on
        // each sync. A seen_version_ of all ones forces it whatever the epochs say.
        Rigidbody* rb = n->get_component_in_parent<Rigidbody>();
        // A Rigidbody that has no body in the world counts as absent, and the collider stands on
        // its own.
        if (rb && !w.valid(rb->body_id())) rb = nullptr;
        if (is_static_only(applied_shape_.kind)) rb = nullptr;
        body_ = rb;
        seen_epoch_ = sys.body_epoch();
        seen_hierarchy_ = hierarchy_epoch();
    }
    ShapeDesc s = shape();
    // Runs whether or not the node moved, since the fields can be edited at any time.
    if (!same_shape(s, applied_shape_)) {
        w.set_collider_shape(id_, s);
        applied_shape_ = s;
    }
    if (moved) {
        Vec3 scale = n->lossy_scale();
        if (!near_scale(scale, applied_scale_)) {
            w.set_collider_scale(id_, scale);
            applied_scale_ = scale;
        }
    }
    if (is_trigger != applied_trigger_) {
        w.set_collider_trigger(id_, is_trigger);
        applied_trigger_ = is_trigger;
    }
    if (n->layer() != applied_layer_) {
        w.set_collider_layer(id_, n->layer());
        applied_layer_ = n->layer();
    }
    if (!moves) return;
    Rigidbody* rb = body_.get();
    BodyId want = rb ? rb->body_id() : BodyId{};
    // World pose to begin with. It stays so for a collider without a body and is made relative
    // just below for one with a body.
    Vec3 p = n->position();
    Quat q = n->rotation();
    if (rb) {
        // The pose relative to the body's node, which is where the body is.
        Node* bn = rb->node();
        // With the body at (5, 0, 0) turned 90 degrees about z and the collider at (5, 2, 0), the
        // offset (0, 2, 0) becomes (2, 0, 0) in the body's frame.
        Quat inv = glm::inverse(bn->rotation());
        p = inv * (p - bn->position());
        q = inv * q;
    }
    // Compares with the world's own record, so a body that was replaced or removed is caught even
    // if the node stood still. The pose goes along because its frame changes with the body.
    if (!(w.collider_body(id_) == want)) {
        w.set_collider_body(id_, want, p, q);
        if (!want) w.set_collider_pose(id_, p, q);
        applied_position_ = p;
        applied_rotation_ = q;
    } else if (moved && (!near(p, applied_position_) || !near(q, applied_rotation_))) {
        w.set_collider_pose(id_, p, q);
        applied_position_ = p;
        applied_rotation_ = q;
    }
    // Reached only with `moves` set, once the scale and pose have been dealt with.
    seen_version_ = n->transform_version();
}

// Fields that a kind does not set keep ShapeDesc's defaults, so they compare equal in same_shape
// from one sync to the next.
ShapeDesc BoxCollider::shape() const {
    return {.kind = ShapeKind::Box, .center = center, .size = size};
}

ShapeDesc SphereCollider::shape() const {
    return {.kind = ShapeKind::Sphere, .center = center, .radius = radius};
}

ShapeDesc CapsuleCollider::shape() const {
    return {.kind = ShapeKind::Capsule,
            .center = center,
            .radius = radius,
            .height = height,
            .direction = direction};
}

// The fields a generated mesh was made from; a new mesh is made only when they change.
struct MeshCollider::Recipe {
    // The order of these members must match the braces in shape(), which fill them by position.
    Kind mesh;
    Vec3 size;
    float radius, height;
    int segments;
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    bool operator==(const Recipe&) const = default;
};

// Builds a recipe from the current fields on each call, and makes a new mesh only when it differs
// from the cached one. The mesh is a new object rather than an edit of the old one, which is how
// same_shape notices the change.
ShapeDesc MeshCollider::shape() const {
    Recipe r{mesh, size, radius, height, segments, vertices, triangles};
    if (!cached_recipe_ || !(*cached_recipe_ == r)) {
        auto out = std::make_shared<TriangleMesh>();
        if (mesh == Kind::Custom) {
            out->vertices = vertices;
            // Negative indices all become the largest 32-bit value, which lies past the end of any
            // real vertex list, instead of wrapping to assorted large numbers.
            for (int i : triangles)
                out->indices.push_back(i < 0 ? ~0u : uint32_t(i));
        } else {
            // Fewer than 3 segments cannot close a round shape, so 0 becomes 3. Rings follow at
            // half that, but at least 2: 16 segments give 8 rings, and 3 give 2.
            int seg = std::max(3, segments);
            MeshData data;
            switch (mesh) {
            case Kind::Box:
                data = make_box({.size = size});
                break;
            case Kind::Sphere:
                data =
                    make_sphere({.radius = radius, .segments = seg, .rings = std::max(2, seg / 2)});
                break;
            case Kind::Capsule:
                data = make_capsule({.radius = radius, .height = height, .segments = seg});
                break;
            case Kind::Cylinder:
                data = make_cylinder({.radius = radius, .height = height, .segments = seg});
                break;
            case Kind::Cone:
                data = make_cone({.radius = radius, .height = height, .segments = seg});
                break;
            case Kind::Plane:
                // A plane lies in x and z, so size.y has no effect here.
                data = make_plane({.size = {size.x, size.z}});
                break;
            // Handled by the branch above, and listed so the switch names each kind.
            case Kind::Custom:
                break;
            }
            // Only positions and indices are taken over; the other vertex data plays no part in
            // collisions.
            for (const Vertex& v : data.vertices)
                out->vertices.push_back(v.position);
            out->indices = data.indices;
        }
        cached_ = std::move(out);
        cached_recipe_ = std::make_shared<Recipe>(std::move(r));
    }
    return {.kind = ShapeKind::Mesh, .center = center, .mesh = cached_};
}

// As with the mesh recipe, the member order must match the braces in shape().
struct TerrainCollider::Recipe {
    int cells;
    float size, height;
    int seed, octaves;
    float feature_size, flatten_radius;
    std::vector<float> heights;
    bool operator==(const Recipe&) const = default;
};

ShapeDesc TerrainCollider::shape() const {
    Recipe r{cells, size, height, seed, octaves, feature_size, flatten_radius, heights};
    if (!cached_recipe_ || !(*cached_recipe_ == r)) {
        auto out = std::make_shared<HeightFieldData>();
        // A row of cells has one more sample than cells: 4 cells over a size of 20 give 5 samples
        // per side, 5 apart, and 25 heights in all. With 0 or fewer cells there is one sample, and
        // the spacing is 0 to avoid a division by zero.
        int n = std::max(cells, 0) + 1;
        out->samples_x = out->samples_z = n;
        out->spacing_x = out->spacing_z = cells > 0 ? size / float(cells) : 0;
        // Given heights take precedence over generated ones. A wrong count is logged and the list
        // is passed on unchanged. Since the result is cached, the warning comes once per change of
        // the fields, not on each sync.
        if (!heights.empty()) {
            if (heights.size() != size_t(n) * size_t(n))
                log_warn("physics: terrain collider on ", node()->path(), " has ", heights.size(),
                         " heights, ", n * n, " expected for ", cells, " cells");
            out->heights = heights;
        } else if (cells > 0) {
            HeightField f = make_height_field({.cells = cells,
                                               .size = size,
                                               .height = height,
                                               .seed = uint64_t(seed),
                                               .octaves = octaves,
                                               .feature_size = feature_size,
                                               .flatten_radius = flatten_radius});
            out->heights = std::move(f.heights);
        }
        cached_ = std::move(out);
        cached_recipe_ = std::make_shared<Recipe>(std::move(r));
    }
    return {.kind = ShapeKind::HeightField, .center = center, .height_field = cached_};
}

// ---------------------------------------------------------------------------------------------
// Rigidbody

PhysicsWorld* Rigidbody::world() const {
    PhysicsSystem* sys = engine().service<PhysicsSystem>();
    return sys && sys->world().valid(id_) ? &sys->world() : nullptr;
}

void Rigidbody::on_activate() {
    PhysicsSystem::of(engine()).add_body(*this);
}
// Takes the body out of the world altogether, unlike a collider, which is only switched off.
void Rigidbody::on_deactivate() {
    if (PhysicsSystem* sys = engine().service<PhysicsSystem>()) sys->remove_body(*this);
}
void Rigidbody::on_destroy() {
    if (PhysicsSystem* sys = engine().service<PhysicsSystem>()) sys->remove_body(*this);
}

// Game code writes the public fields directly, so changes are found by comparing each with the
// value last sent. It runs from sync and ahead of forces, so the world gets a field only when it
// differs.
void Rigidbody::apply_fields(PhysicsWorld& w) {
    if (mass != applied_mass_) {
        w.set_mass(id_, mass);
        applied_mass_ = mass;
    }
    if (drag != applied_drag_) {
        w.set_drag(id_, drag);
        applied_drag_ = drag;
    }
    if (angular_drag != applied_angular_drag_) {
        w.set_angular_drag(id_, angular_drag);
        applied_angular_drag_ = angular_drag;
    }
    if (max_angular_velocity != applied_max_angular_) {
        w.set_max_angular_velocity(id_, max_angular_velocity);
        applied_max_angular_ = max_angular_velocity;
    }
    if (use_gravity != applied_gravity_) {
        w.set_use_gravity(id_, use_gravity);
        applied_gravity_ = use_gravity;
    }
    if (is_kinematic != applied_kinematic_) {
        w.set_kinematic(id_, is_kinematic);
        applied_kinematic_ = is_kinematic;
    }
    if (freeze_rotation != applied_freeze_) {
        w.set_freeze_rotation(id_, freeze_rotation);
        applied_freeze_ = freeze_rotation;
    }
}

void Rigidbody::sync(PhysicsSystem& sys, bool moves) {
    PhysicsWorld& w = sys.world();
    if (!w.valid(id_)) return;
    apply_fields(w);
    // Moved by game code (or a kinematic body following its node): the body goes there.
    if (moves && node()->transform_version() != written_version_) {
        w.set_body_pose(id_, node()->position(), node()->rotation());
        written_version_ = node()->transform_version();
    }
}

void Rigidbody::write_back(PhysicsSystem& sys) {
    PhysicsWorld& w = sys.world();
    // A kinematic body follows its node, so copying back would reverse the direction. A sleeping
    // body is skipped, which leaves the node's version unchanged.
    if (!w.valid(id_) || is_kinematic || w.is_sleeping(id_)) return;
    node()->set_position(w.body_position(id_));
    node()->set_rotation(w.body_rotation(id_));
    // Read after both setters, since either may change the version.
    written_version_ = node()->transform_version();
}

Vec3 Rigidbody::velocity() const {
    PhysicsWorld* w = world();
    return w ? w->velocity(id_) : Vec3(0);
}
void Rigidbody::set_velocity(Vec3 v) {
    if (PhysicsWorld* w = world()) w->set_velocity(id_, v);
}
Vec3 Rigidbody::angular_velocity() const {
    PhysicsWorld* w = world();
    return w ? w->angular_velocity(id_) : Vec3(0);
}
void Rigidbody::set_angular_velocity(Vec3 v) {
    if (PhysicsWorld* w = world()) {
        apply_fields(*w); // a limit set just before applies to this call
        w->set_angular_velocity(id_, v);
    }
}
void Rigidbody::add_force(Vec3 f, ForceMode mode) {
    if (PhysicsWorld* w = world()) {
        // A mass set just before this call has to count for it, and the next sync would be too
        // late.
        apply_fields(*w);
        w->add_force(id_, f, mode);
    }
}
void Rigidbody::add_force_at_position(Vec3 f, Vec3 p, ForceMode mode) {
    if (PhysicsWorld* w = world()) {
        apply_fields(*w);
        w->add_force_at_position(id_, f, p, mode);
    }
}
void Rigidbody::add_torque(Vec3 t, ForceMode mode) {
    if (PhysicsWorld* w = world()) {
        apply_fields(*w);
        w->add_torque(id_, t, mode);
    }
}
void Rigidbody::add_relative_torque(Vec3 t, ForceMode mode) {
    if (PhysicsWorld* w = world()) {
        apply_fields(*w);
        w->add_relative_torque(id_, t, mode);
    }
}
bool Rigidbody::is_sleeping() const {
    PhysicsWorld* w = world();
    return w && w->is_sleeping(id_);
}
void Rigidbody::wake_up() {
    if (PhysicsWorld* w = world()) w->wake_up(id_);
}
void Rigidbody::sleep() {
    if (PhysicsWorld* w = world()) w->sleep(id_);
}
// Reads the body's pose in the world, which can be ahead of the node's until write_back has run.
Vec3 Rigidbody::position() const {
    PhysicsWorld* w = world();
    return w ? w->body_position(id_) : node()->position();
}
Quat Rigidbody::rotation() const {
    PhysicsWorld* w = world();
    return w ? w->body_rotation(id_) : node()->rotation();
}

} // namespace eng
