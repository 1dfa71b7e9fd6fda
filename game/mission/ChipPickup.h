// ChipPickup: a chip lying in a trigger volume, picked up when the player walks into it.
//
// Picking it up sets `Constants` `haveChip` (the kill that makes the level's total then
// completes the mission), hides the chip, and asks the gameplay screen for its task check:
// the mission completes at once when every target is already down, otherwise the screen says
// what is left. A chip is picked up once.
#pragma once

#include "engine/core/component.h"

namespace eng {
class Collider;
class TypeRegistry;
} // namespace eng

class ChipPickup : public eng::Component {
public:
    void on_trigger_enter(eng::Collider& other) override;

    static void register_type(eng::TypeRegistry& reg);
};
