/*
 * Applies a fixed turn on every update without using elapsed time: axes (0, 1, 0) give (0, 10, 0).
 */
#include "game/devtools/RotatObject.h"

#include "engine/core/node.h"
#include "engine/core/registry.h"

void RotatObject::on_update() {
    node()->rotate(rotateAxes * 10.0f);
}

void RotatObject::register_type(eng::TypeRegistry& reg) {
    reg.add<RotatObject>("RotatObject").field("rotateAxes", &RotatObject::rotateAxes);
}
