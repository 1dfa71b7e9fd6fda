// ZombieWalker: a zombie that leaves its cover, follows its route and comes for the player.
//
// It runs on the NPC core: its `AI` (on the same object, `soldierBrain` off) is its agent and
// its entry in the NPC registry; this component is the brain that steers it. While its cover
// group is hidden it does nothing. Once shown it waits `delay` seconds, then shambles along
// `route` (world points on the ground) at the agent's `walkSpeed` and on toward the player;
// nearer than `runDistance` it runs (`runSpeed`). Within `reach` (measured on the ground plane: the
// player stands on a raised post the zombies cannot climb, they claw at its foot) it attacks: every
// `attackEvery` seconds the player takes `damage`. Its death is CharacterDamage's (only a
// head hit kills a zombie); a hit that does not kill makes it stagger ("hit").
//
// Clips on `anim`: "idle" (waiting in cover), "shamble", "run", "attack", "hit"; the death fall
// is the dead body's own (CharacterDamage's `deadReplacement` plays its keyed "death" clip).
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

#include <string>
#include <vector>

namespace eng {
class Animation;
class TypeRegistry;
} // namespace eng
class AI;
class CharacterDamage;

class ZombieWalker : public eng::Component {
public:
    eng::Handle<eng::Animation> anim;
    eng::Handle<AI> agent; // found on this object when unset
    std::vector<eng::Vec3> route;
    float delay = 0;        // seconds after the group shows before it sets off
    float runDistance = 18; // metres from the player where it starts to run
    float reach = 3.4f;     // metres from the player's post (ground plane) where it attacks
    float damage = 8;
    float attackEvery = 1.2f; // seconds between blows

    enum class State { Waiting, Walking, Running, Attacking, Staggering };
    State state() const { return state_; }

    // A hit that does not kill: a short stagger.
    void Stagger();

    void on_start() override;
    void on_update() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    void play(const char* clip);
    eng::Vec3 goal() const;

    State state_ = State::Waiting;
    float clock_ = 0;
    float blow_ = 0;
    size_t leg_ = 0;
    std::string playing_;
};
