// TargetDirectionIndicator: the HUD arrow and distance read-out toward the mission target.
//
// Every physics step: `distancText` = whole metres to `targetpos` + "m" (12.9 m reads "12m"),
// and the arrow image turns about the screen axis by the angle between the look rotation of
// (player - target) and this component's own rotation, signed by which side the target is
// on, minus 100 degrees (the arrow graphic's own offset). Shown or hidden only by its object.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace eng {
class Image;
class Node;
class Text;
class TypeRegistry;
} // namespace eng

class TargetDirectionIndicator : public eng::Component {
public:
    static eng::Handle<TargetDirectionIndicator> instance;

    eng::Handle<eng::Node> targetpos;
    eng::Handle<eng::Node> player;
    eng::Handle<eng::Image> direction;
    eng::Handle<eng::Text> distancText;
    float distance = 0;
    int dist = 0;
    eng::Quat rotation{1, 0, 0, 0};
    eng::Vec3 relativePos{0};
    float rot = 0;

    static constexpr float kArrowOffsetDegrees = 100;

    void on_start() override;
    void on_physics_step() override;
    void on_destroy() override;

    static void register_type(eng::TypeRegistry& reg);
};
