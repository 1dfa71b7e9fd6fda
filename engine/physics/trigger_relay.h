// TriggerRelay: calls an operation when something enters a trigger.
//
// Put it on a node with a trigger collider; when a collider whose node carries `tag` (any
// tag when empty) enters, `operation` is called by name on every component of `target` (this
// node when unset). `once` makes it fire a single time. Content uses it to wire simple
// volumes (a door that opens, a sound that starts) without a component of its own.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

#include <string>

namespace eng {

class Node;
class TypeRegistry;

class TriggerRelay : public Component {
public:
    Handle<Node> target;
    std::string operation;
    std::string tag;
    bool once = false;
    int fired = 0; // how many times it called the operation

    void on_trigger_enter(Collider& other) override;
};

void register_trigger_relay(TypeRegistry& reg);

} // namespace eng
