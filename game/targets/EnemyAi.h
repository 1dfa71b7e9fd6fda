// EnemyAi: a soldier that walks along a path laid in the scene (its PathFollower moves it).
//
// It walks ("walk") until the player's first shot attempt of the mission (`Constants` `fired`),
// then runs at speed 3. `Attack` (called by the scene content) makes it stop, face the player,
// show the muzzle flash and hit the player twice with `damagePower` (FPSPlayer, then the lean
// collider's relay); two seconds later (`waitToMove`) it runs on at speed 2. `Die` asks the
// level controller for a replacement, counts the kill, leaves a ragdoll (`deadReplacement`)
// pushed away from the player and removes the soldier - with or without a ragdoll template.
//
// A head hit stops its path, kills it (`Die`) and disables this component: a stopped soldier
// never moves again, neither by a pending `waitToMove` nor by a later `Attack`. `Die` runs
// once, so a soldier is counted once however it falls.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace eng {
class Animation;
class Node;
class TypeRegistry;
} // namespace eng

class EnemyAi : public eng::Component {
public:
    eng::Handle<eng::Animation> anim;   // clips "walk", "run", "shoot"
    eng::Handle<eng::Node> player;      // found by the name "FPS Player" when created
    eng::Handle<eng::Node> muzzleFlash; // the muzzle-flash quad, shown while shooting
    float shootStartTime = 0;
    float fireRate = 0.097f;
    bool mFlashState = false;
    eng::Handle<eng::Node> dead;    // run-time: the spawned dead body
    eng::PrefabRef deadReplacement; // template of the dead body (a ragdoll)
    bool explosionCheck = true;
    float damagePower = 10;
    bool once = false;

    static constexpr float kRunSpeed = 3;    // after the player's first shot, metres per second
    static constexpr float kResumeSpeed = 2; // after an attack
    static constexpr float kAttackPause = 2; // seconds standing to shoot

    void Attack();
    eng::Sequence waitToMove(float t);
    void Die();

    bool dying() const { return dying_; }

    void on_create() override;
    void on_late_update() override;
    void on_deactivate() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    void play(const char* clip);
    bool dying_ = false;
};
