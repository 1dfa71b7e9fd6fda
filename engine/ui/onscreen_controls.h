// On-screen controls: Joystick and TouchPad, publishing virtual axes through the input service.
//
// `Joystick`: a finger that lands on it is tracked (by its id) until it lifts. The offset of
// the finger from the joystick's centre, limited to `handle_range` canvas units (0: half the
// smaller side of its rectangle), gives a stick vector of length up to 1; inside `dead_zone`
// (a fraction of the range) it reads 0 and beyond it the length is rescaled to 0..1. It is
// published as `horizontal_axis` / `vertical_axis` ("Horizontal" / "Vertical"); the `handle`
// node follows the finger and snaps back to the centre on release, when the value returns to 0.
//
// `TouchPad`: publishes `horizontal_axis` / `vertical_axis` ("Mouse X" / "Mouse Y") as its own
// finger's movement this frame, in canvas units times `sensitivity` (+Y up). The frame a finger
// lands, the frame it lifts and every frame without a finger read 0; a second finger, or a
// finger that started on another control, never moves it. Its fingers do not count as "over the
// UI" (it is the look surface).
//
// Values are published once per frame, after touches were routed, and read by the game on the
// next frame; they hold for the whole frame however often they are read.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/ui_pointer.h"

#include <string>

namespace eng {

class TypeRegistry;

class Joystick : public Component, public UiPointerHandler, public UiAxisPublisher {
public:
    Handle<Node> handle;
    float handle_range = 0; // canvas units; 0: half the smaller side of the rectangle
    float dead_zone = 0;    // 0..1 of the range
    std::string horizontal_axis = "Horizontal";
    std::string vertical_axis = "Vertical";

    Vec2 value() const { return value_; }
    bool held() const { return held_; }

    void ui_pointer_down(const UiPointerEvent& e) override;
    void ui_pointer_drag(const UiPointerEvent& e) override;
    void ui_pointer_up(const UiPointerEvent& e, bool inside, bool cancelled) override;
    void ui_publish_axes(UiService& ui) override;
    void on_deactivate() override;
    static void register_type(TypeRegistry& reg);

private:
    void follow(Vec2 position);
    void release();
    Vec2 value_{0};
    bool held_ = false;
    long long finger_ = 0;
};

class TouchPad : public Component, public UiPointerHandler, public UiAxisPublisher {
public:
    float sensitivity = 1; // axis units per canvas unit moved
    std::string horizontal_axis = "Mouse X";
    std::string vertical_axis = "Mouse Y";

    Vec2 value() const { return published_; } // the value published this frame
    bool held() const { return held_; }

    void ui_pointer_down(const UiPointerEvent& e) override;
    void ui_pointer_drag(const UiPointerEvent& e) override;
    void ui_pointer_up(const UiPointerEvent& e, bool inside, bool cancelled) override;
    bool ui_consumes_pointer() const override { return false; }
    void ui_publish_axes(UiService& ui) override;
    void on_deactivate() override;
    static void register_type(TypeRegistry& reg);

private:
    Vec2 frame_delta_{0}; // movement gathered since the last publish, canvas units
    Vec2 published_{0};
    bool held_ = false;
    long long finger_ = 0;
};

} // namespace eng
