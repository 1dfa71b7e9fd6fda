// RangeScreen: the shooting range's own small screen: the scope picture, its zoom slider and
// the tally of hits.
//
// The Range has no gameplay screen, so this component stands in for the part of one the rig
// talks to. While it exists it answers the rig's "zoom slider active" report (ScreenHooks):
// the scope overlay (`FPSPlayer` `zoomImage`) and `zoomSlider` are shown while the scope is
// up and hidden otherwise; the slider is spanned again over the held weapon's zoom range when
// that weapon changed since it was last shown. Every frame `tallyText` shows the hits and head
// hits summed over the scene's RangeTargets.
//
// What it does not do: anything in a scene with a gameplay screen (that screen installs its
// own hooks; only the last one created answers, and each removes only its own).
//
//   { "type": "RangeScreen", "zoomSlider": "Range HUD/Zoom Slider",
//     "tallyText": "Range HUD/Tally/Value" }
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace eng {
class Text;
class TypeRegistry;
} // namespace eng

class RangeScreen : public eng::Component {
public:
    static eng::Handle<RangeScreen> instance;

    eng::Handle<eng::Node> zoomSlider; // hidden until the scope is up
    eng::Handle<eng::Text> tallyText;  // optional
    int hits = 0;                      // over every RangeTarget, this frame
    int headHits = 0;

    void ZoomSliderActive(bool on);

    void on_create() override;
    void on_update() override;
    void on_destroy() override;

    static void register_type(eng::TypeRegistry& reg);
};
