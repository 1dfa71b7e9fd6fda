/*
 * Carries one ejected shell from launch to its return to the pool. PrepareBody must run before
 * InitializeShell, because it finds the body that the launch then pushes. on_update ages the
 * shell, plays its landing sound and gives it up when its time is over, destroying it if the scene
 * has no pool. Shells are reused, so each launch resets the state of the last one.
 */
#include "game/weapon/ShellEjection.h"

#include "engine/audio/audio_service.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_system.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/state/saved_prefs.h"
#include "game/weapon/ObjectPool.h"
#include "game/weapon/WeaponBehavior.h"

void ShellEjection::PrepareBody() {
    eng::Rigidbody* body = get_component<eng::Rigidbody>();
    RigidbodyComponent = body;
    if (!body) return;
    // A reused body may still carry the motion of its last flight.
    body->set_velocity(eng::Vec3(0));
    body->set_angular_velocity(eng::Vec3(0));
    const FPSPlayer* player = FPSPlayerComponent.get();
    const FPSRigidBodyWalker* walker = player ? player->FPSWalkerComponent.get() : nullptr;
    eng::CapsuleCollider* capsule = walker ? walker->capsule.get() : nullptr;
    eng::PhysicsSystem* physics = engine().service<eng::PhysicsSystem>();
    // Keeps the shell from colliding with the capsule of the player who ejects it.
    if (capsule && physics)
        for (eng::Collider* c : node()->get_components_in_children<eng::Collider>(true))
            physics->ignore_collision(*c, *capsule);
}

void ShellEjection::InitializeShell() {
    alive_ = true;
    dropped_ = false;
    age_ = 0;
    const WeaponBehavior* weapon = WeaponBehaviorComponent.get();
    life_ = weapon ? static_cast<float>(weapon->shellDuration) : 5.0f;
    eng::Rigidbody* body = RigidbodyComponent.get();
    if (!body) return;
    // The shell leaves the gun at the player's own speed, plus its kick.
    eng::Vec3 carried(0);
    if (const FPSPlayer* player = FPSPlayerComponent.get())
        if (const FPSRigidBodyWalker* walker = player->FPSWalkerComponent.get())
            carried = walker->velocity;
    // The carried speed replaces the old velocity, so it is set before the impulse adds the kick.
    body->set_velocity(carried);
    body->add_force(launchImpulse, eng::ForceMode::Impulse);
    if (weapon) {
        eng::Random& rnd = engine().random();
        // A shellRotateUp of 0.5 gives a random spin between -20 and 20 about the x axis.
        body->set_angular_velocity({rnd.range_float(-1, 1) * weapon->shellRotateUp * 40,
                                    rnd.range_float(-1, 1) * weapon->shellRotateSide * 40, 0});
    }
}

void ShellEjection::on_update() {
    if (!alive_) return;
    age_ += time().delta;
    eng::Rigidbody* body = RigidbodyComponent.get();
    eng::PhysicsSystem* physics = engine().service<eng::PhysicsSystem>();
    // Only a shell that is no longer rising is probed, so ground close below the gun does not set
    // off the sound at launch. The ray's mask leaves out layer 11.
    if (body && physics && !dropped_ && body->velocity().y <= 0) {
        // The first touch of the ground clinks once.
        if (physics->ray_cast(node()->position(), {0, -1, 0}, groundProbe, ~(1u << 11), false)) {
            // Set before the sound checks, so the probing stops even when sound is off or the clip
            // is not found.
            dropped_ = true;
            eng::AudioService* audio = engine().service<eng::AudioService>();
            if (audio && saved::sound_on(saved::game_prefs(engine())))
                if (eng::AudioClip c = audio->find_clip(dropSnd))
                    audio->play_at_point(c, node()->position(), dropVolume);
        }
    }
    if (age_ < life_) return;
    alive_ = false;
    if (ObjectPool* pool = ObjectPool::Find(engine()))
        pool->Return(node());
    else
        engine().destroy(node());
}

// The pool can take a shell back before its time is up. Clearing the flag stops the old countdown
// from going on when the node is activated again; InitializeShell starts a new one.
void ShellEjection::on_deactivate() {
    alive_ = false;
}

void ShellEjection::register_type(eng::TypeRegistry& reg) {
    reg.add<ShellEjection>("ShellEjection")
        .field("playerObj", &ShellEjection::playerObj)
        .field("dzAiming", &ShellEjection::dzAiming)
        .field("gunObj", &ShellEjection::gunObj)
        .field("RBPoolIndex", &ShellEjection::RBPoolIndex)
        .field("dropSnd", &ShellEjection::dropSnd)
        .field("dropVolume", &ShellEjection::dropVolume)
        .field("groundProbe", &ShellEjection::groundProbe);
}
