/*
 * Links a slider and the weapon's zoom in both directions: Span() resets the weapon's field of
 * view and fits the slider to it, and OnZoomValueChange() writes slider moves back to the weapon.
 */
#include "game/weapon/ZoomSliderManager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/slider.h"
#include "game/weapon/WeaponBehavior.h"

bool ZoomSliderManager::Span() {
    wb = engine().find_component<WeaponBehavior>();
    eng::Slider* slider = sd.get();
    WeaponBehavior* weapon = wb.get();
    if (!slider || !weapon) return false;
    weapon->zoomFOV = weapon->startZoomFOV;
    slider->set_max_value(weapon->zoomFOV);
    slider->set_min_value(weapon->maxZoomFOV);
    // Set after both limits, so the value lies inside the new range: a start of 40 and a
    // maxZoomFOV of 10 give a range of 10 to 40, resting at 40.
    slider->set_value(slider->max_value());
    eng::log_info("zoom slider: ", slider->value());
    return true;
}

void ZoomSliderManager::on_create() {
    // Must come before Span(), which gives up without a slider.
    sd = get_component<eng::Slider>();
    Span();
}

void ZoomSliderManager::ZoomPressed() {
    if (sd) Span();
}

void ZoomSliderManager::OnZoomValueChange() {
    eng::log_info("zoom change");
    // The weapon in hand may have changed, or appeared after the slider was created.
    if (!wb) wb = engine().find_component<WeaponBehavior>();
    eng::Slider* slider = sd.get();
    if (WeaponBehavior* weapon = wb.get(); weapon && slider) weapon->zoomFOV = slider->value();
}

void ZoomSliderManager::register_type(eng::TypeRegistry& reg) {
    reg.add<ZoomSliderManager>("ZoomSliderManager")
        .field("sd", &ZoomSliderManager::sd)
        .field("wb", &ZoomSliderManager::wb)
        .op("ZoomPressed", &ZoomSliderManager::ZoomPressed)
        .op("OnZoomValueChange", &ZoomSliderManager::OnZoomValueChange);
}
