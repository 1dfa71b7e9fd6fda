// TouchLayout: the player's control settings applied to the on-screen controls.
//
// At start, with the left-handed setting (ControlSettings) every control in `mirrored` is
// mirrored across the screen's vertical centre line (anchors, pivot and position), and the
// fire button is scaled by the fire-button size setting. Missing controls are skipped.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

#include <vector>

namespace eng {
class TypeRegistry;
}

class TouchLayout : public eng::Component {
public:
    std::vector<eng::Handle<eng::Node>> mirrored; // controls swapped left / right
    eng::Handle<eng::Node> fireButton;

    void on_start() override;

    static void register_type(eng::TypeRegistry& reg);
};
