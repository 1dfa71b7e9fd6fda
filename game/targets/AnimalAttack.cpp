/*
 * Drives a charging animal with two flags: bool_startAttack turns the per-frame logic on, and
 * bool_followPlayer says whether it moves. PerformAttack sets only the first; on_update then sets
 * the second from the distance to the player. StopAttack clears both and hands the death to
 * animal_life, whose is_dead check also guards both entry points.
 */
#include "game/targets/AnimalAttack.h"

#include "engine/anim/animation.h"
#include "engine/core/engine.h"
#include "engine/physics/colliders.h"
#include "game/targets/animal_life.h"

void AnimalAttack::on_start() {
    if (!Player) Player = engine().find("FPS Player");
}

void AnimalAttack::PerformAttack() {
    if (animal_life::is_dead(node())) return;
    if (auto* anim = get_component<eng::Animation>()) anim->play("Run");
    bool_startAttack = true;
}

void AnimalAttack::StopAttack() {
    if (animal_life::is_dead(node())) return;
    bool_startAttack = false;
    bool_followPlayer = false;
    if (auto* strike = attackCollider.get()) strike->set_enabled(false);
    animal_life::die(node());
}

void AnimalAttack::on_update() {
    if (!bool_startAttack || dead_) return;
    eng::Node* player = Player.get();
    if (!player) return;
    eng::Node* self = node();
    const eng::Vec3 target = player->position();
    if (bool_followPlayer) {
        self->look_at(target);
        self->set_position(
            eng::move_towards(self->position(), target, kChargeSpeed * time().delta));
    }
    // Measured after this frame's step, while a changed bool_followPlayer moves the animal only
    // from the next frame. The gap between the ranges stops flickering: an animal that struck at
    // 3.9 m holds its ground at 4.6 m and runs again at 5.1 m.
    const float d = glm::distance(self->position(), target);
    auto* anim = get_component<eng::Animation>();
    if (d < kStrikeRange) {
        bool_followPlayer = false;
        if (anim) anim->play("Attack");
    } else if (d > kFollowRange) {
        bool_followPlayer = true;
        if (anim) anim->play("Run");
    }
}

void AnimalAttack::register_type(eng::TypeRegistry& reg) {
    reg.add<AnimalAttack>("AnimalAttack")
        .field("Player", &AnimalAttack::Player)
        .field("attackCollider", &AnimalAttack::attackCollider)
        .field("bool_startAttack", &AnimalAttack::bool_startAttack)
        .field("bool_followPlayer", &AnimalAttack::bool_followPlayer)
        .op("PerformAttack", &AnimalAttack::PerformAttack)
        .op("StopAttack", &AnimalAttack::StopAttack);
}
