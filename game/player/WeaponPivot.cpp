/*
 * Eases the offset toward a target derived from this frame's view turn; with no turn, or no look
 * component, the target is zero and the offset settles.
 */
#include "game/player/WeaponPivot.h"

#include "engine/core/engine.h"
#include "game/player/SmoothMouseLook.h"

#include <algorithm>
#include <cmath>

void WeaponPivot::on_update() {
    const float dt = time().delta;
    if (dt <= 0) return;
    // The weapon lags a fast turn a little, then settles.
    const SmoothMouseLook* look = SmoothMouseLook::instance.get();
    const float turn = look ? look->horizontalDelta : 0;
    // Exponential easing keeps the settling speed independent of frame rate and k below 1, so it
    // cannot overshoot: at 60 frames per second and speed 8, k is about 0.125.
    const float k = 1.0f - std::exp(-returnSpeed * dt);
    // A 10 degree turn asks for -6 and is held to -4; the roll below gets 3.
    animOffsetTarg.y +=
        (std::clamp(-turn * lagAmount, -maxOffset, maxOffset) - animOffsetTarg.y) * k;
    animOffsetTarg.z +=
        (std::clamp(turn * lagAmount * 0.5f, -maxOffset, maxOffset) - animOffsetTarg.z) * k;
    animOffsetTarg.x -= animOffsetTarg.x * k;
}

void WeaponPivot::register_type(eng::TypeRegistry& reg) {
    reg.add<WeaponPivot>("WeaponPivot")
        .field("deadzoneZooming", &WeaponPivot::deadzoneZooming)
        .field("lagAmount", &WeaponPivot::lagAmount)
        .field("maxOffset", &WeaponPivot::maxOffset)
        .field("returnSpeed", &WeaponPivot::returnSpeed);
}
