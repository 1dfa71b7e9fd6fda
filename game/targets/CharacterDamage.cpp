/*
 * Takes hits until the hit points run out, then ends the character in one of two ways. ApplyDamage
 * stores where the last hit came from, because the death code uses it later to push the body. With
 * at most one entry in `bodies`, Die destroys the character, leaving a spawned deadReplacement if
 * one is set; with more, RagDollDie keeps the character and lets its own rigid bodies fall. Both
 * play the death sound and stop the AI, and died_ and ragdollActive keep either path from running
 * twice.
 */
#include "game/targets/CharacterDamage.h"

#include "engine/anim/animation.h"
#include "engine/audio/audio_service.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_system.h"
#include "game/player/FPSPlayer.h"
#include "game/state/constants.h"
#include "game/state/saved_prefs.h"
#include "game/targets/AI.h"
#include "game/targets/NPCAttack.h"
#include "game/targets/RemoveBody.h"
#include "game/targets/corpse.h"
#include "game/targets/mission_link.h"

namespace {

// The dead body takes the character's pose, bone by bone (children matched by name).
void copy_pose(const eng::Node& from, eng::Node& to) {
    for (const auto& child : to.children()) {
        const eng::Node* bone = from.find_child(child->name());
        if (!bone) continue;
        child->set_local_position(bone->local_position());
        child->set_local_rotation(bone->local_rotation());
        copy_pose(*bone, *child);
    }
}

// Without this the corpse's colliders could block or shove the player's capsule.
void ignore_player(eng::Engine& engine, eng::Node& dead) {
    auto* physics = engine.service<eng::PhysicsSystem>();
    FPSPlayer* player = FPSPlayer::instance.get();
    if (!physics || !player) return;
    auto* capsule = player->node()->get_component_in_children<eng::CapsuleCollider>();
    if (!capsule) return;
    for (eng::Collider* c : dead.get_components_in_children<eng::Collider>(true))
        physics->ignore_collision(*c, *capsule);
}

} // namespace

void CharacterDamage::on_create() {
    if (!AIComponent) AIComponent = get_component<AI>();
    if (!myTransform) myTransform = node();
}

void CharacterDamage::ApplyDamage(float damage, eng::Vec3 attackDir, eng::Vec3 attackerPos,
                                  eng::Node*, bool, bool isExplosion, eng::Rigidbody* hitBody,
                                  float bodyForce) {
    // Hits after death are dropped here, so onDie does not fire again. With 100 points, a hit of
    // 60 leaves 40 and returns below; a second one gives -20 and goes on to the death.
    if (hitPoints <= 0 || is_dead()) return;
    hitPoints -= damage;
    attackerPos2 = attackerPos;
    attackDir2 = attackDir;
    explosionCheck = isExplosion;
    if (hitPoints > 0) return;
    // Runs before either death path, while the character's node and components are still in place.
    if (onDie) onDie();
    if (bodies.size() <= 1)
        Die();
    else if (!ragdollActive)
        RagDollDie(hitBody, bodyForce);
}

void CharacterDamage::CountKill() {
    const std::string& m = Constants::modeSelected;
    const int level = Constants::levelSelected;
    if (m != mode::Mountain && m != mode::Zombie && m != mode::Desert) return;
    // Two Desert levels end only with their task done: the chip picked up, the computer hacked.
    const bool task_done = !(m == mode::Desert && level == 10 && !Constants::haveChip) &&
                           !(m == mode::Desert && level == 11 && !Constants::computerHack);
    mission_link::count_kill(task_done);
}

void CharacterDamage::DeathSound() {
    if (dieSound.empty() || !saved::sound_on(saved::game_prefs(engine()))) return;
    if (auto* audio = engine().service<eng::AudioService>())
        audio->play_at_point(audio->clip(dieSound), node()->position(), 1);
}

void CharacterDamage::StopAi() {
    AI* ai = AIComponent.get();
    if (!ai) return;
    ai->Unregister();
    // Checks that the AI is enabled, so StopAi has to run before the AI is switched off, as
    // RagDollDie does.
    if (ai->moving() && ai->is_active_and_enabled()) ai->StopMoving();
    ai->stop_all_sequences();
}

void CharacterDamage::CoverCheck() {
    // Kills within the active cover group: when the group is cleared the next one comes out
    // (the controller restarts this count), in every mode, so a total that spans groups is
    // reached.
    Constants::tempKillCounter += 1;
    // Equality makes this fire once per group: with 4 in cover, the fourth kill calls the next
    // group and a fifth would not. When coverIndex equals totalCovers there is no further group to
    // call.
    if (Constants::tempKillCounter == Constants::zombiesInCover &&
        Constants::coverIndex != Constants::totalCovers)
        mission_link::active_next_cover();
}

