// ShellEjection: an ejected cartridge case that flies, bounces, clinks once and goes back to
// the object pool.
//
// What it does: `InitializeShell` (called by the weapon right after it gave the shell its
// impulse) starts the shell's life: it inherits the player's velocity so it leaves the gun
// even while running, spins a little, plays `dropSnd` at the first touch of the ground (a
// short ray below it each frame) and is returned to the pool after the weapon's
// `shellDuration` seconds.
//
// What it does not do: eject itself (WeaponBehavior's SpawnShell places it and pushes it).
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/physics/colliders.h"

#include <string>

class FPSPlayer;
class WeaponBehavior;

class ShellEjection : public eng::Component {
public:
    // Filled by the weapon at spawn.
    eng::Handle<eng::Node> playerObj;
    bool dzAiming = false;
    eng::Handle<eng::Rigidbody> PlayerRigidbodyComponent;
    eng::Handle<WeaponBehavior> WeaponBehaviorComponent;
    eng::Handle<eng::Rigidbody> RigidbodyComponent; // the shell's own body (on its node)
    eng::Handle<FPSPlayer> FPSPlayerComponent;
    eng::Handle<eng::Node> gunObj;
    int RBPoolIndex = 0;

    eng::Vec3 launchImpulse{0}; // newton-seconds, world; applied by InitializeShell

    // Content.
    std::string dropSnd = "weapon_shell_drop";
    float dropVolume = 0.5f;
    float groundProbe = 0.06f; // metres below the shell that count as touching

    // Finds the shell's Rigidbody, stops it and keeps it from colliding with the player.
    void PrepareBody();
    // Starts the flight: the launch impulse plus the player's own velocity, a little spin.
    void InitializeShell();
    // Seconds since InitializeShell; negative before.
    float Age() const { return alive_ ? age_ : -1; }
    bool Dropped() const { return dropped_; }

    void on_update() override;
    void on_deactivate() override;
    static void register_type(eng::TypeRegistry& reg);

private:
    bool alive_ = false;
    bool dropped_ = false;
    float age_ = 0;
    float life_ = 5;
};
