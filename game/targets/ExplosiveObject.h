// ExplosiveObject: a prop that explodes - fuel drums, mines of the level, and the car and
// helicopter targets.
//
// `ApplyDamage` takes the damage from `hitPoints`; the hit that brings it to 0 or below starts
// the detonation once (`detonated`). A "Car" counts as a kill on its first hit of any strength
// (it is retagged "Untagged" so it counts once). The detonation (`Detonate`) waits
// `damageDelay`, shows `explosionEffect` and plays `explosionSound` (whatever the sound switch
// says), then damages what lies within `radius` on `blastMask` and can be seen from the blast:
// `explosionDamage` falling off linearly to 0 at the radius. On the target layer (13):
// a path soldier dies through its EnemyAi (its path stops, its EnemyAi is disabled), an NPC
// character takes the damage through CharacterDamage, an NPC hit zone through LocationDamage.
// Every target is handled once per blast however many of its colliders the blast reaches.
// Props (layer 0 and 1) take the damage through their ApplyDamage, the player (layer 11)
// through FPSPlayer, and free bodies are pushed away. Then the object goes: a "Helicopter"
// is retagged, counted (`MyDie`) and deactivated so its HeliBlast shows the wreck; anything
// else is removed.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

#include <string>
#include <vector>

namespace eng {
class Collider;
class Node;
class TypeRegistry;
} // namespace eng

class ExplosiveObject : public eng::Component {
public:
    float hitPoints = 100;
    float explosionDamage = 200;
    float damageDelay = 0.1f;     // seconds from the fatal hit to the blast
    float explosionDamageAmt = 0; // run-time: damage of the collider being handled
    float radius = 9;             // metres
    int blastMask = -1;           // layers the blast reaches
    float blastForce = 12;        // impulse on free bodies at the centre
    eng::Handle<eng::Node> myTransform;
    bool detonated = false;
    eng::Handle<eng::Collider> hitCollider; // run-time: the collider being handled
    eng::Handle<eng::Node> explosionEffect; // shown at the blast (a child effect object)
    std::string explosionSound = "explosion";
    float removeDelay = 0.05f; // seconds after the blast before the object is removed

    void ApplyDamage(float damage);
    void MyDie();
    eng::Sequence Detonate();

    void on_create() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    // `handled`: targets already damaged by this blast; `pushed`: bodies already pushed.
    void HandleCollider(eng::Collider& c, eng::Vec3 centre, std::vector<eng::Node*>& handled,
                        std::vector<eng::Node*>& pushed);
};
