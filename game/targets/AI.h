// AI: the NPC soldier's brain, small on purpose.
//
// What it does: patrols its `waypoints` (in a loop) at `walkSpeed`, stands watch `watchTime`
// seconds at each, watches for the player ("FPS Player") within `sightRange` with a clear
// line of sight, then turns to face them and, within `attackRange`, shoots through its
// NPCAttack; a player farther than `attackRange` but seen is chased at `runSpeed`. It also
// hears the player's first shot of the mission (`Constants` `fired`) within `hearingRange`:
// it leaves its rounds and runs toward where the shot came from until it sees the player
// (or reaches the spot and goes back to its rounds). Movement is
// its own navigation agent: straight lines on the ground plane toward the current
// destination (`TravelToPoint`), stopped by `StopMoving`.
//
// Every live AI is in the NPC registry (`registry()`); a death takes it out. While `Constants`
// `headShotDetect` is set, `TravelToPoint` does nothing and stops of the agent are skipped.
//
// With `soldierBrain` off it is only the agent and the registry entry: another component (a
// zombie's ZombieWalker) decides where it goes and how fast (`SetRunning`), and it neither
// looks, listens, patrols nor shoots.
//
// What it does not do: path finding around obstacles, cover, squads.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

#include <vector>

namespace eng {
class Animation;
class Node;
class TypeRegistry;
} // namespace eng

class NPCAttack;

class AI : public eng::Component {
public:
    std::vector<eng::Handle<eng::Node>> waypoints;
    eng::Handle<eng::Node> playerObj;          // found by the name "FPS Player" when unset
    eng::Handle<NPCAttack> NPCAttackComponent; // found on this object when unset
    eng::Handle<eng::Animation> anim;          // clips "walk", "run", "idle", "shoot" (optional)
    float walkSpeed = 1.5f;                    // metres per second
    float runSpeed = 4;                        // metres per second
    float sightRange = 80;                     // metres
    float hearingRange = 100;                  // metres; 0: deaf
    float attackRange = 50;                    // metres
    float watchTime = 2;                       // seconds standing at each waypoint
    float eyeHeight = 1.6f;                    // metres above the node
    int sightMask = ~(1 << 13);                // what blocks its view (everything but targets)
    bool soldierBrain = true;                  // false: steered by another component

    // The NPC registry: every AI that is alive and registered.
    static const std::vector<eng::Handle<AI>>& registry();
    void Unregister();
    bool registered() const { return registered_; }

    // The agent: walk toward `point` / stand still.
    void TravelToPoint(eng::Vec3 point);
    void StopMoving();
    // Whether the agent goes at `runSpeed` rather than `walkSpeed`.
    void SetRunning(bool run) { running_ = run; }
    bool moving() const { return moving_; }
    bool running() const { return running_; }
    bool sees_player() const { return sees_player_; }
    bool heard_player() const { return heard_; }

    void on_create() override;
    void on_update() override;
    void on_destroy() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    bool CanSee(eng::Node* player) const;
    void Think(); // the soldier's brain: sight, hearing, patrol, shooting
    void Move();  // the agent: a straight step toward the destination
    void Play(const char* clip);
    eng::Vec3 destination_{0};
    bool moving_ = false;
    bool running_ = false;
    bool registered_ = false;
    bool sees_player_ = false;
    bool heard_ = false;   // the shot was heard (once per mission)
    bool chasing_ = false; // running toward where the shot came from
    size_t next_waypoint_ = 0;
    float watch_left_ = 0;
};
