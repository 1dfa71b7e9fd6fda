// RemoveBody: removes a dead body some seconds after it fell.
//
// `Arm(delay)` (the character's death, when its `removeBody` is set) destroys this object
// `delay` seconds of game time later; disabling the component before then keeps the body.
#pragma once

#include "engine/core/component.h"

namespace eng {
class TypeRegistry;
}

class RemoveBody : public eng::Component {
public:
    float bodyStayTime = 15; // seconds

    void Arm(float delay);
    bool armed() const { return is_delayed("RemoveDeadBody"); }

    void on_deactivate() override;

    static void register_type(eng::TypeRegistry& reg);
};
