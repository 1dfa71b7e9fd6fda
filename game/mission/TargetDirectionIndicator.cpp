/*
 * Keeps a HUD arrow and a metre count up to date at each physics step. The step refreshes the text
 * first and then works out the angle, so the number stays current even when no direction can be
 * found. The static instance is set at start and given up on destruction.
 */
#include "game/mission/TargetDirectionIndicator.h"

#include "engine/core/engine.h"
#include "engine/ui/graphic.h"

#include <cmath>

eng::Handle<TargetDirectionIndicator> TargetDirectionIndicator::instance;

namespace {
float angle_between_degrees(const eng::Quat& a, const eng::Quat& b) {
    // q and -q are the same turn, hence the absolute value; the cap at 1 keeps rounding from
    // making acos return NaN. A dot of 0.7071 gives 2 x 45 = 90 degrees.
    const float d = std::min(1.0f, std::abs(glm::dot(a, b)));
    return glm::degrees(2.0f * std::acos(d));
}
} // namespace

void TargetDirectionIndicator::on_start() {
    instance = this;
}

void TargetDirectionIndicator::on_destroy() {
    if (instance.get() == this) instance.reset();
}

void TargetDirectionIndicator::on_physics_step() {
    eng::Node* p = player.get();
    eng::Node* t = targetpos.get();
    if (!p || !t) return;
    distance = glm::length(p->position() - t->position());
    dist = static_cast<int>(distance); // truncated toward zero
    if (eng::Text* text = distancText.get()) text->set_text(std::to_string(dist) + "m");
    relativePos = p->position() - t->position();
    // With both at the same point there is no direction to look in, so the arrow keeps its last
    // turn.
    if (glm::length(relativePos) < 1e-6f) return;
    rotation = eng::look_rotation(relativePos);
    rot = angle_between_degrees(rotation, node()->local_rotation());
    // The angle above is never negative, so the side supplies the sign: 30 degrees becomes -30,
    // and the arrow turns to -130 instead of -70.
    if (glm::dot(node()->right(), relativePos) > 0) rot = -rot;
    if (eng::Image* arrow = direction.get())
        arrow->node()->set_local_rotation(
            eng::angle_axis(rot - kArrowOffsetDegrees, eng::Vec3(0, 0, 1)));
}

void TargetDirectionIndicator::register_type(eng::TypeRegistry& reg) {
    reg.add<TargetDirectionIndicator>("TargetDirectionIndicator")
        .field("targetpos", &TargetDirectionIndicator::targetpos)
        .field("player", &TargetDirectionIndicator::player)
        .field("direction", &TargetDirectionIndicator::direction)
        .field("distancText", &TargetDirectionIndicator::distancText)
        .field("distance", &TargetDirectionIndicator::distance)
        .field("dist", &TargetDirectionIndicator::dist)
        .field("relativePos", &TargetDirectionIndicator::relativePos)
        .field("rot", &TargetDirectionIndicator::rot);
}
