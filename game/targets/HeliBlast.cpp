/*
 * Takes the pose of one node, gives it to another and lights a fire, all inside a single
 * deactivation callback guarded by one flag.
 */
#include "game/targets/HeliBlast.h"

#include "engine/core/node.h"

void HeliBlast::on_deactivate() {
    if (shown_) return;
    eng::Node* wreck = destroyedHeli.get();
    eng::Node* heli = OriginalHeli.get();
    if (!wreck) return;
    // Set only once a wreck is found, so a call without one leaves a later deactivation free to do
    // the swap.
    shown_ = true;
    if (heli) {
        wreck->set_position(heli->position());
        wreck->set_rotation(heli->rotation());
    }
    wreck->set_active(true);
    if (eng::Node* fire = fireParticle.get()) {
        fire->set_active(true);
        // Whatever effect component it carries plays through its "play" operation.
        fire->send_message("play");
    }
}

void HeliBlast::register_type(eng::TypeRegistry& reg) {
    reg.add<HeliBlast>("HeliBlast")
        .field("destroyedHeli", &HeliBlast::destroyedHeli)
        .field("OriginalHeli", &HeliBlast::OriginalHeli)
        .field("fireParticle", &HeliBlast::fireParticle);
}
