// HitMarker: a short cross at the crosshair and the hit sound when a shot hits a target.
//
// Sits on the player's HUD. While it exists it answers the weapon's "target hit" report
// (the weapon calls `current()->Show()` for living targets and range targets, never for
// terrain or props): `marker` shows for `showSeconds` of real time (a hit during the
// slow motion of a last shot reads the same) and `sound` plays, once per `soundGapSeconds` so
// a shotgun's pellets give one sound. A newer marker takes the report over; each clears only
// its own.
// What it does not do: decide what a target is (the weapon does), or count anything.
//
//   { "type": "HitMarker", "marker": "HUD/Target Marker", "sound": "hit_marker" }
#pragma once

#include "engine/audio/audio_service.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

#include <string>

namespace eng {
class TypeRegistry;
}

class HitMarker : public eng::Component {
public:
    eng::Handle<eng::Node> marker; // hidden until a hit
    std::string sound;             // clip name; empty: silent
    float showSeconds = 0.25f;     // real seconds
    float soundGapSeconds = 0.1f;  // real seconds

    void Show();
    // The marker that answers the weapon now (the last one created that still exists), or null.
    static HitMarker* current();
    bool showing() const;
    int shown_count() const { return shown_; }
    eng::SourceId sound_source() const { return source_; }

    void on_create() override;
    void on_update() override;
    void on_destroy() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    double shown_at_ = -1e9, sounded_at_ = -1e9; // unscaled time
    int shown_ = 0;
    eng::SourceId source_;
};
