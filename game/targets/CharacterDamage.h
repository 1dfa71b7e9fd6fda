// CharacterDamage: hit points and death of an NPC character (soldiers, zombies).
//
// `ApplyDamage` takes the damage from `hitPoints` and remembers where it came from. The hit
// that brings a living character to 0 or below raises `onDie` and then kills it: `Die` for a
// character with at most one ragdoll body, `RagDollDie` (once) for one with a ragdoll.
// A character already at 0 or below takes no further damage, so it dies once.
//
// `Die` counts the kill by mode and level (a "Desert" level 10 needs `haveChip`, level 11
// `computerHack` to complete by kills), plays `dieSound` under the sound rule, takes the AI out
// of the NPC registry and stops it, leaves the dead body (`deadReplacement`, posed like the
// character and pushed by the last attack) and removes the character - also when it has no
// dead-body template - then runs the cover check of the cover-wave levels.
// `RagDollDie` leaves the character lying as a ragdoll and counts nothing.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

#include <functional>
#include <string>
#include <vector>

namespace eng {
class Node;
class Rigidbody;
class TypeRegistry;
} // namespace eng

class AI;
class RemoveBody;

class CharacterDamage : public eng::Component {
public:
    std::function<void()> onDie;                 // raised at death, before Die / RagDollDie
    eng::Handle<AI> AIComponent;                 // found on this object when unset
    eng::Handle<RemoveBody> RemoveBodyComponent; // of the spawned dead body (set at death)
    float hitPoints = 100;
    std::vector<eng::Handle<eng::Rigidbody>> bodies; // ragdoll bodies
    bool ragdollActive = false;
    eng::PrefabRef deadReplacement;
    eng::Handle<eng::Node> dead;
    std::string dieSound;
    bool notParent = false; // the character is the child of the object to remove
    bool removeBody = true;
    float bodyStayTime = 15; // seconds the dead body stays
    eng::Vec3 attackerPos2{0};
    eng::Vec3 attackDir2{0};
    eng::Handle<eng::Node> myTransform;
    bool explosionCheck = false;
    int raymask = -1;

    void ApplyDamage(float damage, eng::Vec3 attackDir, eng::Vec3 attackerPos, eng::Node* attacker,
                     bool isPlayer, bool isExplosion, eng::Rigidbody* hitBody, float bodyForce);
    void Die();
    void RagDollDie(eng::Rigidbody* hitBody, float bodyForce);

    bool is_dead() const { return died_ || ragdollActive; }

    void on_create() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    void CountKill();
    void DeathSound();
    void StopAi();
    void CoverCheck();
    eng::Sequence PushBody(eng::Handle<eng::Rigidbody> body, eng::Vec3 impulse);
    void op_apply_damage(float damage) {
        ApplyDamage(damage, eng::Vec3(0), eng::Vec3(0), nullptr, false, false, nullptr, 0);
    }
    bool died_ = false;
};
