// Hit resolution: what one pellet's hit does - the push, the props, the mode's target rules,
// the headshot and the impact effects.
//
// Target rules on layer 13:
//   "Mountain": a hit kills the animal; the hit on the last one sends the bullet camera
//               instead, which kills it on arrival (BulletMover). While that bullet flies,
//               further hits on targets do nothing, so one mission ends with one bullet.
//   "Desert":   a standing animal flees, a fleeing one dies; a charger loses 10 health per
//               hit on its own collider and dies at once from a hit on a child zone that has
//               its own AnimalHandler; an animal that is not charging starts to. A body hit
//               on a path soldier does nothing.
//   "Zombie":   a body hit only staggers the zombie; a head hit kills it (the last one too).
//   otherwise:  nothing.
// A head hit kills a soldier (a path soldier through its EnemyAi Die, an NPC character with
// 1000 damage) and shows the banner; only on the last animal of "Mountain", which the bullet
// camera finishes, does it count the headshot and nothing more.
// A head hit on a target that was already down (a dead animal's head, a stopped soldier)
// counts no headshot; the head branch looks up what it needs and skips what is absent
// (animals have "Head" colliders too, without a soldier's components).
#include "game/weapon/WeaponBehavior.h"

#include "engine/core/engine.h"
#include "engine/physics/physics_system.h"
#include "engine/sdk/path_follower.h"
#include "game/player/FPSPlayer.h"
#include "game/player/WeaponEffects.h"
#include "game/state/constants.h"
#include "game/targets/AnimalAttack.h"
#include "game/targets/AnimalHandler.h"
#include "game/targets/CharacterDamage.h"
#include "game/targets/DamageManager.h"
#include "game/targets/DamageableProp.h"
#include "game/targets/EnemyAi.h"
#include "game/targets/ExplosiveObject.h"
#include "game/targets/ZombieWalker.h"
#include "game/targets/animal_life.h"
#include "game/targets/mission_link.h"
#include "game/targets/target_state.h"
#include "game/weapon/BulletMover.h"
#include "game/weapon/HitMarker.h"
#include "game/weapon/ShotHit.h"

namespace {

constexpr int kTargetLayer = 13;
constexpr int kBreakableLayer = 1;
constexpr int kPropLayer = 0;
constexpr int kChargeHitDamage = 10;
constexpr float kHeadHitDamage = 1000;

bool last_target() {
    return Constants::killCounter == Constants::totalEnemies - 1;
}

// The last animal of a "Mountain" mission is finished by the bullet camera, so a head hit on
// it does nothing of its own. In the other modes the last soldier or zombie falls like any.
bool bullet_camera_target() {
    return Constants::modeSelected == mode::Mountain && last_target();
}

// A range target or any other object that listens for shots, on the hit node or a parent.
bool listens_for_shots(const eng::Node* n) {
    for (; n; n = n->parent())
        for (const auto& c : n->components())
            if (dynamic_cast<const ShotTarget*>(c.get())) return true;
    return false;
}

eng::Collider* collider_of(eng::Engine& engine, const RaycastHit& hit) {
    if (eng::Collider* c = hit.collider.get()) return c;
    if (auto* physics = engine.service<eng::PhysicsSystem>(); physics && hit.collider_id)
        return physics->collider(hit.collider_id);
    return nullptr;
}

// An ordinary force at the hit point that, over one physics step, gives `force` / 100 of
// impulse along the shot.
void push_body(eng::Engine& engine, const RaycastHit& hit, eng::Collider* col, eng::Vec3 push) {
    if (col) {
        if (eng::Rigidbody* body = col->attached_rigidbody()) {
            if (body->use_gravity) body->add_force_at_position(push, hit.point);
            return;
        }
    }
    auto* physics = engine.service<eng::PhysicsSystem>();
    if (!physics || !hit.body) return;
    eng::PhysicsWorld& world = physics->world();
    if (world.valid(hit.body) && world.use_gravity(hit.body))
        world.add_force_at_position(hit.body, push, hit.point);
}

} // namespace

