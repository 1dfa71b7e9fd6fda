// UiCall: one binding from a UI event to a component operation, set up in content.
//
// A control raises events on its own node (Button: Click; Slider and Scrollbar:
// ValueChanged; HoldButton: Press and Release). Every UiCall on that node whose `event`
// matches calls `operation` on the component of type `component` found on `target` (the own
// node when unset), through the registered operations of the type registry. Several UiCalls
// on one node run in their order. The argument is chosen by `arg_kind`:
//   None    no argument
//   Int / Float / String   `int_arg` / `float_arg` / `string_arg`
//   Self    the control's own node (a handler that takes a component gets that node's one)
//   Value   the event's value: the slider's value, 1 on press and 0 on release
// In content:
//   { "type": "UiCall", "target": "SceneUI", "component": "SceneUIManager",
//     "operation": "ButtonPressed", "arg_kind": "Self" }
// A binding whose target, component or operation does not exist is reported (with the
// button's node path) when it starts and again when it would fire; it never crashes.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

#include <string>

namespace eng {

enum class UiEvent : int { Click, ValueChanged, Press, Release };
enum class UiArgKind : int { None, Int, Float, String, Self, Value };

class UiCall : public Component {
public:
    UiEvent event = UiEvent::Click;
    Handle<Node> target;   // null: the own node
    std::string component; // registered type name
    std::string operation;
    UiArgKind arg_kind = UiArgKind::None;
    int int_arg = 0;
    float float_arg = 0;
    std::string string_arg;

    // Calls the bound operation with the event's value. False (logged) when the binding does
    // not resolve.
    bool invoke(float value);
    // Checks the binding; logs and returns false when it does not resolve.
    bool check() const;

    void on_start() override { check(); }
    static void register_type(TypeRegistry& reg);

private:
    Component* resolve(const OpInfo** op, std::string* why) const;
};

// Raises `event` on `node`: runs its matching UiCalls in order. Returns how many ran.
int raise_ui_event(Node& node, UiEvent event, float value = 0);

} // namespace eng
