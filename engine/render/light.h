// Light: a directional or spot light shines along its node's +Z; a point light from its
// node's position. The first directional light with shadows is the sun that casts them.
//
// What it does not do: cast shadows unless it is the sun; a camera's picture is lit by at
// most four point or spot lights, those nearest to it.
#pragma once

#include "engine/core/component.h"
#include "engine/render/renderer.h"

namespace eng {

class TypeRegistry;

class Light : public Component {
public:
    LightType type = LightType::Directional; // content: light_type
    Color color = Color::white();
    float intensity = 1;
    float range = 10;      // metres (point, spot)
    float spot_angle = 45; // full cone, degrees
    bool shadows = true;

    LightDesc desc() const;
};

// Its content fields, by the names above (`type` is `light_type`).
void register_light(TypeRegistry& reg);

} // namespace eng
