// VisibleBody: the player's third-person body and its weapon model.
//
// Never drawn in this game's first-person controls; `weaponMesh` is the third-person weapon
// model node the weapon shrinks and uses as a tracer origin in third person.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace eng {
class TypeRegistry;
}

class VisibleBody : public eng::Component {
public:
    eng::Handle<eng::Node> weaponMesh;

    static void register_type(eng::TypeRegistry& reg);
};
