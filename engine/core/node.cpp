/*
 * Implements the node tree: parenting, activity, cached world transforms and message delivery to
 * components. Local setters mark a node and its descendants dirty, and world getters rebuild the
 * cache on demand, parents first. World setters convert to local values and go through the local
 * setters, so change detection and version stamps sit in one place. Reparenting passes ownership
 * through the scenes, then refreshes transform and activity before the engine is told.
 */
#include "engine/core/node.h"

#include "engine/core/engine.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace eng {
namespace {
// One counter serves all nodes, so stamps from different nodes can be compared and the larger one
// is the later move.
uint64_t g_transform_version = 0;
uint64_t g_hierarchy_version = 0;
} // namespace

void detail::note_hierarchy_change() {
    ++g_hierarchy_version;
}

Node::Node(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)) {}

Node::~Node() = default;

Engine& Node::engine() const {
    return scene_->engine();
}

void Node::set_layer(int layer) {
    layer_ = std::clamp(layer, 0, 31);
}

void Node::set_active(bool active) {
    if (active == active_self_) return;
    active_self_ = active;
    // A node switched on under an inactive parent still ends up inactive in the hierarchy. The
    // flags of the whole subtree are settled before the engine hears of the change.
    refresh_active(parent_ ? parent_->active_in_hierarchy_ : true);
    engine().activation_changed(*this);
}

void Node::refresh_active(bool parent_active) {
    active_in_hierarchy_ = parent_active && active_self_;
    for (auto& c : children_)
        c->refresh_active(active_in_hierarchy_);
}

