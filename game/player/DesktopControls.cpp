#include "game/player/DesktopControls.h"

#include "engine/core/engine.h"
#include "engine/input/input_service.h"
#include "engine/ui/rect_transform.h"
#include "game/player/ControlSettings.h"
#include "game/player/InputControl.h"
#include "game/rig/FPSPlayer.h"
#include "game/state/saved_prefs.h"
#include "game/weapon/WeaponBehavior.h"

#include <algorithm>

void DesktopControls::on_update() {
    eng::InputService* in = engine().service<eng::InputService>();
    InputControl* ic = get_component<InputControl>();
    if (!in || !ic) return;

    const bool fire = in->button("Fire") || in->device_axis_raw("Fire Trigger") > 0.5f;
    if (fire != fire_) ic->Fire(fire);
    fire_ = fire;
    const bool zoom = in->button("Zoom") || in->device_axis_raw("Zoom Trigger") > 0.5f;
    if (zoom != zoom_) ic->Zoom(zoom);
    zoom_ = zoom;
    if (in->button_down("Reload")) ic->Reload(true);
    if (in->button_up("Reload")) ic->Reload(false);

    if (wheel_sent_) { // a wheel step is one switch request, like a tap on the switch button
        ic->GunChange(0);
        wheel_sent_ = false;
    }
    const float wheel = in->device_axis_raw("Mouse ScrollWheel");
    if (wheel == 0) return;
    FPSPlayer* player = get_component<FPSPlayer>();
    WeaponBehavior* w = player ? player->WeaponBehaviorComponent.get() : nullptr;
    if (player && player->zoomed && w) {
        // Away from the user narrows the view (stronger magnification).
        const float lo = std::min(w->maxZoomFOV, w->startZoomFOV), hi = std::max(w->maxZoomFOV, w->startZoomFOV);
        w->zoomFOV = std::clamp(w->zoomFOV - wheel * wheelZoomDegrees / 0.1f, lo, hi);
    } else {
        ic->GunChange(wheel > 0 ? 1.0f : -1.0f);
        wheel_sent_ = true;
    }
}

void DesktopControls::register_type(eng::TypeRegistry& reg) {
    reg.add<DesktopControls>("DesktopControls").field("wheelZoomDegrees", &DesktopControls::wheelZoomDegrees);
}

void TouchLayout::on_start() {
    const ControlSettings s = ControlSettings::load(saved::game_prefs(engine()));
    if (s.leftHanded)
        for (auto& h : mirrored)
            if (eng::Node* n = h.get())
                if (auto* rt = n->get_component<eng::RectTransform>()) {
                    const eng::Vec2 mn = rt->anchorMin, mx = rt->anchorMax;
                    rt->anchorMin.x = 1 - mx.x;
                    rt->anchorMax.x = 1 - mn.x;
                    rt->pivot.x = 1 - rt->pivot.x;
                    rt->anchoredPosition.x = -rt->anchoredPosition.x;
                }
    if (eng::Node* f = fireButton.get())
        if (auto* rt = f->get_component<eng::RectTransform>()) rt->sizeDelta *= s.fireButtonSize;
}

void TouchLayout::register_type(eng::TypeRegistry& reg) {
    reg.add<TouchLayout>("TouchLayout")
        .field("mirrored", &TouchLayout::mirrored)
        .field("fireButton", &TouchLayout::fireButton);
}