void WeaponBehavior::HitObject(const RaycastHit& hit, eng::Vec3 directionArg, bool isSecondCast) {
    eng::Node* obj = hit.node.get();
    if (!obj) return;
    eng::Engine& eng = engine();
    eng::Collider* col = collider_of(eng, hit);
    const int layer = obj->layer();

    // 1. Push.
    const float step = game_time().fixed_delta > 0 ? game_time().fixed_delta : 0.02f;
    push_body(eng, hit, col, static_cast<float>(force) * directionArg / (100.0f * step));

    // 2. Damage of this hit.
    damageAmt = meleeActive ? offhandMeleeDamage : static_cast<float>(damage);

    // While the bullet camera flies, the mission's last shot is already on its way.
    if (layer == kTargetLayer && BulletMover::in_flight()) return;
    const bool downBefore = layer == kTargetLayer && target_state::is_down(obj);
    FPSPlayer* player = FPSPlayerComponent.get();
    auto hit_marker = [player] {
        if (player) player->UpdateHitTime();
    };

    // The player's hit marker: a living target or a range target, never terrain or props.
    if (!isSecondCast && ((layer == kTargetLayer && !downBefore) || listens_for_shots(obj)))
        if (HitMarker* marker = HitMarker::current()) marker->Show();

    // 3. Dispatch on the layer.
    if (layer == kTargetLayer && !downBefore) {
        if (Constants::modeSelected == mode::Mountain) {
            if (last_target()) {
                eng::Node* at = bulletPos.get();
                eng::Node* copy = bulletPrefab && at ? eng.instantiate(bulletPrefab, at->position(),
                                                                       eng::identity_quat())
                                                     : nullptr;
                BulletMover* bullet = copy ? copy->get_component<BulletMover>() : nullptr;
                if (bullet) {
                    mission_link::set_player_ui_active(false);
                    bullet->BulletFired(hit.point, animal_life::root_of(obj));
                } else {
                    // No bullet to ride: the shot kills at once rather than never.
                    if (copy) eng.destroy(copy);
                    eng::log_warn("HitObject: no bullet camera (bulletPrefab '", bulletPrefab.name,
                                  "', bulletPos ", bulletPos ? "set" : "unset",
                                  "); the last animal dies at once");
                    if (auto* animal = obj->get_component<AnimalHandler>()) animal->KillAnimal();
                }
            } else if (auto* animal = obj->get_component<AnimalHandler>()) {
                animal->KillAnimal();
            }
        } else if (Constants::modeSelected == mode::Desert &&
                   !obj->get_component_in_parent<EnemyAi>()) {
            // Animals only. A body hit does nothing to a path soldier: it falls to a head hit
            // or a blast (pausing its path here would leave it standing, never to fall).
            if (auto* path = obj->get_component<eng::PathFollower>()) {
                auto* animal = obj->get_component<AnimalHandler>();
                if (path->enabled()) {
                    path->pause();
                    if (animal) animal->KillAnimal();
                } else if (animal) {
                    animal->StartRunning();
                }
            } else if (auto* charger = obj->get_component<AnimalAttack>()) {
                if (charger->bool_startAttack) {
                    if (auto* health = obj->get_component<DamageManager>())
                        health->ApplyDamage(kChargeHitDamage);
                } else {
                    charger->PerformAttack();
                }
            } else if (auto* animal = obj->get_component<AnimalHandler>()) {
                if (auto* parent = obj->get_component_in_parent<AnimalAttack>()) {
                    if (parent->bool_startAttack) {
                        if (auto* capsule = obj->get_component_in_children<eng::CapsuleCollider>())
                            capsule->set_enabled(false);
                        parent->StopAttack();
                    } else {
                        parent->PerformAttack();
                    }
                } else {
                    animal->KillAnimal();
                }
            }
        } else if (Constants::modeSelected == mode::Zombie) {
            // A body hit does not kill a zombie; it staggers.
            if (auto* zombie = obj->get_component_in_parent<ZombieWalker>()) zombie->Stagger();
        }
    } else if (layer == kBreakableLayer) {
        if (damage_prop(obj, DamageableProp::Kind::Breakable, damageAmt)) hit_marker();
    } else if (layer == kPropLayer) {
        if (damage_prop(obj, DamageableProp::Kind::AppleFall, damageAmt)) hit_marker();
        if (damage_prop(obj, DamageableProp::Kind::Breakable, damageAmt)) {
            hit_marker();
        } else if (auto* explosive = obj->get_component<ExplosiveObject>()) {
            explosive->ApplyDamage(damageAmt);
            hit_marker();
        } else if (damage_prop(obj, DamageableProp::Kind::Mine, damageAmt)) {
            hit_marker();
        }
    }

    // 4. Beyond water: the push and the dispatch only.
    if (isSecondCast) return;

    eng::Node* cam = mainCamTransform.get();

    // 5. Headshot.
    if (obj->compare_tag("Head") && !downBefore) {
        if (!bullet_camera_target()) {
            mission_link::head_shot();
            auto* path = obj->get_component_in_parent<eng::PathFollower>();
            auto* soldier = obj->get_component_in_parent<EnemyAi>();
            if (path && soldier) {
                path->stop();
                soldier->set_enabled(false);
                // A stopped soldier that never died would leave the mission one kill short.
                soldier->Die();
            } else if (auto* character = obj->get_component_in_parent<CharacterDamage>()) {
                const eng::Vec3 from = cam ? cam->position() : node()->position();
                character->ApplyDamage(kHeadHitDamage, directionArg, from,
                                       myTransform ? myTransform.get() : node(), true, false,
                                       nullptr, 0);
            }
        }
        Constants::headShotCounter += 1;
    }

    // 6. Impact effects.
    WeaponEffects* fx = WeaponEffectsComponent.get();
    const bool melee = meleeSwingDelay != 0 || meleeActive;
    if (obj->compare_tag("Flesh") || obj->compare_tag("AnimalFlesh")) {
        hitCount += 1;
        if (hitCount > 3) return; // three flesh impacts per shot, over all pellets
        const eng::Vec3 back = cam ? cam->forward() : directionArg;
        if (fx) fx->ImpactEffects(hit, hit.point - 0.2f * back, false, melee, hit.normal);
        return;
    }
    if (fx) fx->ImpactEffects(hit, hit.point, false, melee, hit.normal);
    if (hit.is_trigger || (col && col->is_trigger)) return;
    if (fx) fx->BulletMarks(hit, melee);
}
