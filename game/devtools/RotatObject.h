// RotatObject: turns its object about its own axes by `rotateAxes` x 10 degrees every frame.
//
// The step is per frame, not per second, so the turning speed follows the frame rate; the
// menu's backdrop and the shop's weapon models use small axes (0.01 turns 0.1 degree a frame).
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {
class TypeRegistry;
}

class RotatObject : public eng::Component {
public:
    eng::Vec3 rotateAxes{0};

    void on_update() override;

    static void register_type(eng::TypeRegistry& reg);
};
