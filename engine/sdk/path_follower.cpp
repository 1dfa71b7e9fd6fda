/*
 * Drives a PathMotion from waypoint nodes and copies its result onto the follower's own node.
 * start_move collects the positions once, so waypoints that move later do not bend the path;
 * on_update then steps the motion and places the node.
 */
#include "engine/sdk/path_follower.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace eng {

bool PathFollower::start_move() {
    // Set even when the start is refused, so auto start tries once and does not log every frame.
    ever_started_ = true;
    std::vector<Vec3> points;
    if (!waypoints.empty()) {
        for (const Handle<Node>& w : waypoints)
            if (Node* n = w.get()) points.push_back(n->position());
    } else if (Node* p = path.get()) {
        for (const auto& c : p->children())
            points.push_back(c->position());
    }
    motion_.on_end = [this] {
        if (on_path_end) on_path_end();
    };
    if (!motion_.start(
            points, {.speed = speed, .loop = loop, .orient = orient, .closed_loop = closed_loop})) {
        log_warn("PathFollower on \"", node()->path(), "\": needs at least two waypoints, has ",
                 points.size(), "; not moving");
        return false;
    }
    place();
    return true;
}

void PathFollower::pause(float seconds) {
    motion_.pause(seconds);
}
void PathFollower::resume() {
    motion_.resume();
}
void PathFollower::stop() {
    motion_.stop();
}

void PathFollower::change_speed(float s) {
    speed = s;
    motion_.set_speed(s);
}

void PathFollower::on_update() {
    if (!ever_started_ && auto_start) start_move();
    if (!motion_.active()) return;
    motion_.step(time().delta);
    // Runs even if the step just ended the motion, so the node reaches the exact end.
    place();
}

void PathFollower::place() {
    if (!motion_.path().valid()) return;
    node()->set_position(motion_.position());
    if (orient != PathOrient::None) node()->set_rotation(motion_.rotation());
}

} // namespace eng
