// DesktopControls: mouse, keyboard and gamepad through the same setters as the touch controls.
//
// Sits on the player root beside InputControl. Each frame it reads the named inputs of
// content/input.json — "Fire" (left button, right shoulder, or "Fire Trigger"), "Zoom" (right
// button, left shoulder, or "Zoom Trigger"), "Reload" (R) — and calls InputControl's setters
// on changes only, so an on-screen button held at the same time keeps working. The mouse wheel
// zooms while the scope is up (the current weapon's zoomFOV between maxZoomFOV and
// startZoomFOV) and switches weapons otherwise. Mouse look is SmoothMouseLook's; WASD and the
// number keys are InputControl's own named inputs.
//
// The mouse belongs either to the view or to the screen, never to both:
//   - while the mission is in play (time runs, the game is not paused, the screen has no
//     dialog up, the player lives) and the on-screen controls are not in use, it asks the
//     input service to capture the pointer (hidden, relative motion; the app applies it to
//     the window); otherwise it lets the pointer go, for dialogs, the pause screen and menus;
//   - a left press that lands on a control of the screen (a button, the zoom slider, the
//     touch pad) is that control's: it never pulls the trigger, until the button is released.
// With the "scope toggle" control setting every press of "Zoom" raises or lowers the scope;
// without it the scope answers the button as the on-screen control does (a tap toggles, a
// hold opens it while held).
#pragma once

#include "engine/core/component.h"

namespace eng {
class TypeRegistry;
}

class DesktopControls : public eng::Component {
public:
    float wheelZoomDegrees = 2; // field of view change per wheel unit while scoped

    void on_update() override;
    void on_deactivate() override;
    void on_destroy() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    void update_capture();

    bool fire_ = false, zoom_ = false, wheel_sent_ = false;
    bool mouse_on_ui_ = false; // the held left button went down on a control of the screen
    bool zoom_tap_sent_ = false;
};
