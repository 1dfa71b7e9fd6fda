/*
 * Nothing here switches the box off again, so further entries just repeat the enable; with an
 * empty handle an entry does nothing.
 */
#include "game/mission/EdgeClimbTriggerActivate.h"

#include "engine/core/registry.h"
#include "engine/physics/colliders.h"

void EdgeClimbTriggerActivate::on_trigger_enter(eng::Collider&) {
    if (eng::BoxCollider* box = triggerToActivate.get()) box->set_enabled(true);
}

void EdgeClimbTriggerActivate::register_type(eng::TypeRegistry& reg) {
    reg.add<EdgeClimbTriggerActivate>("EdgeClimbTriggerActivate")
        .field("triggerToActivate", &EdgeClimbTriggerActivate::triggerToActivate);
}
