// A headless engine with input and UI services and helpers to build UI trees in code.
#pragma once

#include "engine/core/engine.h"
#include "engine/input/input_service.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/onscreen_controls.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_call.h"
#include "engine/ui/ui_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uitest {

using namespace eng;

// Records the operations bound UI events call on it.
struct Receiver : Component {
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void SetInt(int v) { calls.push_back("SetInt " + std::to_string(v)); }
    void SetFloat(float v) { calls.push_back("SetFloat " + std::to_string(v)); }
    void SetString(std::string v) { calls.push_back("SetString " + v); }
    void Take(Node* n) { calls.push_back("Take " + (n ? n->name() : std::string("null"))); }
};

struct UiTest : ::testing::Test {
    Engine engine;
    InputService* input = nullptr;
    UiService* ui = nullptr;

    UiTest() {
        register_ui_types(engine.types());
        engine.types()
            .add<Receiver>("Receiver")
            .op("Ping", &Receiver::Ping)
            .op("SetInt", &Receiver::SetInt)
            .op("SetFloat", &Receiver::SetFloat)
            .op("SetString", &Receiver::SetString)
            .op("Take", &Receiver::Take);
        input = &engine.add_service(std::make_unique<InputService>());
        ui = &engine.add_service(std::make_unique<UiService>());
    }

    void step(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine.frame(1 / 60.0);
    }

    Node* canvas(const std::string& name = "Canvas", int sort = 0) {
        Node* n = engine.scene().create_node(name);
        n->add_component<Canvas>()->sort_order = sort;
        return n;
    }
    // A node with a RectTransform placed by anchors, pivot, position and size (canvas units).
    Node* rect(const std::string& name, Node* parent, Vec2 anchor_min, Vec2 anchor_max, Vec2 pivot,
               Vec2 pos, Vec2 size) {
        Node* n = engine.scene().create_node(name, parent);
        auto* rt = n->add_component<RectTransform>();
        rt->anchor_min = anchor_min;
        rt->anchor_max = anchor_max;
        rt->pivot = pivot;
        rt->anchored_position = pos;
        rt->size_delta = size;
        return n;
    }
    // A box of `size` whose bottom-left corner sits at `pos` from the parent's bottom-left.
    Node* box(const std::string& name, Node* parent, Vec2 pos, Vec2 size) {
        return rect(name, parent, {0, 0}, {0, 0}, {0, 0}, pos, size);
    }
    Node* button(const std::string& name, Node* parent, Vec2 pos, Vec2 size) {
        Node* n = box(name, parent, pos, size);
        n->add_component<Image>();
        n->add_component<Button>();
        return n;
    }
    UiCall* bind(Node* control, Node* target, const std::string& op,
                 UiArgKind kind = UiArgKind::None, UiEvent event = UiEvent::Click) {
        auto* c = control->add_component<UiCall>();
        c->event = event;
        c->target = target;
        c->component = "Receiver";
        c->operation = op;
        c->arg_kind = kind;
        return c;
    }

    // Window pixels (top-left origin) of a canvas-unit point, for the default 1280x720 window.
    static Vec2 win(Vec2 canvas_point) { return {canvas_point.x, 720 - canvas_point.y}; }
    void touch(long long id, TouchPhase phase, Vec2 canvas_point) {
        const Vec2 p = win(canvas_point);
        input->touch(id, phase, p.x, p.y);
    }
    // A finger that lands, stays a frame and lifts at the same point.
    void tap(long long id, Vec2 canvas_point) {
        touch(id, TouchPhase::Began, canvas_point);
        step();
        touch(id, TouchPhase::Ended, canvas_point);
        step();
    }
};

} // namespace uitest
