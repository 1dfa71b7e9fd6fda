/*
 * Registers Water with the type registry, tying each content field's name to the member that holds
 * its value.
 */
#include "engine/render/water.h"

#include "engine/core/registry.h"

namespace eng {

void register_water(TypeRegistry& reg) {
    reg.add<Water>("Water")
        .field("size", &Water::size)
        .field("shallow_color", &Water::shallow_color)
        .field("deep_color", &Water::deep_color)
        .field("wave_height", &Water::wave_height);
}

} // namespace eng
