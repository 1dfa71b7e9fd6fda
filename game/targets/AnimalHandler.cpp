/*
 * Starts an animal's flight and passes its death on to animal_life. StartRunning asks is_dead for
 * the node first, so a late disturbance cannot set a dead animal running again; the animation and
 * path follower are each optional.
 */
#include "game/targets/AnimalHandler.h"

#include "engine/anim/animation.h"
#include "engine/core/node.h"
#include "engine/sdk/path_follower.h"
#include "game/targets/animal_life.h"

void AnimalHandler::StartRunning() {
    if (animal_life::is_dead(node())) return;
    if (auto* anim = get_component<eng::Animation>()) anim->play("Run");
    if (auto* path = get_component<eng::PathFollower>()) path->set_enabled(true);
}

void AnimalHandler::KillAnimal() {
    animal_life::die(node());
}

void AnimalHandler::register_type(eng::TypeRegistry& reg) {
    reg.add<AnimalHandler>("AnimalHandler")
        .op("StartRunning", &AnimalHandler::StartRunning)
        .op("KillAnimal", &AnimalHandler::KillAnimal);
}
