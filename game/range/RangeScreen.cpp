/*
 * Shows and hides the scope picture with its zoom slider, and keeps a running hit tally on screen.
 * Creation installs a callback in the shared screen hooks, through which the rig reports the scope
 * going up or down; destruction takes it out again. The tally works separately, by polling the
 * targets every frame.
 */
#include "game/range/RangeScreen.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/ui/graphic.h"
#include "game/player/FPSPlayer.h"
#include "game/player/ScreenHooks.h"
#include "game/range/RangeTarget.h"
#include "game/weapon/WeaponBehavior.h"
#include "game/weapon/ZoomSliderManager.h"

#include <string>

eng::Handle<RangeScreen> RangeScreen::instance;

void RangeScreen::on_create() {
    instance = this;
    if (eng::Node* s = zoomSlider.get()) s->set_active(false);
    // The callback holds a handle rather than a raw this, so a call that arrives after the screen
    // is gone does nothing.
    screen_hooks().zoom_slider_active = [self = eng::Handle<RangeScreen>(this)](bool on) {
        if (RangeScreen* s = self.get()) s->ZoomSliderActive(on);
    };
}

void RangeScreen::on_destroy() {
    if (instance.get() != this) return; // a newer screen owns the hook now
    instance.reset();
    screen_hooks().zoom_slider_active = nullptr;
}

// Picture and slider are switched independently: a missing player leaves the slider working, and a
// missing slider leaves the picture working.
void RangeScreen::ZoomSliderActive(bool on) {
    const FPSPlayer* player = FPSPlayer::instance.get();
    if (player)
        if (eng::Node* img = player->zoomImage.get()) img->set_active(on);
    eng::Node* slider = zoomSlider.get();
    if (!slider) return;
    slider->set_active(on);
    if (!on || !player) return;
    // A weapon switch since the last scope: span the slider over the new weapon's zoom.
    if (auto* zoom = slider->get_component<ZoomSliderManager>();
        zoom && zoom->wb.get() != WeaponBehavior::of(player->WeaponBehaviorComponent))
        zoom->ZoomPressed();
}

// Targets keep running totals, so the sums restart from zero each frame; adding to the old sums
// would count every hit again. Two targets with 3 hits, 1 head and 2 hits, 0 head give "HITS 5
// HEAD 1".
void RangeScreen::on_update() {
    hits = headHits = 0;
    for (const RangeTarget* t : engine().find_components<RangeTarget>()) {
        hits += t->hits;
        headHits += t->headHits;
    }
    if (eng::Text* text = tallyText.get())
        text->set_text("HITS " + std::to_string(hits) + "   HEAD " + std::to_string(headHits));
}

void RangeScreen::register_type(eng::TypeRegistry& reg) {
    reg.add<RangeScreen>("RangeScreen")
        .field("zoomSlider", &RangeScreen::zoomSlider)
        .field("tallyText", &RangeScreen::tallyText)
        .op("ZoomSliderActive", &RangeScreen::ZoomSliderActive);
}
