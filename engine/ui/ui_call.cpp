/*
 * Connects events on a node to registered component operations looked up by name. raise_ui_event()
 * gathers the matching bindings and runs them in component order; invoke() resolves its binding
 * afresh for every event, builds the argument and calls the operation. check() uses the same
 * lookup to report a bad binding without calling anything.
 */
#include "engine/ui/ui_call.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <cmath>

namespace eng {

Component* UiCall::resolve(const OpInfo** op, std::string* why) const {
    Node* t = node();
    // Tests the id, not the pointer, so a target that was set but has since been destroyed is an
    // error and does not fall back to the own node.
    if (target.id()) {
        t = target.get();
        if (!t) {
            *why = "its target node is gone";
            return nullptr;
        }
    }
    const TypeInfo* type = engine().types().find(component);
    if (!type) {
        *why = "unknown component type \"" + component + "\"";
        return nullptr;
    }
    *op = type->op(operation);
    if (!*op) {
        *why = component + " has no operation \"" + operation + "\"";
        return nullptr;
    }
    // The type must match exactly, so a component of a derived registered type is not found. The
    // first match on the node wins.
    for (const auto& c : t->components())
        if (c->type_info() == type) return c.get();
    *why = "no " + component + " on " + t->path();
    return nullptr;
}

bool UiCall::check() const {
    const OpInfo* op = nullptr;
    std::string why;
    if (resolve(&op, &why)) return true;
    log_warn("ui: ", node()->path(), ": call ", component, ".", operation,
             " does not resolve: ", why);
    return false;
}

bool UiCall::invoke(float value) {
    const OpInfo* op = nullptr;
    std::string why;
    Component* c = resolve(&op, &why);
    if (!c) {
        log_warn("ui: ", node()->path(), ": call ", component, ".", operation, " skipped: ", why);
        return false;
    }
    OpArg arg;
    switch (arg_kind) {
    case UiArgKind::None:
        break;
    case UiArgKind::Int:
        arg = int_arg;
        break;
    case UiArgKind::Float:
        arg = float_arg;
        break;
    case UiArgKind::String:
        arg = string_arg;
        break;
    case UiArgKind::Self:
        arg = node();
        break;
    case UiArgKind::Value:
        // Rounds to the nearest integer with halves away from zero, so 2.5 reaches an Int
        // operation as 3.
        if (op->arg == OpArgKind::Int)
            arg = static_cast<int>(std::lround(value));
        else
            arg = value;
        break;
    }
    op->call(c, arg);
    return true;
}

int raise_ui_event(Node& node, UiEvent event, float value) {
    // Collect first: a handler may add or remove components, or deactivate the node.
    std::vector<Handle<UiCall>> calls;
    for (const auto& c : node.components())
        if (auto* call = dynamic_cast<UiCall*>(c.get()); call && call->event == event)
            calls.emplace_back(call);
    int n = 0;
    for (const Handle<UiCall>& h : calls) {
        UiCall* call = h.get();
        // An earlier binding in this same loop may have destroyed or disabled this one.
        if (!call || !call->enabled()) continue;
        call->invoke(value);
        ++n;
    }
    return n;
}

void UiCall::register_type(TypeRegistry& reg) {
    reg.add<UiCall>("UiCall")
        .field("event", &UiCall::event, {"Click", "ValueChanged", "Press", "Release"})
        .field("target", &UiCall::target)
        .field("component", &UiCall::component)
        .field("operation", &UiCall::operation)
        .field("arg_kind", &UiCall::arg_kind, {"None", "Int", "Float", "String", "Self", "Value"})
        .field("int_arg", &UiCall::int_arg)
        .field("float_arg", &UiCall::float_arg)
        .field("string_arg", &UiCall::string_arg);
}

} // namespace eng
