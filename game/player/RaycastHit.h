// RaycastHit: one ray or sphere cast result as the weapon and the impact effects see it: the
// point, the surface normal, the collider's node (its object, with layer and tag), the collider
// and its body. A plain value; it reads as false when nothing was hit.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/physics/colliders.h"

struct RaycastHit {
    eng::Vec3 point{0};
    eng::Vec3 normal{0};
    float distance = 0;                  // metres from the cast origin
    eng::Handle<eng::Node> node;         // the collider's object (layer, tag)
    eng::Handle<eng::Collider> collider; // the collider component that was hit
    eng::ColliderId collider_id;         // the same collider in the physics world
    eng::BodyId body;                    // its body in the physics world; null when static
    bool is_trigger = false;
    explicit operator bool() const { return static_cast<bool>(node); }
};
