// TargetRenderer: a scene object marked for the see-through view.
//
// While `Constants` `transparent` is set the object draws with `outlineMaterial` and its box
// and mesh colliders are off (shots and rays pass it); when the flag clears it returns to
// `normalMaterial` with its colliders on. The two materials are sample renderers whose
// material the object's renderer `r` (found on the same object at start) takes on.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

#include <string>

namespace eng {
class MeshRenderer;
class TypeRegistry;
} // namespace eng

class TargetRenderer : public eng::Component {
public:
    eng::Handle<eng::MeshRenderer> r;
    std::string s; // shader name; not used
    eng::Handle<eng::MeshRenderer> outlineMaterial;
    eng::Handle<eng::MeshRenderer> normalMaterial;
    bool hide = true;
    bool nothide = true;

    void on_start() override;
    void on_update() override;

    static void register_type(eng::TypeRegistry& reg);
};
