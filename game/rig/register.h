// Registers the component types of the player rig internals.
#pragma once

namespace eng {
class TypeRegistry;
}

void register_rig_types(eng::TypeRegistry& reg);
