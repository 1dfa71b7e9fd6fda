// BulletMover: the bullet camera's bullet, riding the last shot of a "Mountain" mission.
//
// Hit resolution spawns the weapon's `bulletPrefab` (a trigger collider, this component and a
// child "Camera" with an Animator that has the bool "Finish"), hides the player HUD and calls
// `BulletFired` with the hit point and the animal that was hit. The bullet then flies to
// `targetPoint`: 10 m/s for the first half of the way, 28 m/s for the second, turned toward
// the point; from 2 m out it sets "Finish" every frame. Touching a collider tagged
// "AnimalFlesh" kills that animal.
//
// One bullet flies at a time (`in_flight`). On arrival at the point, or `timeoutSeconds`
// after the flight should have ended, the hand-off completes: the animal the shot was fired
// at is killed if it still lives (a bullet that meets no body still ends the mission), and the
// HUD is shown again. The bullet then rests at the point.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

#include <string>

namespace eng {
class Collider;
class Node;
class TypeRegistry;
} // namespace eng

class BulletMover : public eng::Component {
public:
    bool fire = false;
    eng::Vec3 targetPoint{0};
    float distance = 5000;        // metres to targetPoint at the start of this frame
    float targetDistance = 5;     // metres from the spawn point to targetPoint
    std::string deathSound;       // not used by the behaviour
    eng::Handle<eng::Node> blood; // not used by the behaviour
    float timeoutSeconds = 2;     // grace beyond the flight time before the hand-off is forced
    eng::Handle<eng::Node> targetAnimal; // run-time: the animal the shot was fired at

    static constexpr float kFirstHalfSpeed = 10;  // metres per second
    static constexpr float kSecondHalfSpeed = 28; // metres per second
    static constexpr float kFinishDistance = 2;   // metres

    // The bullet now in flight, if any; a new bullet waits until it has handed off.
    static bool in_flight();

    void BulletFired(eng::Vec3 hitPoint);
    void BulletFired(eng::Vec3 hitPoint, eng::Node* animal);

    bool handed_off() const { return handed_off_; }

    void on_update() override;
    void on_trigger_enter(eng::Collider& other) override;
    void on_destroy() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    void HandOff();
    static eng::Handle<BulletMover> flying_;
    float flight_seconds_ = 0;
    float flight_limit_ = 0;
    bool handed_off_ = false;
};
