// ZoomSliderManager: the zoom slider of the gameplay screen, driving the held weapon's scope
// field of view.
//
// What it does: when created and on every press of the zoom control (`ZoomPressed`) it finds
// the active weapon, resets its `zoomFOV` to the weakest magnification (`startZoomFOV`) and
// spans the slider from the weapon's `maxZoomFOV` (its minimum, strongest) to that value (its
// maximum), with the value at the maximum. `OnZoomValueChange` (bound to the slider's
// value-changed event) copies the slider value into the weapon's `zoomFOV`.
//
// What it does not do: show or hide the slider (SceneUIManager ZoomSliderActive does), or ease
// the camera (Ironsights follows zoomFOV).
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace eng {
class Slider;
}
class WeaponBehavior;

class ZoomSliderManager : public eng::Component {
public:
    eng::Handle<eng::Slider> sd;
    eng::Handle<WeaponBehavior> wb;

    void ZoomPressed();
    void OnZoomValueChange();

    void on_create() override;
    static void register_type(eng::TypeRegistry& reg);

private:
    // Finds the active weapon and spans the slider over its zoom range; false without one.
    bool Span();
};
