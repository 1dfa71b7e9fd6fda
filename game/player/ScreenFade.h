// ScreenFade: a full-screen colour that fades in and out, then removes its object.
//
// The pain flash and the level fade are prefabs with a ScreenFade on an Image that covers the
// screen. FadeIn(color, texture, seconds) shows `color` at once and fades it to clear over
// `seconds`; with `autoStart` the object fades from `color` by itself when created (level
// fade). Does not swallow touches (the image is no raycast target).
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <string>

namespace eng {
class TypeRegistry;
}

class ScreenFade : public eng::Component {
public:
    eng::Color color{0, 0, 0, 1};
    float fadeLength = 1; // seconds
    bool autoStart = false;
    bool fadeOut = true; // true: from color to clear; false: from clear to color (stays)

    void FadeIn(eng::Color c, const std::string& texture, float seconds);

    void on_create() override;
    void on_update() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    void apply(float alpha);
    float elapsed_ = 0;
    bool running_ = false;
};