void CharacterDamage::Die() {
    if (died_) return;
    // Set before any other work, so a second call, from damage or from the registered Die op,
    // neither counts the kill nor spawns a corpse again.
    died_ = true;
    CountKill();
    DeathSound();
    StopAi();
    eng::Node* self = node();
    if (deadReplacement) {
        // Has to come before the character is destroyed at the end, or arrows still attached to it
        // would go with it.
        corpse::release_arrows(self);
        if (eng::Node* body = corpse::spawn(engine(), deadReplacement, *self)) {
            dead = body;
            RemoveBodyComponent = body->get_component<RemoveBody>();
            // Posed before the cast and the push below, so these act on the corpse as the
            // character stood at death.
            copy_pose(*self, *body);
            ignore_player(engine(), *body);
            bool pushed = false;
            if (auto* physics = engine().service<eng::PhysicsSystem>();
                physics && attackDir2.x != 0) {
                auto hit = physics->sphere_cast(attackerPos2, 0.2f, attackDir2, 750,
                                                static_cast<uint32_t>(raymask));
                // Only a body of this corpse takes the shot's push.
                if (hit && hit->rigidbody && hit->rigidbody->node()->is_descendant_of(body))
                    pushed = corpse::impulse(hit->rigidbody, 10.0f * attackDir2);
            }
            // Fallback for when the cast was skipped, hit nothing or hit something other than this
            // corpse. It works from the attacker's position and the explosion flag instead of a
            // hit point.
            if (!pushed)
                corpse::push(engine(), body, attackerPos2, self->position(), explosionCheck);
            if (RemoveBody* remover = RemoveBodyComponent.get()) {
                // Either the corpse's timer starts with bodyStayTime, or its RemoveBody is
                // disabled so that it does not run.
                if (removeBody)
                    remover->Arm(bodyStayTime);
                else
                    remover->set_enabled(false);
            }
        }
    }
    // With notParent set the parent node is destroyed, and the character with it as its child; a
    // character without a parent is destroyed by itself.
    eng::Node* doomed = notParent && self->parent() ? self->parent() : self;
    engine().destroy(doomed);
    // Can follow the destroy because it reads only static mission state and nothing of this
    // object.
    CoverCheck();
}

// Holds a Handle rather than a raw pointer across the wait, since the body may be destroyed before
// the sequence resumes.
eng::Sequence CharacterDamage::PushBody(eng::Handle<eng::Rigidbody> body, eng::Vec3 impulse) {
    // One physics step first, so the bodies have left their kinematic pose.
    co_await eng::wait(time().fixed_delta);
    corpse::impulse(body.get(), impulse);
}

void CharacterDamage::RagDollDie(eng::Rigidbody* hitBody, float bodyForce) {
    if (ragdollActive || died_) return;
    DeathSound();
    StopAi();
    ragdollActive = true;
    // The animation would keep writing the bones' pose and fight the physics, so it stops before
    // the bodies are released.
    if (auto* anim = get_component<eng::Animation>()) anim->set_enabled(false);
    if (auto* gun = get_component<NPCAttack>()) {
        // Hidden by hand, as the gun is disabled next and a flash that is lit at this moment could
        // otherwise stay visible.
        if (eng::Node* flash = gun->muzzleFlash.get()) flash->set_active(false);
        gun->set_enabled(false);
    }
    if (AI* ai = AIComponent.get()) ai->set_enabled(false);
    for (const auto& b : bodies)
        if (eng::Rigidbody* rb = b.get()) rb->is_kinematic = false;
    // Only the body that was hit is pushed; the joined parts have to follow it. A death without a
    // hit body just collapses.
    if (hitBody)
        start_sequence("PushBody",
                       PushBody(hitBody, bodyForce * corpse::direction({0, 0, 0}, attackDir2)));
    // Here the remover belongs to the character itself, whose node stays as the corpse; in Die it
    // is taken from the spawned body.
    if (RemoveBody* remover =
            RemoveBodyComponent ? RemoveBodyComponent.get() : get_component<RemoveBody>()) {
        if (removeBody)
            remover->Arm(bodyStayTime);
        else
            remover->set_enabled(false);
    }
}

// The ApplyDamage op is bound to op_apply_damage, not to the method of that name, and onDie is not
// registered, so it has to be set from code.
void CharacterDamage::register_type(eng::TypeRegistry& reg) {
    reg.add<CharacterDamage>("CharacterDamage")
        .field("AIComponent", &CharacterDamage::AIComponent)
        .field("RemoveBodyComponent", &CharacterDamage::RemoveBodyComponent)
        .field("hitPoints", &CharacterDamage::hitPoints)
        .field("bodies", &CharacterDamage::bodies)
        .field("ragdollActive", &CharacterDamage::ragdollActive)
        .field("deadReplacement", &CharacterDamage::deadReplacement)
        .field("dead", &CharacterDamage::dead)
        .field("dieSound", &CharacterDamage::dieSound)
        .field("notParent", &CharacterDamage::notParent)
        .field("removeBody", &CharacterDamage::removeBody)
        .field("bodyStayTime", &CharacterDamage::bodyStayTime)
        .field("attackerPos2", &CharacterDamage::attackerPos2)
        .field("attackDir2", &CharacterDamage::attackDir2)
        .field("myTransform", &CharacterDamage::myTransform)
        .field("explosionCheck", &CharacterDamage::explosionCheck)
        .field("raymask", &CharacterDamage::raymask)
        .op("ApplyDamage", &CharacterDamage::op_apply_damage)
        .op("Die", &CharacterDamage::Die);
}
