/*
 * Moves the control preferences between the prefs store and a plain struct. Loading repairs bad
 * values and saving writes the fields as they are, so limits are enforced on the way in.
 */
#include "game/player/ControlSettings.h"

#include "engine/prefs/prefs.h"

#include <algorithm>
#include <cmath>

namespace {
// The finite check must come before the clamp, because std::clamp would let NaN through. A fire
// size of 3 becomes 1.8, while an infinite one falls back to the default.
float read_clamped(const eng::Prefs& p, const char* key, float def, float lo, float hi) {
    const float v = p.has_key(key) ? p.get_float(key, def) : def;
    if (!std::isfinite(v)) return def;
    return std::clamp(v, lo, hi);
}
} // namespace

ControlSettings ControlSettings::load(const eng::Prefs& p) {
    ControlSettings s;
    s.lookSensitivity = read_clamped(p, kLookSens, 1, 0.1f, 5);
    s.scopeSensitivity = read_clamped(p, kScopeSens, 1, 0.1f, 5);
    s.invertY = p.get_int(kInvertY, 0) == 1;
    s.leftHanded = p.get_int(kLeftHanded, 0) == 1;
    s.fireButtonSize = read_clamped(p, kFireSize, 1, 0.6f, 1.8f);
    s.scopeToggle = p.get_int(kScopeToggle, 0) == 1;
    s.fieldOfView = read_clamped(p, kFieldOfView, 60, 50, 90);
    const int touch = p.get_int(kTouchControls, 0);
    // Any other number, such as 7, becomes Auto, so the enum never holds an unnamed value.
    s.touchControls = touch == 1   ? TouchControls::Always
                      : touch == 2 ? TouchControls::Never
                                   : TouchControls::Auto;
    return s;
}

void ControlSettings::save(eng::Prefs& p) const {
    p.set_float(kLookSens, lookSensitivity);
    p.set_float(kScopeSens, scopeSensitivity);
    p.set_int(kInvertY, invertY ? 1 : 0);
    p.set_int(kLeftHanded, leftHanded ? 1 : 0);
    p.set_float(kFireSize, fireButtonSize);
    p.set_int(kScopeToggle, scopeToggle ? 1 : 0);
    p.set_float(kFieldOfView, fieldOfView);
    // The enum's numbers are the stored format; renumbering them would change the meaning of saved
    // settings.
    p.set_int(kTouchControls, static_cast<int>(touchControls));
}
