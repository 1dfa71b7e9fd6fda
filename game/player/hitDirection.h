// hitDirection: the HUD arrow that points to where damage came from.
//
// `showHitDirection(enemypos, t)` turns the `direction` arrow toward the attacker as seen
// from `target` and shows it while `t`. No game code calls it; content or a damage source
// may.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace eng {
class Image;
class TypeRegistry;
} // namespace eng

class hitDirection : public eng::Component {
public:
    static eng::Handle<hitDirection> instance;

    eng::Handle<eng::Node> target;
    eng::Handle<eng::Image> direction;
    eng::Vec3 relativePos{0};
    eng::Quat rotation{1, 0, 0, 0};
    float rot = 0; // degrees

    void showHitDirection(eng::Node* enemypos, bool t);

    void on_start() override;
    void on_destroy() override;

    static void register_type(eng::TypeRegistry& reg);
};
