#include "game/player/DesktopControls.h"

#include "engine/core/engine.h"
#include "engine/input/input_service.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_service.h"
#include "game/player/ControlSettings.h"
#include "game/player/FPSPlayer.h"
#include "game/player/InputControl.h"
#include "game/player/ScreenHooks.h"
#include "game/player/TouchControlsSwitch.h"
#include "game/state/constants.h"
#include "game/state/saved_prefs.h"

#include <algorithm>

void DesktopControls::on_update() {
    eng::InputService* in = engine().service<eng::InputService>();
    InputControl* ic = get_component<InputControl>();
    if (!in || !ic) return;
    update_capture();

    // A press on a control of the screen is the control's, never the trigger's.
    if (in->mouse_down(0)) {
        const eng::UiService* ui = engine().service<eng::UiService>();
        mouse_on_ui_ = ui && ui->touch_owner(-1) != nullptr;
    }
    if (!in->mouse_held(0) && !in->mouse_down(0)) mouse_on_ui_ = false;
    const bool fire_named = in->button("Fire") && !(mouse_on_ui_ && in->mouse_held(0));
    const bool fire = fire_named || in->device_axis_raw("Fire Trigger") > 0.5f;
    if (fire != fire_) ic->Fire(fire);
    fire_ = fire;

    // The scope answers only while the mission is in play: a right click on a dialog (the
    // objective, the pause menu) does not raise it behind the dialog.
    const bool zoom =
        screen::in_play() && (in->button("Zoom") || in->device_axis_raw("Zoom Trigger") > 0.5f);
    const bool toggle = ControlSettings::load(saved::game_prefs(engine())).scopeToggle;
    if (zoom_tap_sent_) { // the second half of a toggle's tap
        ic->Zoom(false);
        zoom_tap_sent_ = false;
    } else if (toggle) {
        // Each press is a tap to the scope, which raises or lowers it whatever the hold.
        if (zoom && !zoom_) {
            ic->Zoom(true);
            zoom_tap_sent_ = true;
        }
    } else if (zoom != zoom_) {
        ic->Zoom(zoom);
    }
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
    HeldWeapon* w = player ? player->WeaponBehaviorComponent.get() : nullptr;
    if (player && player->zoomed && w) {
        // Away from the user narrows the view (stronger magnification).
        const float strongest = w->strongest_zoom_fov(), weakest = w->weakest_zoom_fov();
        const float lo = std::min(strongest, weakest), hi = std::max(strongest, weakest);
        w->set_zoom_fov(std::clamp(w->zoom_fov() - wheel * wheelZoomDegrees / 0.1f, lo, hi));
    } else {
        ic->GunChange(wheel > 0 ? 1.0f : -1.0f);
        wheel_sent_ = true;
    }
}

void DesktopControls::update_capture() {
    eng::InputService* in = engine().service<eng::InputService>();
    if (!in) return;
    const FPSPlayer* player = get_component<FPSPlayer>();
    const bool alive = !player || player->alive();
    // With the on-screen controls in use the mouse is a finger on them, not the view's.
    in->set_pointer_capture(time().time_scale > 0 && !Constants::gamePause && screen::in_play() &&
                            alive && !touch_controls_shown(engine()));
}

void DesktopControls::on_deactivate() {
    if (auto* in = engine().service<eng::InputService>()) in->set_pointer_capture(false);
}

void DesktopControls::on_destroy() {
    if (auto* in = engine().service<eng::InputService>()) in->set_pointer_capture(false);
}

void DesktopControls::register_type(eng::TypeRegistry& reg) {
    reg.add<DesktopControls>("DesktopControls")
        .field("wheelZoomDegrees", &DesktopControls::wheelZoomDegrees);
}
