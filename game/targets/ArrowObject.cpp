/*
 * Turns a stuck arrow into a loose physics object.
 */
#include "game/targets/ArrowObject.h"

#include "engine/core/node.h"
#include "engine/physics/colliders.h"

void ArrowObject::Release() {
    eng::Node* arrow = node();
    // Leaves the character's node tree first, so destroying the character does not take the arrow
    // along.
    arrow->set_parent(nullptr, true);
    auto* body = arrow->get_component<eng::Rigidbody>();
    if (!body) body = arrow->add_component<eng::Rigidbody>();
    // Set explicitly because an existing body is reused and may be kinematic, in which case
    // gravity would not move it.
    body->is_kinematic = false;
    body->use_gravity = true;
    for (auto* c : arrow->get_components<eng::Collider>())
        c->is_trigger = false;
    arrow->set_tag("Usable");
    falling = true;
}

void ArrowObject::register_type(eng::TypeRegistry& reg) {
    reg.add<ArrowObject>("ArrowObject")
        .field("falling", &ArrowObject::falling)
        .op("Release", &ArrowObject::Release);
}
