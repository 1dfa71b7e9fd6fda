// PathFollower: moves its node along a smooth curve through waypoint nodes.
//
// The waypoints are `waypoints` in order or, when that list is empty, the children of `path`.
// Their world positions are read when the move starts. The node is placed on the curve every
// frame (scaled time) and, with `orient`, turned along it. A disabled follower stands where it
// is; the first frame it is enabled it starts moving (if `auto_start`), so enabling a standing
// animal sets it running. Fewer than two waypoints: the start is refused with a log line and
// the node stays put.
//
//   auto* f = node->add_component<PathFollower>();
//   f->waypoints = {a, b, c};  f->speed = 2;  f->loop = LoopMode::PingPong;
//   f->pause();  f->resume();  f->change_speed(3);  f->stop();
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/sdk/path_motion.h"

#include <functional>
#include <vector>

namespace eng {

class Node;

class PathFollower : public Component {
public:
    std::vector<Handle<Node>> waypoints;
    Handle<Node> path; // used when `waypoints` is empty: its children in order
    float speed = 5;   // metres per second
    LoopMode loop = LoopMode::Once;
    PathOrient orient = PathOrient::YawOnly;
    bool closed_loop = true;
    bool auto_start = true;

    // Called each time an end is reached (Once: at the end; Loop: each lap; PingPong: each turn).
    std::function<void()> on_path_end;

    // Starts from the first waypoint; false (logged) for fewer than two waypoints.
    bool start_move();
    void pause(float seconds = -1); // negative: until resume
    void resume();
    void stop(); // stands where it is; start_move begins again
    void change_speed(float metres_per_second);
    bool moving() const { return motion_.moving(); }
    bool paused() const { return motion_.paused(); }
    bool finished() const { return motion_.finished(); }
    const PathMotion& motion() const { return motion_; }

    void on_update() override;

private:
    void place();
    PathMotion motion_;
    bool ever_started_ = false;
};

} // namespace eng
