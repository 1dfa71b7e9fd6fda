// Water: a water plane whose surface is at its node's world Y, centred on its X/Z, with
// gentle waves. A frame draws one water plane; of several, the last found.
//
// What it does not do: collide or float things.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class TypeRegistry;

class Water : public Component {
public:
    float size = 1200; // metres per side
    Color shallow_color{0.20f, 0.55f, 0.62f, 0.75f};
    Color deep_color{0.05f, 0.22f, 0.36f, 0.92f};
    float wave_height = 0.12f; // metres
};

// Its content fields, by the names above.
void register_water(TypeRegistry& reg);

} // namespace eng
