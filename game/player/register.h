// Registers the component types of the player: the controls (input, look, health, triggers)
// and the rig internals (movement, aiming, camera rig, effects).
#pragma once

namespace eng {
class TypeRegistry;
}

void register_player_types(eng::TypeRegistry& reg);
void register_rig_types(eng::TypeRegistry& reg);
