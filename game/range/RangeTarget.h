// RangeTarget: the shooting range's targets.
//
// A RangeTarget is a ShotTarget: a hit counts (`hits`, `headHits` for colliders tagged
// "Head"), knocks the target flat (rotated `knockAngle` degrees about its X axis) and stands
// it up again `resetSeconds` later. With `travel` > 0 it slides back and forth along its local
// X axis (metres either side of where it started) at `speed` metres per second; a knocked
// target stands still. A target carried along a rail by a PathFollower (on its node or a
// parent) holds the carriage while it is down. The weapon shows the player's hit marker for
// every hit (HitMarker).
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/weapon/ShotHit.h"

namespace eng {
class TypeRegistry;
}

class RangeTarget : public eng::Component, public ShotTarget {
public:
    float travel = 0;       // metres either side; 0 stands still
    float speed = 2;        // metres per second
    float knockAngle = -80; // degrees about local X while down
    float resetSeconds = 2.5f;
    int hits = 0;
    int headHits = 0;
    bool down = false;

    void OnShot(const ShotHit& hit) override;
    void StandUp();

    void on_create() override;
    void on_update() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    eng::Vec3 origin_{0};
    eng::Quat rest_{1, 0, 0, 0};
    float phase_ = 0; // metres along the track, -travel..travel
    float dir_ = 1;
    bool paused_carriage_ = false;
};
