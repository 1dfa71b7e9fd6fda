// AnimalHandler: an animal that stands, flees along its path when disturbed, and dies.
//
// StartRunning plays "Run" on the animal's own animation player and enables its path follower
// (a standing animal's follower is disabled). KillAnimal is the animal's death (animal_life):
// "Death", body collider and minimap marker off, path stopped, one kill counted, GameComplete
// on the last. A dead animal ignores both calls.
//
// Put one on every target collider of an animal (layer 13) so each hit zone finds it.
#pragma once

#include "engine/core/component.h"

namespace eng {
class TypeRegistry;
}

class AnimalHandler : public eng::Component {
public:
    void StartRunning();
    void KillAnimal();

    bool dead() const { return dead_; }

    static void register_type(eng::TypeRegistry& reg);

private:
    friend bool mark_animal_part_dead(eng::Component* c);
    bool dead_ = false;
};
