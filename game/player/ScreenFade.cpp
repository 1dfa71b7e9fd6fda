/*
 * Drives the alpha of a child image from a timer that FadeIn starts and on_update advances. A
 * finished fade to clear destroys the node, while a fade to colour just stops and stays.
 */
#include "game/player/ScreenFade.h"

#include "engine/core/engine.h"
#include "engine/ui/graphic.h"

#include <algorithm>

void ScreenFade::FadeIn(eng::Color c, const std::string& texture, float seconds) {
    color = c;
    // The minimum keeps the division in on_update away from zero.
    fadeLength = std::max(seconds, 0.01f);
    elapsed_ = 0;
    running_ = true;
    if (auto* img = node()->get_component_in_children<eng::Image>(true)) {
        img->raycast_target = false;
        if (!texture.empty()) img->texture = texture;
    }
    // Shows the starting alpha at once, without waiting for the next update.
    apply(fadeOut ? color.a : 0);
}

void ScreenFade::on_create() {
    if (autoStart) FadeIn(color, "", fadeLength);
}

void ScreenFade::apply(float alpha) {
    if (auto* img = node()->get_component_in_children<eng::Image>(true)) {
        eng::Color c = color;
        c.a = std::clamp(alpha, 0.0f, 1.0f);
        img->set_color(c);
    }
}

void ScreenFade::on_update() {
    if (!running_) return;
    elapsed_ += time().unscaled_delta; // fades run on real time: they also play in a pause
    const float k = std::clamp(elapsed_ / fadeLength, 0.0f, 1.0f);
    // Fading out from alpha 0.8 over 2 seconds gives 0.6 after half a second. The clamp on k makes
    // the last step land exactly on the end value.
    apply(fadeOut ? color.a * (1 - k) : color.a * k);
    if (k >= 1) {
        running_ = false;
        if (fadeOut) engine().destroy(node());
    }
}

void ScreenFade::register_type(eng::TypeRegistry& reg) {
    reg.add<ScreenFade>("ScreenFade")
        .field("color", &ScreenFade::color)
        .field("fadeLength", &ScreenFade::fadeLength)
        .field("autoStart", &ScreenFade::autoStart)
        .field("fadeOut", &ScreenFade::fadeOut);
}
