// WeaponPivot: the weapon's pivot animation offset and the deadzone-zoom mode.
//
// `animOffsetTarg` is the pivot's animation offset (degrees): y is added to the weapon's yaw
// target, z to its roll. It follows the look motion a little (the weapon lags the view) and
// settles back to rest.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {
class TypeRegistry;
}

class WeaponPivot : public eng::Component {
public:
    eng::Vec3 animOffsetTarg{0};
    bool deadzoneZooming = false;
    float lagAmount = 0.6f; // degrees of offset per degree of view turn in a frame
    float maxOffset = 4;    // degrees
    float returnSpeed = 8;  // per second

    void on_update() override;

    static void register_type(eng::TypeRegistry& reg);
};
