/*
 * Runs a cancellable countdown that ends by destroying its own node.
 */
#include "game/targets/RemoveBody.h"

#include "engine/core/engine.h"

void RemoveBody::Arm(float delay) {
    bodyStayTime = delay;
    set_enabled(true);
    // Drops a countdown already running, so arming again restarts the wait instead of adding a
    // second one.
    cancel_delayed("RemoveDeadBody");
    call_later("RemoveDeadBody", delay, [this] { engine().destroy(node()); });
}

void RemoveBody::on_deactivate() {
    cancel_delayed("RemoveDeadBody");
}

void RemoveBody::register_type(eng::TypeRegistry& reg) {
    reg.add<RemoveBody>("RemoveBody").field("bodyStayTime", &RemoveBody::bodyStayTime);
}
