// ArrowObject: an arrow stuck in a character. When the character dies the arrow is released:
// unparented, made a moving body with a solid collider, tagged "Usable" (the player can pick
// it up) and marked `falling`.
#pragma once

#include "engine/core/component.h"

namespace eng {
class TypeRegistry;
}

class ArrowObject : public eng::Component {
public:
    bool falling = false;

    void Release();

    static void register_type(eng::TypeRegistry& reg);
};
