// Registers the component types of the shared game state.
#pragma once

namespace eng {
class TypeRegistry;
}

void register_state_types(eng::TypeRegistry& reg);
