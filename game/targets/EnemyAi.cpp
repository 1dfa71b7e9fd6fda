/*
 * Drives a path soldier through walking, running, shooting and death by steering its PathFollower
 * and animation. Attack halts it and queues waitToMove, which undoes the halt and hides the flash.
 * Two flags carry the state: `once` says the first shot was noticed, `dying_` that the soldier has
 * fallen. Attack and waitToMove both test `dying_` and the enabled state before they touch the
 * path.
 */
#include "game/targets/EnemyAi.h"

#include "engine/anim/animation.h"
#include "engine/core/engine.h"
#include "engine/sdk/path_follower.h"
#include "game/player/FPSPlayer.h"
#include "game/player/LeanColliderDamage.h"
#include "game/state/constants.h"
#include "game/targets/EnemiesHandler.h"
#include "game/targets/corpse.h"
#include "game/targets/mission_link.h"

void EnemyAi::on_create() {
    play("walk");
    player = engine().find("FPS Player");
    shootStartTime = -2 * fireRate;
}

void EnemyAi::play(const char* clip) {
    if (auto* a = anim.get()) a->play(clip);
}

void EnemyAi::on_late_update() {
    // The shared flag is polled, and `once` lets the change through a single time. Without it
    // every later frame would set the run speed and clip again, over the shooting pose and the
    // slower speed after an attack.
    if (!Constants::fired || once) return;
    once = true;
    if (auto* path = get_component<eng::PathFollower>()) path->change_speed(kRunSpeed);
    play("run");
}

void EnemyAi::on_deactivate() {
    // Disabled by a head hit (or the explosion): a pending resume must not set it walking.
    stop_sequence("waitToMove");
}

void EnemyAi::Attack() {
    if (!Constants::fired || dying_ || !is_active_and_enabled()) return;
    // Queued before the player is looked up, so the soldier moves on after the pause even when
    // there is no player to hit.
    start_sequence("waitToMove", waitToMove(kAttackPause));
    if (auto* path = get_component<eng::PathFollower>()) path->pause();
    play("shoot");
    eng::Node* target = player.get();
    if (target) node()->look_at(target->position());
    if (auto* flash = muzzleFlash.get()) flash->set_active(true);
    if (!target) return;
    auto* fps = target->get_component<FPSPlayer>();
    // Each receiver may sit on the player's node or on a child, so the node itself is tried first.
    if (!fps) fps = target->get_component_in_children<FPSPlayer>();
    if (fps) fps->ApplyDamage(damagePower, node(), false);
    auto* lean = target->get_component<LeanColliderDamage>();
    if (!lean) lean = target->get_component_in_children<LeanColliderDamage>();
    if (lean) lean->ApplyDamage(damagePower);
}

eng::Sequence EnemyAi::waitToMove(float t) {
    co_await eng::wait(t);
    // Tested again because the soldier may have died or been disabled during the wait.
    if (dying_ || !is_active_and_enabled()) co_return;
    if (auto* path = get_component<eng::PathFollower>()) {
        path->resume();
        path->change_speed(kResumeSpeed);
    }
    play("run");
    if (auto* flash = muzzleFlash.get()) flash->set_active(false);
}

void EnemyAi::Die() {
    if (dying_) return;
    // Set before any other step, so a second call while the node still exists neither counts
    // another kill nor asks for another replacement.
    dying_ = true;
    // The controller counts the soldiers present, this one included, before it is removed.
    if (EnemiesHandler* spawner = EnemiesHandler::instance.get()) spawner->InstantiateEnemy();
    mission_link::count_kill();
    eng::Node* self = node();
    if (deadReplacement) {
        corpse::release_arrows(self);
        dead = corpse::spawn(engine(), deadReplacement, *self);
        // The soldier's own position serves as the origin of the push when the player no longer
        // exists.
        eng::Vec3 from = self->position();
        if (eng::Node* p = player.get()) from = p->position();
        // Without an explosion only the chest is pushed, straight from the player.
        corpse::push(engine(), dead.get(), from, self->position(), explosionCheck);
    }
    engine().destroy(self);
}

void EnemyAi::register_type(eng::TypeRegistry& reg) {
    reg.add<EnemyAi>("EnemyAi")
        .field("anim", &EnemyAi::anim)
        .field("player", &EnemyAi::player)
        .field("muzzleFlash", &EnemyAi::muzzleFlash)
        .field("shootStartTime", &EnemyAi::shootStartTime)
        .field("fireRate", &EnemyAi::fireRate)
        .field("mFlashState", &EnemyAi::mFlashState)
        .field("dead", &EnemyAi::dead)
        .field("deadReplacement", &EnemyAi::deadReplacement)
        .field("explosionCheck", &EnemyAi::explosionCheck)
        .field("damagePower", &EnemyAi::damagePower)
        .field("once", &EnemyAi::once)
        .op("Attack", &EnemyAi::Attack)
        .op("Die", &EnemyAi::Die);
}
