/*
 * Turns a trigger enter that passes the fired count and tag checks into a named message to the
 * target node, and registers the fields.
 */
#include "engine/physics/trigger_relay.h"

#include "engine/core/engine.h"
#include "engine/physics/colliders.h"

namespace eng {

void TriggerRelay::on_trigger_enter(Collider& other) {
    if (once && fired > 0) return;
    if (!tag.empty() && other.tag() != tag) return;
    Node* to = target ? target.get() : node();
    // Counted before the send, so with `once` set even a message that no component answers uses up
    // the firing.
    ++fired;
    if (to->send_message(operation) == 0)
        log_warn("trigger relay on '", node()->path(), "': no component of '", to->path(),
                 "' has '", operation, "'");
}

void register_trigger_relay(TypeRegistry& reg) {
    reg.add<TriggerRelay>("TriggerRelay")
        .field("target", &TriggerRelay::target)
        .field("operation", &TriggerRelay::operation)
        .field("tag", &TriggerRelay::tag)
        .field("once", &TriggerRelay::once)
        .field("fired", &TriggerRelay::fired);
}

} // namespace eng
