// Registers the mission module's component types (gameplay screen, HUD feedback, level
// scripting, the level builder) with their content fields and button operations.
#pragma once

namespace eng {
class TypeRegistry;
}

void register_mission_types(eng::TypeRegistry& reg);
