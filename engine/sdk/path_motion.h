// Path motion: travel along a SplinePath at a speed, once, looping or back and forth.
//
// What it does: keeps the distance travelled, the direction, pause (for a time or until
// resumed), stop, speed changes, and reports each end reached through `on_end`. It answers
// the position and, if asked, the orientation along the path. What it does not do: touch a
// node (the PathFollower component copies position and rotation onto its node).
//
//   PathMotion m;
//   if (!m.start(points, {.speed = 2, .loop = LoopMode::PingPong})) return;  // < 2 points
//   m.on_end = [] { ... };         // Once: at the end; Loop: each lap; PingPong: each turn
//   m.step(dt_seconds);  node->set_position(m.position());  node->set_rotation(m.rotation());
#pragma once

#include "engine/core/math.h"
#include "engine/sdk/spline.h"

#include <functional>
#include <span>

namespace eng {

enum class LoopMode { Once, Loop, PingPong };
enum class PathOrient { None, Full, YawOnly }; // YawOnly keeps the mover upright

struct PathMotionDesc {
    float speed = 5; // metres per second along the curve
    LoopMode loop = LoopMode::Once;
    PathOrient orient = PathOrient::Full;
    bool closed_loop = true; // Loop runs from the last waypoint back to the first (else jumps)
};

class PathMotion {
public:
    // Builds the path and starts at its first waypoint. False (logged) for fewer than two
    // distinct waypoints; the motion then stays stopped.
    bool start(std::span<const Vec3> waypoints, const PathMotionDesc& desc);
    void step(float dt_seconds);

    // Holds the mover where it is; a negative time means until `resume`.
    void pause(float seconds = -1);
    void resume();
    // Ends the motion where the mover is; `start` begins again from the first waypoint.
    void stop();
    void set_speed(float metres_per_second);

    bool moving() const { return active_ && !paused_; }
    bool active() const { return active_; } // started, not stopped or finished
    bool paused() const { return active_ && paused_; }
    bool finished() const { return finished_; }
    float speed() const { return desc_.speed; }
    float distance() const { return distance_; } // metres from the start of the path
    int direction() const { return direction_; } // +1 forwards, -1 on the way back
    int ends_reached() const { return ends_; }
    const SplinePath& path() const { return path_; }
    Vec3 position() const;
    // Facing the direction of travel; identity for PathOrient::None.
    Quat rotation() const;

    std::function<void()> on_end;

private:
    SplinePath path_;
    PathMotionDesc desc_;
    float distance_ = 0;
    int direction_ = 1;
    float pause_left_ = -1;
    int ends_ = 0;
    bool active_ = false, paused_ = false, finished_ = false;
};

} // namespace eng
