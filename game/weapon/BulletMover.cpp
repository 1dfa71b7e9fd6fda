/*
 * Flies a bullet to a fixed point and then hands the scene back to the player. BulletFired sets
 * the target, the time limit and the shared flying_ handle; on_update moves the bullet until it
 * arrives or runs out of time; HandOff then clears the handle, kills the target animal and
 * restores the HUD. The trigger callback can call KillAnimal earlier, during the flight.
 */
#include "game/weapon/BulletMover.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/physics/colliders.h"
#include "game/targets/AnimalHandler.h"
#include "game/targets/animal_life.h"
#include "game/targets/mission_link.h"

eng::Handle<BulletMover> BulletMover::flying_;

bool BulletMover::in_flight() {
    return static_cast<bool>(flying_);
}

void BulletMover::BulletFired(eng::Vec3 hitPoint) {
    // Without an animal the hand-off skips the kill but still restores the HUD.
    BulletFired(hitPoint, nullptr);
}

void BulletMover::BulletFired(eng::Vec3 hitPoint, eng::Node* animal) {
    fire = true;
    targetPoint = hitPoint;
    targetAnimal = animal;
    targetDistance = glm::distance(node()->position(), hitPoint);
    const float half = 0.5f * targetDistance;
    flight_seconds_ = 0;
    // Expected time for both halves at their own speeds, plus the allowance; a bullet still short
    // of its point after that is handed off anyway.
    flight_limit_ = half / kFirstHalfSpeed + half / kSecondHalfSpeed + timeoutSeconds;
    handed_off_ = false;
    flying_ = this;
}

void BulletMover::on_update() {
    if (!fire) return;
    eng::Node* self = node();
    distance = glm::distance(self->position(), targetPoint);
    const float speed = distance <= 0.5f * targetDistance ? kSecondHalfSpeed : kFirstHalfSpeed;
    self->set_position(eng::move_towards(self->position(), targetPoint, speed * time().delta));
    self->look_at(targetPoint);
    if (distance < kFinishDistance) {
        if (eng::Node* cam = self->find_child("Camera"))
            if (auto* animator = cam->get_component<eng::Animator>())
                animator->set_bool("Finish", true);
    }
    flight_seconds_ += time().delta;
    // Measured again because distance dates from before the move; the old value would notice
    // arrival a frame late.
    const bool arrived = glm::distance(self->position(), targetPoint) < 1e-3f;
    // fire stays true after arrival, so handed_off_ is what keeps the hand-off to one per shot.
    if (!handed_off_ && (arrived || flight_seconds_ > flight_limit_)) HandOff();
}

void BulletMover::HandOff() {
    handed_off_ = true;
    // Another bullet may have taken the handle since, and its flight must not be cleared.
    if (flying_ == this) flying_.reset();
    // The animal dies once: a bullet that already killed it on the way counts nothing here.
    if (eng::Node* animal = targetAnimal.get()) animal_life::die(animal);
    mission_link::set_player_ui_active(true);
}

void BulletMover::on_trigger_enter(eng::Collider& other) {
    eng::Node* hit = other.node();
    if (!hit || !hit->compare_tag("AnimalFlesh")) return;
    eng::log_info("BulletMover: reached ", hit->name());
    if (auto* animal = hit->get_component<AnimalHandler>()) animal->KillAnimal();
}

void BulletMover::on_destroy() {
    // A bullet removed before its hand-off (scene end) must not hold the next one back.
    if (flying_ == this) flying_.reset();
}

void BulletMover::register_type(eng::TypeRegistry& reg) {
    reg.add<BulletMover>("BulletMover")
        .field("fire", &BulletMover::fire)
        .field("targetPoint", &BulletMover::targetPoint)
        .field("distance", &BulletMover::distance)
        .field("targetDistance", &BulletMover::targetDistance)
        .field("deathSound", &BulletMover::deathSound)
        .field("blood", &BulletMover::blood)
        .field("timeoutSeconds", &BulletMover::timeoutSeconds);
}
