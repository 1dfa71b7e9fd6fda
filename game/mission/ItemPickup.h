// ItemPickup: an item that leaves its parent when the level starts.
//
// At start it moves its object out of its parent into the scene's root, keeping its world
// position, so it stays where it lies when the parent moves or goes.
#pragma once

#include "engine/core/component.h"

namespace eng {
class TypeRegistry;
}

class ItemPickup : public eng::Component {
public:
    void on_start() override;

    static void register_type(eng::TypeRegistry& reg);
};