Node* Node::child(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

// Resolves one name per pass: "Arm/Hand" finds "Arm" among the children, then "Hand" among Arm's.
// Among equal names the first child not being destroyed wins, and there is no backtracking to a
// later one if the rest of the path fails. An empty path gives null.
Node* Node::find_child(std::string_view path) const {
    const Node* at = this;
    while (!path.empty() && at) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        for (const auto& c : at->children_)
            if (c->name_ == part && !c->destroying_) {
                next = c.get();
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(at == this ? nullptr : at);
}

Node* Node::root() {
    Node* n = this;
    while (n->parent_)
        n = n->parent_;
    return n;
}

bool Node::is_descendant_of(const Node* ancestor) const {
    for (const Node* n = this; n; n = n->parent_)
        if (n == ancestor) return true;
    return false;
}

std::string Node::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

void Node::set_parent(Node* parent, bool keep_world) {
    if (parent == parent_) return;
    // The test counts the node itself, so this also refuses making a node its own parent. A cycle
    // would make the walks up the parents endless.
    if (parent && parent->is_descendant_of(this)) {
        log_error("node '", path(), "': cannot be parented under its own descendant");
        return;
    }
    // The world pose must be read before the move, while the old parent still defines it.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossy_scale();
    Scene* target = parent ? parent->scene_ : scene_;
    std::unique_ptr<Node> self = scene_->take(this);
    target->adopt(std::move(self), parent);
    if (keep_world) {
        set_position(wp);
        set_rotation(wr);
        const Vec3 ps = parent ? parent->lossy_scale() : Vec3(1);
        // A world scale of 2 under a parent scaled by 4 becomes a local 0.5. The floor keeps a
        // parent scale of zero from causing a division by zero.
        set_local_scale(ws / glm::max(ps, Vec3(1e-6f)));
    }
    mark_dirty(); // a new parent is a move even where the numbers come out the same
    refresh_active(parent_ ? parent_->active_in_hierarchy_ : true);
    engine().activation_changed(*this);
}

// --- transform ---

void Node::mark_dirty() {
    // Stamped even when the node is already dirty, so every move gets a new version although the
    // walk below stops at once.
    transform_version_ = ++g_transform_version;
    propagate_dirty();
}

// Descendants of a dirty node are dirty already, so the walk stops at the first one: moving a
// node every frame costs only what was read (cleaned) since the last move.
void Node::propagate_dirty() {
    if (world_dirty_) return;
    world_dirty_ = true;
    for (auto& c : children_)
        c->propagate_dirty();
}

uint64_t transform_epoch() {
    return g_transform_version;
}
uint64_t hierarchy_epoch() {
    return g_hierarchy_version;
}

// A move marks every descendant dirty, so a clean node's cached version is up to date.
uint64_t Node::transform_version() const {
    update_world();
    return world_version_;
}

void Node::update_world() const {
    if (!world_dirty_) return;
    // Read right to left: scale, then rotate, then translate.
    Mat4 local = glm::translate(Mat4(1), local_position_) * glm::mat4_cast(local_rotation_) *
                 glm::scale(Mat4(1), local_scale_);
    if (parent_) {
        // Asking the parent for its matrix first brings its whole cache up to date, which the
        // direct read of its `world_version_` below depends on. It also means a clean node never
        // sits under a dirty parent, the rule that lets `propagate_dirty` stop early.
        world_ = parent_->world_matrix() * local;
        // Rotation is cached apart from the matrix, whose columns also carry scale.
        world_rotation_ = glm::normalize(parent_->rotation() * local_rotation_);
        // If this node last moved at 7 and its parent at 9, the result is 9.
        world_version_ = std::max(transform_version_, parent_->world_version_);
    } else {
        world_ = local;
        world_rotation_ = local_rotation_;
        world_version_ = transform_version_;
    }
    world_dirty_ = false;
}

// Writing the value a node already has is no move: nothing downstream (world matrices,
// colliders, bodies) needs to look at it again. Animations holding a pose write it every frame.
void Node::set_local_position(Vec3 p) {
    if (p == local_position_) return;
    local_position_ = p;
    mark_dirty();
}
void Node::set_local_rotation(Quat q) {
    // Normalized before the comparison, so a scaled copy of the current rotation is not taken for
    // a move merely because of its length.
    q = glm::normalize(q);
    if (q == local_rotation_) return;
    local_rotation_ = q;
    mark_dirty();
}
void Node::set_local_scale(Vec3 s) {
    if (s == local_scale_) return;
    local_scale_ = s;
    mark_dirty();
}

const Mat4& Node::world_matrix() const {
    update_world();
    return world_;
}
Vec3 Node::position() const {
    return Vec3(world_matrix()[3]);
}
Quat Node::rotation() const {
    update_world();
    return world_rotation_;
}
Vec3 Node::lossy_scale() const {
    const Mat4& m = world_matrix();
    // The matrix columns are the scaled axes. Lengths are never negative, so a mirrored axis
    // scaled by -2 reads as 2.
    return {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
}

void Node::set_position(Vec3 p) {
    if (parent_)
        set_local_position(Vec3(glm::inverse(parent_->world_matrix()) * Vec4(p, 1)));
    else
        set_local_position(p);
}

void Node::set_rotation(Quat q) {
    if (parent_)
        set_local_rotation(glm::inverse(parent_->rotation()) * q);
    else
        set_local_rotation(q);
}

Vec3 Node::transform_point(Vec3 local) const {
    return Vec3(world_matrix() * Vec4(local, 1));
}
Vec3 Node::inverse_transform_point(Vec3 world) const {
    return Vec3(glm::inverse(world_matrix()) * Vec4(world, 1));
}

void Node::look_at(Vec3 target, Vec3 up) {
    const Vec3 d = target - position();
    if (glm::length(d) < 1e-6f) return;
    set_rotation(look_rotation(d, up));
}

void Node::translate(Vec3 delta, bool world_space) {
    // A local delta is turned by the node's rotation but not scaled, so its length stays in world
    // units.
    set_position(position() + (world_space ? delta : rotation() * delta));
}

void Node::rotate(Vec3 euler_degrees, bool world_space) {
    const Quat r = quat_from_euler(euler_degrees);
    // Multiplying on the left turns about the world axes, on the right about the node's own.
    if (world_space)
        set_rotation(r * rotation());
    else
        set_local_rotation(local_rotation_ * r);
}

// --- components ---

Component* Node::add_component(const TypeInfo& type) {
    std::unique_ptr<Component> c = type.create();
    Component* raw = c.get();
    attach(std::move(c), &type);
    return raw;
}

void Node::attach(std::unique_ptr<Component> c, const TypeInfo* type) {
    c->node_ = this;
    c->engine_ = &engine();
    c->time_ = &c->engine_->time();
    Component& ref = *c;
    // `typeid` on a reference gives the component's actual class, not Component. The lookup can
    // leave `type_` null, which `send_message` tests for.
    c->type_ = type ? type : engine().types().find(typeid(ref));
    components_.push_back(std::move(c));
    // Called last, so the engine sees a component with its node, time and type already set. `ref`
    // stays valid because moving the unique_ptr does not move the object.
    engine().component_attached(ref);
}

int Node::send_message(std::string_view op, const OpArg& arg) {
    int n = 0;
    // Copy first: an operation may add components.
    std::vector<Handle<Component>> targets;
    for (const auto& c : components_)
        targets.emplace_back(c.get());
    for (auto& h : targets) {
        Component* c = h.get();
        if (!c || c->destroyed_ || !c->type_) continue;
        if (const OpInfo* info = c->type_->op(op)) {
            info->call(c, arg);
            ++n;
        }
    }
    return n;
}

} // namespace eng
