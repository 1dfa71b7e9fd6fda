// Node: a scene object with a name, tag, layer, active flag, a transform, children and
// components.
//
// A node belongs to one scene; its parent owns it (roots are owned by the scene). World
// transform values are derived from the parents' and cached until something above changes.
// Component lookups: on the node, in parents (self first), in children (self first, depth
// first in child order, inactive ones only on request).
//
//   Node* gun = scene.create_node("Gun", player);
//   auto* w = gun->add_component<WeaponBehavior>();
//   gun->set_local_position({0.2f, -0.1f, 0.4f});
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Node final : public Object {
public:
    ~Node() override;

    // --- identity ---
    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }
    bool compare_tag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void set_layer(int layer);

    // --- activity ---
    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool active);
    // Marked for destruction at the end of this frame.
    bool destroying() const { return destroying_; }

    // --- hierarchy ---
    Node* parent() const { return parent_; }
    // Moves the node under `parent` (null: a root of its scene). With `keep_world` the world
    // pose stays as it was; otherwise the local values are kept.
    void set_parent(Node* parent, bool keep_world = true);
    size_t child_count() const { return children_.size(); }
    Node* child(size_t index) const;
    // A direct child by name, or a path of names separated by '/'. Inactive ones included.
    Node* find_child(std::string_view name_or_path) const;
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    Node* root();
    bool is_descendant_of(const Node* ancestor) const; // self counts
    // "Parent/Child/Node" from the scene root.
    std::string path() const;

    Scene* scene() const { return scene_; }
    Engine& engine() const;

    // --- transform (local) ---
    Vec3 local_position() const { return local_position_; }
    Quat local_rotation() const { return local_rotation_; }
    Vec3 local_scale() const { return local_scale_; }
    Vec3 local_euler_angles() const { return euler_from_quat(local_rotation_); }
    void set_local_position(Vec3 p);
    void set_local_rotation(Quat q);
    void set_local_euler_angles(Vec3 degrees) { set_local_rotation(quat_from_euler(degrees)); }
    void set_local_scale(Vec3 s);

    // --- transform (world) ---
    Vec3 position() const;
    Quat rotation() const;
    Vec3 euler_angles() const { return euler_from_quat(rotation()); }
    Vec3 lossy_scale() const;
    const Mat4& world_matrix() const;
    void set_position(Vec3 p);
    void set_rotation(Quat q);
    void set_euler_angles(Vec3 degrees) { set_rotation(quat_from_euler(degrees)); }
    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }
    Vec3 transform_point(Vec3 local) const;
    Vec3 inverse_transform_point(Vec3 world) const;
    Vec3 transform_direction(Vec3 local) const { return rotation() * local; }
    Vec3 inverse_transform_direction(Vec3 world) const { return glm::inverse(rotation()) * world; }
    // Turns the node's forward towards `target`; nothing happens when it is at `target`.
    void look_at(Vec3 target, Vec3 up = kUp);
    void translate(Vec3 delta, bool world_space = false);
    void rotate(Vec3 euler_degrees, bool world_space = false);
    // Changes whenever this node's world transform may have changed (own moves and those of
    // any parent). Kept with the world transform, so reading it costs what reading the
    // position costs.
    uint64_t transform_version() const;

    // --- components ---
    template <class T> T* add_component() {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        attach(std::move(c), nullptr);
        return raw;
    }
    // By registered type; returns null for an unknown name.
    Component* add_component(const TypeInfo& type);
    template <class T> T* get_component() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
        return out;
    }
    template <class T> T* get_component_in_parent() const {
        for (const Node* n = this; n; n = n->parent_)
            if (T* t = n->get_component<T>()) return t;
        return nullptr;
    }
    template <class T> T* get_component_in_children(bool include_inactive = false) const {
        T* found = nullptr;
        visit(include_inactive, [&](const Node& n) {
            if (!found) found = n.get_component<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> get_components_in_children(bool include_inactive = false) const {
        std::vector<T*> out;
        visit(include_inactive, [&](const Node& n) {
            for (T* t : n.get_components<T>())
                out.push_back(t);
            return true;
        });
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Calls operation `op` on every component of this node that has it; returns how many.
    int send_message(std::string_view op, const OpArg& arg = {});

    // Depth-first over this node and its descendants (self first, child order); inactive
    // subtrees only with `include_inactive`. `fn` returns false to stop.
    template <class F> bool visit(bool include_inactive, F&& fn) const {
        if (!include_inactive && !active_in_hierarchy_) return true;
        if (!fn(*this)) return false;
        for (const auto& c : children_)
            if (!c->visit(include_inactive, fn)) return false;
        return true;
    }

private:
    friend class Scene;
    friend class Engine;
    friend class Component;
    Node(Scene* scene, std::string name);

    void attach(std::unique_ptr<Component> c, const TypeInfo* type);
    void mark_dirty();
    void propagate_dirty();
    void update_world() const;
    void refresh_active(bool parent_active);

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    bool destroying_ = false;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;

    Vec3 local_position_{0};
    Quat local_rotation_{1, 0, 0, 0};
    Vec3 local_scale_{1};
    mutable bool world_dirty_ = true;
    mutable Mat4 world_{1};
    mutable Quat world_rotation_{1, 0, 0, 0};
    uint64_t transform_version_ = 0;
    mutable uint64_t world_version_ = 0; // the largest transform_version_ of self and parents
};

// Changes whenever any node anywhere moves, turns, scales or changes parent: a quick "did
// anything move since" for systems that mirror transforms.
uint64_t transform_epoch();
// Changes whenever any node anywhere gets a new parent (or is added to a scene): a quick "may
// a lookup in parents find something else now" for components that cache one.
uint64_t hierarchy_epoch();
namespace detail {
void note_hierarchy_change(); // the scene, when it adopts a node
} // namespace detail

template <class T> T* Component::get_component() const {
    return node_->get_component<T>();
}

namespace detail {
template <class C> Object* find_component_as(Node* node) {
    return node->get_component<C>();
}
} // namespace detail

} // namespace eng
