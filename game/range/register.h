// Registers the component types of the shooting range (its targets, ammunition table and
// small screen).
#pragma once

namespace eng {
class TypeRegistry;
}

void register_range_types(eng::TypeRegistry& reg);
