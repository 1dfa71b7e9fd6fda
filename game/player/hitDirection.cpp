/*
 * Derives a signed angle from the attacker's position and turns the arrow by it.
 */
#include "game/player/hitDirection.h"

#include "engine/core/engine.h"
#include "engine/ui/graphic.h"

#include <cmath>

eng::Handle<hitDirection> hitDirection::instance;

void hitDirection::on_start() {
    instance = this;
}

void hitDirection::on_destroy() {
    if (instance.get() == this) instance.reset();
}

void hitDirection::showHitDirection(eng::Node* enemypos, bool t) {
    eng::Node* from = target.get();
    if (!from || !enemypos) return;
    relativePos = from->position() - enemypos->position();
    rotation = eng::look_rotation(relativePos);
    // Angle between the attacker's look rotation and this component's own rotation.
    const eng::Quat own = node()->local_rotation();
    // A quaternion and its negative are the same rotation, so the sign is dropped. A dot of 0.707
    // gives about 90 degrees; the cap at 1 keeps rounding from making acos return NaN.
    const float d = std::fabs(glm::dot(rotation, own));
    rot = glm::degrees(2.0f * std::acos(std::min(d, 1.0f)));
    // The angle above has no side; this supplies it.
    if (glm::dot(node()->right(), relativePos) > 0) rot = -rot;
    if (eng::Image* arrow = direction.get()) {
        arrow->node()->set_local_rotation(eng::angle_axis(-rot, eng::kForward));
        arrow->node()->set_active(t);
    }
}
