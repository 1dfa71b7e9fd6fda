// Shot hits: what a weapon's ray found, and the hook a target implements to be told.
//
// `RaycastHit` (game/player/RaycastHit.h) is one ray or sphere cast result as the weapon sees it.
// `ShotTarget` is the small interface a target component implements (an animal, a soldier's
// hit zone, a range board): after HitObject has applied the game's rules, the weapon finds the
// nearest ShotTarget on the hit collider's node or its parents and calls `OnShot` once per hit.
//
// What it does not do: decide damage rules. A ShotTarget does what it likes with the hit.
//
//   class RangeBoard : public eng::Component, public ShotTarget {
//       void OnShot(const ShotHit& hit) override { score += hit.headshot ? 10 : 5; }
//   };
#pragma once

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/physics/colliders.h"
#include "game/player/RaycastHit.h"

#include <cstdint>

class WeaponBehavior;

struct ShotHit {
    RaycastHit hit;
    eng::Vec3 direction{0, 0, 1}; // the shot direction reported to the target
    float damage = 0;             // the weapon's damage for this hit
    bool isSecondCast = false;    // a hit beyond a water surface
    bool headshot = false;        // the collider is tagged "Head"
    bool melee = false;           // a swing or strike, not a bullet
    eng::Handle<WeaponBehavior> weapon;
};

class ShotTarget {
public:
    virtual ~ShotTarget() = default;
    virtual void OnShot(const ShotHit& hit) = 0;
};
