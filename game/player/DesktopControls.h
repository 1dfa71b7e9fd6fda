// DesktopControls: mouse, keyboard and gamepad through the same setters as the touch controls.
//
// Sits on the player root beside InputControl. Each frame it reads the named inputs of
// content/input.json — "Fire" (left button, right shoulder, or "Fire Trigger"), "Zoom" (right
// button, left shoulder, or "Zoom Trigger"), "Reload" (R) — and calls InputControl's setters
// on changes only, so an on-screen button held at the same time keeps working. The mouse wheel
// zooms while the scope is up (the current weapon's zoomFOV between maxZoomFOV and
// startZoomFOV) and switches weapons otherwise. Mouse look is SmoothMouseLook's; WASD and the
// number keys are InputControl's own named inputs.
#pragma once

#include "engine/core/component.h"

namespace eng {
class TypeRegistry;
}

class DesktopControls : public eng::Component {
public:
    float wheelZoomDegrees = 2; // field of view change per wheel unit while scoped

    void on_update() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    bool fire_ = false, zoom_ = false, wheel_sent_ = false;
};

// TouchLayout: applies the player's control settings to the on-screen controls at start:
// mirrors the listed controls for a left-handed layout and scales the fire button.
#include "engine/core/handle.h"

#include <vector>

class TouchLayout : public eng::Component {
public:
    std::vector<eng::Handle<eng::Node>> mirrored; // controls swapped left / right
    eng::Handle<eng::Node> fireButton;

    void on_start() override;

    static void register_type(eng::TypeRegistry& reg);
};
