/*
 * Turns a light component into the plain description the renderer takes, and registers its fields
 * as content.
 */
#include "engine/render/light.h"

#include "engine/core/node.h"
#include "engine/core/registry.h"

namespace eng {

// The light must be attached to a node: position and direction are read from it at the call, so a
// later move needs a new description.
LightDesc Light::desc() const {
    LightDesc d;
    d.type = type;
    d.position = node()->position();
    d.direction = node()->forward();
    d.color = color;
    d.intensity = intensity;
    d.range = range;
    d.spot_angle = spot_angle;
    d.shadows = shadows;
    return d;
}

void register_light(TypeRegistry& reg) {
    reg.add<Light>("Light")
        .field("light_type", &Light::type, {"Directional", "Point", "Spot"})
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("spot_angle", &Light::spot_angle)
        .field("shadows", &Light::shadows);
}

} // namespace eng
