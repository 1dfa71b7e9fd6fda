/*
 * Adds no behaviour of its own; it only registers weaponMesh as a field.
 */
#include "game/player/VisibleBody.h"

#include "engine/core/node.h"
#include "engine/core/registry.h"

void VisibleBody::register_type(eng::TypeRegistry& reg) {
    reg.add<VisibleBody>("VisibleBody").field("weaponMesh", &VisibleBody::weaponMesh);
}
