/*
 * Holds a scene's node tree, in which a node is owned either by its parent's child list or by
 * roots_. Creation goes through adopt and removal through take, so those two keep the owning list
 * and parent_ in step. Lookups walk the roots in order and skip nodes that are being destroyed.
 */
#include "engine/core/scene.h"

#include "engine/core/engine.h"

#include <algorithm>

namespace eng {

Scene::Scene(Engine& engine, std::string name, int build_index)
    : engine_(&engine), name_(std::move(name)), build_index_(build_index) {}

Scene::~Scene() = default;

Node* Scene::create_node(std::string name, Node* parent) {
    std::unique_ptr<Node> n(new Node(this, std::move(name)));
    Node* raw = n.get();
    adopt(std::move(n), parent);
    // A root has no parent to inherit from, so its surroundings count as active.
    raw->refresh_active(parent ? parent->active_in_hierarchy() : true);
    return raw;
}

// The node must be in its parent's list or in this scene's roots_, because the search result is
// used without a check.
std::unique_ptr<Node> Scene::take(Node* node) {
    auto& list = node->parent_ ? node->parent_->children_ : roots_;
    auto it =
        std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == node; });
    std::unique_ptr<Node> out = std::move(*it);
    list.erase(it);
    node->parent_ = nullptr;
    return out;
}

void Scene::adopt(std::unique_ptr<Node> node, Node* parent) {
    Node* raw = node.get();
    detail::note_hierarchy_change();
    raw->parent_ = parent;
    // A node from another scene brings its whole subtree along, inactive nodes included.
    if (raw->scene_ != this) {
        raw->visit(true, [this](const Node& n) {
            const_cast<Node&>(n).scene_ = this;
            return true;
        });
    }
    (parent ? parent->children_ : roots_).push_back(std::move(node));
    raw->mark_dirty();
}

void Scene::discard(Node* node) {
    if (!node) return;
    take(node).reset();
}

size_t Scene::node_count() const {
    size_t n = 0;
    for (const auto& r : roots_)
        r->visit(true, [&](const Node&) {
            ++n;
            return true;
        });
    return n;
}

Node* Scene::find(std::string_view name, bool include_inactive) const {
    const Node* found = nullptr;
    for (const auto& r : roots_) {
        r->visit(include_inactive, [&](const Node& n) {
            if (n.name() == name && !n.destroying()) found = &n;
            return found == nullptr;
        });
        if (found) break;
    }
    return const_cast<Node*>(found);
}

Node* Scene::find_path(std::string_view path) const {
    // Without a slash the whole path is the root's name. If several roots share that name, the
    // next is tried when the rest of the path isn't found.
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (const auto& r : roots_) {
        if (r->name() != first || r->destroying()) continue;
        if (slash == std::string_view::npos) return r.get();
        if (Node* n = r->find_child(path.substr(slash + 1))) return n;
    }
    return nullptr;
}

} // namespace eng
