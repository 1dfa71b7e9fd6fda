// Prisoner: a captive kneeling under guard who runs for it once his guards are down.
//
// Held: he kneels ("kneel"), hands bound, and stays put while any of `guards` still stands (a
// guard is down once dead, dying, stopped by a head hit or gone from the scene). When the last
// falls he gets up ("rise", `riseTime` seconds) and runs ("run") along his PathFollower's
// route at `runSpeed`. Entering a trigger volume tagged "Escape" while running is his escape:
// the level handler's `PrisonerEscape` counts it like a kill toward the level's target, and
// the player's TriggerHandler `DeactivatePrisoner` hides him two seconds later.
//
// He is on the player's side: a shot of the player's that hits him, held or running, kills
// him ("down") and fails the mission, with the reason on screen. Once he has escaped, or the
// mission has ended, a hit does nothing. Soldiers' shots do not hurt him.
//
// What it does not do: choose his route or place his guards (the level builder does), or
// count anything but his escape.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/weapon/ShotHit.h"

#include <vector>

namespace eng {
class Animation;
class Collider;
class Node;
class TypeRegistry;
} // namespace eng

class Prisoner : public eng::Component, public ShotTarget {
public:
    enum class State { Held, Rising, Running, Escaped, Shot };

    std::vector<eng::Handle<eng::Node>> guards;
    eng::Handle<eng::Animation> anim; // clips "kneel", "rise", "run", "stand", "down"
    float riseTime = 1.2f;            // seconds from kneeling to running
    float runSpeed = 4.5f;            // metres per second

    static constexpr const char* kShotMessage = "You shot the prisoner!";

    State state() const { return state_; }
    // Whether any of his guards still stands.
    bool guarded() const;

    void OnShot(const ShotHit& hit) override;

    void on_start() override;
    void on_update() override;
    void on_trigger_enter(eng::Collider& other) override;

    static void register_type(eng::TypeRegistry& reg);

private:
    void Play(const char* clip);
    void Run();
    void Escape();
    State state_ = State::Held;
};
