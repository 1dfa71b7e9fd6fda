// Registers the component types of the player controls (input, look, health, triggers).
#pragma once

namespace eng {
class TypeRegistry;
}

void register_player_types(eng::TypeRegistry& reg);
