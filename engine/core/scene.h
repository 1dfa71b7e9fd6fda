// Scene: the set of root nodes loaded together.
//
// The engine keeps the current scene and a persistent one (nodes marked persistent move
// there and survive loads). A scene under construction is not live: its components are
// created (on_create) only when the engine activates it, so a background load builds nodes
// without running any game code.
#pragma once

#include "engine/core/node.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {

class Engine;

class Scene {
public:
    Scene(Engine& engine, std::string name, int build_index = -1);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int build_index() const { return build_index_; }
    Engine& engine() const { return *engine_; }
    bool live() const { return live_; }

    // A new node under `parent` (null: a root of this scene).
    Node* create_node(std::string name, Node* parent = nullptr);
    const std::vector<std::unique_ptr<Node>>& roots() const { return roots_; }
    size_t node_count() const;

    // First node with this name anywhere in the scene; active only unless asked.
    Node* find(std::string_view name, bool include_inactive = false) const;
    // A node by path from a root, e.g. "Player/Main Camera" (inactive included).
    Node* find_path(std::string_view path) const;

    // Drops a node whose components never went live (a build that failed half-way). No hooks
    // run; live nodes go through Engine::destroy instead.
    void discard(Node* node);

private:
    friend class Engine;
    friend class Node;
    std::unique_ptr<Node> take(Node* node); // detaches a root or child, returns ownership
    void adopt(std::unique_ptr<Node> node, Node* parent);

    Engine* engine_;
    std::string name_;
    int build_index_;
    bool live_ = false;
    std::vector<std::unique_ptr<Node>> roots_;
};

} // namespace eng
