// Corpse: what every soldier's death does with its body.
//
// `release_arrows` frees the ArrowObjects stuck in a body; `spawn` places the dead-body
// template where the soldier stood; `push` throws the corpse's own bodies: away from a point
// 2.5 m below the attacker after an explosion (each body a random 4.5..7.5 impulse), otherwise
// only the part named "Chest" with an impulse of 10 away from the attacker. A push whose
// direction is zero (the attacker stands where the body is) is skipped: it has no direction.
#pragma once

#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace eng {
class Engine;
class Node;
class Rigidbody;
} // namespace eng

namespace corpse {

void release_arrows(eng::Node* body);
// The template at `like`'s position and rotation; null (logged by the engine) when it is unset
// or does not build.
eng::Node* spawn(eng::Engine& engine, const eng::PrefabRef& deadReplacement, const eng::Node& like);
void push(eng::Engine& engine, eng::Node* dead, eng::Vec3 attacker_position,
          eng::Vec3 body_position, bool explosion);
// An impulse on one body, skipped for a zero or non-finite vector. True when applied.
bool impulse(eng::Rigidbody* body, eng::Vec3 impulse);
// The unit vector from `from` to `to`, or zero when they coincide.
eng::Vec3 direction(eng::Vec3 from, eng::Vec3 to);

} // namespace corpse
