/*
 * Makes Constants and CountdownTimer known to the type registry; CountdownTimer supplies its own
 * registration.
 */
#include "game/state/register.h"

#include "engine/core/registry.h"
#include "game/state/CountdownTimer.h"
#include "game/state/constants.h"

void register_state_types(eng::TypeRegistry& reg) {
    reg.add<Constants>("Constants");
    CountdownTimer::register_type(reg);
}
