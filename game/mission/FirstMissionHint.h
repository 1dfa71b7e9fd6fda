// FirstMissionHint: a short panel on the install's first mission that explains the controls.
//
// Shown at the start of Mountain level 0 (the first mission) while the store has no
// `kSeenKey` (a key of our own); the key is written when it shows, so it never shows again.
// It says what SEE (the see-through view that shows hidden animals and enemies) and AIM do,
// and the desktop keys (right button scopes, wheel zooms, left button fires, R reloads,
// Escape pauses). It goes with a key, a mouse button or a touch (after `graceSeconds`, so
// the press that started the mission does not take it away) or after `showSeconds` of real
// time. The panel takes no touches and sits clear of the crosshair, so firing is never
// blocked: the click that dismisses it also fires.
// What it does not do: pause the game, or show on any other level.
//
//   { "type": "FirstMissionHint", "panel": "First Mission Hint" }
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace eng {
class Prefs;
class TypeRegistry;
} // namespace eng

class FirstMissionHint : public eng::Component {
public:
    static constexpr const char* kSeenKey = "hint_first_mission_seen";

    eng::Handle<eng::Node> panel;
    float showSeconds = 10;    // real seconds
    float graceSeconds = 0.4f; // real seconds before an input dismisses it

    // Whether this mission is the first one and the hint has not been seen (read checked: only
    // a stored 1 means seen).
    static bool due(const eng::Prefs& prefs);
    bool showing() const;
    void Dismiss();

    void on_start() override;
    void on_update() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    double shown_at_ = 0; // unscaled time
};
