/*
 * Gives a dead soldier's body its replacement and its throw. direction yields zero for an unusable
 * vector and impulse refuses zero, so push can chain the two without checks of its own.
 */
#include "game/targets/corpse.h"

#include "engine/core/engine.h"
#include "engine/physics/colliders.h"
#include "game/targets/ArrowObject.h"

namespace corpse {

void release_arrows(eng::Node* body) {
    if (!body) return;
    // An ArrowObject on the body node itself is left alone; only those on nodes below it are
    // released.
    for (ArrowObject* arrow : body->get_components_in_children<ArrowObject>(true))
        if (arrow->node() != body) arrow->Release();
}

eng::Node* spawn(eng::Engine& engine, const eng::PrefabRef& deadReplacement,
                 const eng::Node& like) {
    if (!deadReplacement) return nullptr;
    return engine.instantiate(deadReplacement, like.position(), like.rotation());
}

eng::Vec3 direction(eng::Vec3 from, eng::Vec3 to) {
    const eng::Vec3 d = to - from;
    const float len = glm::length(d);
    // Negating the comparison also catches NaN, which fails every ordering test.
    if (!(len > 1e-6f) || !std::isfinite(len)) return eng::Vec3(0);
    return d / len;
}

bool impulse(eng::Rigidbody* body, eng::Vec3 v) {
    if (!body || !eng::is_finite(v) || glm::length(v) <= 1e-6f) return false;
    body->add_force(v, eng::ForceMode::Impulse);
    return true;
}

void push(eng::Engine& engine, eng::Node* dead, eng::Vec3 attacker_position,
          eng::Vec3 body_position, bool explosion) {
    if (!dead) return;
    // Only the corpse's own bodies: the template's subtree, never a body it touches.
    for (eng::Rigidbody* body : dead->get_components_in_children<eng::Rigidbody>(true)) {
        if (explosion) {
            // Starting below the attacker tilts the throw upward: for a body 3 m away at the same
            // height, the unit vector's upward part is 2.5 / 3.9, about 0.64.
            const eng::Vec3 from = attacker_position - 2.5f * eng::kUp;
            impulse(body, direction(from, body_position) * engine.random().range_float(4.5f, 7.5f));
        } else if (body->node()->name() == "Chest") {
            impulse(body, 10.0f * direction(attacker_position, body_position));
        }
    }
}

} // namespace corpse
