// MinimapView: the HUD's round map, heading-up.
//
// Every frame it puts a dot on its own rectangle for each minimap marker within `range` metres
// of the main camera, ahead at the top and the rim at `range`, and keeps the camera's own mark
// in the middle. Dots are child images made on first need and reused; markers that leave the
// range, die or are disabled lose their dot the same frame. An icon of "enemy" draws red,
// every other icon (animals) amber.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

#include <vector>

namespace eng {
class Node;
class TypeRegistry;
} // namespace eng

class MinimapView : public eng::Component {
public:
    float range = 250;  // metres from the middle to the rim
    float dotSize = 12; // canvas units

    void on_late_update() override;

    // Dots shown after the last frame (the viewer's own mark not counted).
    size_t shown() const { return shown_; }

    static void register_type(eng::TypeRegistry& reg);

private:
    eng::Node* dot(size_t i);

    std::vector<eng::Handle<eng::Node>> dots_;
    eng::Handle<eng::Node> viewer_mark_;
    size_t shown_ = 0;
};
