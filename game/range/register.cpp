/*
 * Makes the range's targets, ammunition table and screen known to the registry in one call.
 */
#include "game/range/register.h"

#include "engine/core/registry.h"
#include "game/range/AmmoTable.h"
#include "game/range/RangeScreen.h"
#include "game/range/RangeTarget.h"

void register_range_types(eng::TypeRegistry& reg) {
    RangeTarget::register_type(reg);
    AmmoTable::register_type(reg);
    RangeScreen::register_type(reg);
}
