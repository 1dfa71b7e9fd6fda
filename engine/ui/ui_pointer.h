// The interfaces between the UI service and the controls it routes touches to.
//
// The service hit-tests a new touch (or the mouse, as finger -1 while its button is held)
// against raycast targets, top-most first, then walks from the hit node up to its canvas for
// the first active component that is a UiPointerHandler. That handler owns the finger until it
// lifts: it gets every move and the release, wherever the finger goes.
//
// Controls that publish input axes (joystick, touch pad) are UiAxisPublishers: once per frame,
// after the touches were routed, each active one adds its values; the service sums them per
// axis name and publishes each once through the input service.
#pragma once

#include "engine/core/math.h"

#include <string_view>

namespace eng {

class UiService;

struct UiPointerEvent {
    long long id = 0;
    Vec2 position{0};       // canvas units (+Y up) of the owner's canvas
    Vec2 press_position{0}; // where the finger went down
    Vec2 delta{0};          // since the previous event for this finger
};

class UiPointerHandler {
public:
    virtual ~UiPointerHandler() = default;
    virtual void ui_pointer_down(const UiPointerEvent& e) = 0;
    virtual void ui_pointer_drag(const UiPointerEvent&) {}
    // `inside`: the finger lifted over the handler's own rectangle. `cancelled`: the platform
    // cancelled the touch, the handler's node went away, or a scroll view took the drag.
    virtual void ui_pointer_up(const UiPointerEvent&, bool /*inside*/, bool /*cancelled*/) {}
    // False for look surfaces (the touch pad): their fingers do not count as "over the UI".
    virtual bool ui_consumes_pointer() const { return true; }
    // True for controls inside a scroll view that hand a drag over to it (buttons in a list).
    virtual bool ui_yields_drag() const { return false; }
};

class UiAxisPublisher {
public:
    virtual ~UiAxisPublisher() = default;
    virtual void ui_publish_axes(UiService& ui) = 0; // calls ui.add_axis(name, value)
};

} // namespace eng
