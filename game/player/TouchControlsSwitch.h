// TouchControlsSwitch: shows the on-screen controls to a player who touches the screen and
// hides them from one who plays with the mouse, keyboard or a gamepad.
//
// Sits on the HUD that holds the controls. Each frame it looks at the input that arrived: a
// touch (a real finger, not the mouse acting as finger -1) shows `controls`; mouse motion,
// a mouse button, the wheel, a key or a gamepad control hides them; nothing new keeps the
// last state. The player's setting (ControlSettings, "ctl_touch") overrides it: Always shows
// them, Never hides them. Hidden controls are drawn fully transparent and take no touches (a
// CanvasGroup on each control), so their activation stays with whoever owns it (the zoom
// slider shows with the scope). Auto starts hidden until the first touch.
// What it does not do: capture the mouse (the input side asks `touch_controls_shown`).
//
//   { "type": "TouchControlsSwitch", "controls": ["HUD/Fire", "HUD/Look Pad", ...] }
//   if (!touch_controls_shown(engine())) platform->set_relative_mouse(true);
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

#include <vector>

namespace eng {
class Engine;
class InputService;
class TypeRegistry;
} // namespace eng

class TouchControlsSwitch : public eng::Component {
public:
    static eng::Handle<TouchControlsSwitch> instance;

    std::vector<eng::Handle<eng::Node>> controls;

    bool shown() const { return shown_; }
    // What this frame's input says: +1 a touch, -1 mouse, keys or gamepad, 0 nothing new.
    static int input_vote(const eng::InputService& input);

    void on_create() override;
    void on_update() override;
    void on_destroy() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    void apply(bool shown);

    bool shown_ = false;
    bool touched_ = false; // the Auto state: the last input came from a finger
    bool applied_ = false;
};

// True while the scene's on-screen controls are shown (false without a switch: no controls).
bool touch_controls_shown(const eng::Engine& engine);
