// AnimalAttack: an animal that charges the player once provoked and strikes when close.
//
// PerformAttack plays "Run" and starts the charge (`bool_startAttack`). While charging, every
// frame: when closing in (`bool_followPlayer`) it turns to the player and moves toward them
// at 10 m/s; nearer than 4 m it stops and plays "Attack", farther than 5 m it closes in again
// with "Run" (between 4 and 5 it keeps doing what it did). StopAttack ends the charge, switches
// off `attackCollider` (its striking collider) and is the animal's death (animal_life): it
// counts once, and a dead animal is never provoked again.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace eng {
class CapsuleCollider;
class Node;
class TypeRegistry;
} // namespace eng

class AnimalAttack : public eng::Component {
public:
    eng::Handle<eng::Node> Player;                    // the charge target; "FPS Player" if unset
    eng::Handle<eng::CapsuleCollider> attackCollider; // switched off at death
    bool bool_startAttack = false;                    // charging
    bool bool_followPlayer = false;                   // closing in

    static constexpr float kChargeSpeed = 10; // metres per second
    static constexpr float kStrikeRange = 4;  // metres: nearer than this it strikes
    static constexpr float kFollowRange = 5;  // metres: farther than this it closes in

    void PerformAttack();
    void StopAttack();

    bool dead() const { return dead_; }

    void on_start() override;
    void on_update() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    friend bool mark_animal_part_dead(eng::Component* c);
    bool dead_ = false;
};
