// Spline path: a smooth curve through waypoints, measured by distance along it.
//
// What it does: builds a centripetal Catmull-Rom curve (no cusps or overshooting loops where
// waypoints bunch up) that passes through every waypoint, open or closed, and answers
// "where and which way" at a distance in metres, so motion along it has an even speed.
// What it does not do: move anything (PathMotion and the PathFollower component do).
//
//   SplinePath path;
//   if (!path.build(points)) return;          // fewer than two distinct points: refused, logged
//   Vec3 p = path.point_at(12.5f);            // 12.5 m along the curve
//   Vec3 dir = path.tangent_at(12.5f);        // unit direction of travel
#pragma once

#include "engine/core/math.h"

#include <span>
#include <vector>

namespace eng {

class SplinePath {
public:
    // Builds the curve; a closed one runs from the last waypoint back to the first. Repeated
    // consecutive points count once. Returns false (and logs) for fewer than two distinct
    // points; the path is then empty.
    bool build(std::span<const Vec3> points, bool closed = false);
    bool valid() const { return !table_.empty(); }
    bool closed() const { return closed_; }
    float length() const { return valid() ? table_.back().distance : 0.0f; } // metres

    // Point at `distance` metres from the start: clamped to the ends, or wrapped when closed.
    Vec3 point_at(float distance) const;
    // Unit direction of travel at `distance` (forward for an empty path).
    Vec3 tangent_at(float distance) const;
    const std::vector<Vec3>& points() const { return points_; }

private:
    struct Sample {
        float distance; // from the start
        int segment;
        float u; // 0..1 within the segment
    };
    Vec3 evaluate(int segment, float u) const;
    float wrap(float distance) const;

    std::vector<Vec3> points_;
    std::vector<Sample> table_;
    bool closed_ = false;
};

} // namespace eng
