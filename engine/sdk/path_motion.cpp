/*
 * Advances a distance along a spline by speed times time and derives position and rotation from
 * that distance. step does the work: it waits out a pause first, then handles each end according
 * to the loop mode and calls on_end. Stopping or finishing keeps the distance, so position still
 * answers where the mover came to rest.
 */
#include "engine/sdk/path_motion.h"

#include "engine/core/log.h"

#include <cmath>

namespace eng {

bool PathMotion::start(std::span<const Vec3> waypoints, const PathMotionDesc& desc) {
    desc_ = desc;
    if (!std::isfinite(desc_.speed) || desc_.speed < 0) desc_.speed = 0;
    const bool closed = desc.loop == LoopMode::Loop && desc.closed_loop;
    active_ = path_.build(waypoints, closed);
    if (!active_) log_warn("path: motion refused: fewer than two waypoints");
    distance_ = 0;
    direction_ = 1;
    ends_ = 0;
    paused_ = false;
    pause_left_ = -1;
    finished_ = false;
    return active_;
}

void PathMotion::pause(float seconds) {
    if (!active_) return;
    paused_ = true;
    // An infinite or NaN time also waits for resume, as -1 does.
    pause_left_ = std::isfinite(seconds) ? seconds : -1;
}

void PathMotion::resume() {
    paused_ = false;
}

void PathMotion::stop() {
    active_ = false;
    paused_ = false;
}

void PathMotion::set_speed(float mps) {
    desc_.speed = std::isfinite(mps) && mps > 0 ? mps : 0;
}

void PathMotion::step(float dt) {
    if (!active_ || !(dt > 0)) return;
    if (paused_) {
        if (pause_left_ < 0) return;
        pause_left_ -= dt;
        if (pause_left_ > 0) return;
        paused_ = false; // the remainder of the frame is spent standing
        return;
    }
    const float len = path_.length();
    float travel = desc_.speed * dt;
    // An end reached mid-frame carries the rest of the frame's travel on.
    for (int guard = 0; travel > 0 && guard < 64; ++guard) {
        // With PingPong on a path of length 10, at 9 going forwards with 3 to travel, the first
        // pass uses 1 to reach the end and turns, and the second goes back 2, to 8. The limit of
        // 64 passes keeps a huge step on a short path from stalling the frame; travel left after
        // that is dropped.
        const float to_end = direction_ > 0 ? len - distance_ : distance_;
        if (travel < to_end) {
            distance_ += direction_ * travel;
            break;
        }
        travel -= to_end;
        ++ends_;
        switch (desc_.loop) {
        case LoopMode::Once:
            distance_ = len;
            active_ = false;
            finished_ = true;
            travel = 0;
            break;
        case LoopMode::Loop:
            distance_ = 0;
            break; // a closed path wraps seamlessly
        case LoopMode::PingPong:
            distance_ = direction_ > 0 ? len : 0;
            direction_ = -direction_;
            break;
        }
        if (on_end) on_end();
        if (!active_ || paused_) break; // the handler may have stopped or paused it
    }
}

Vec3 PathMotion::position() const {
    return path_.point_at(distance_);
}

Quat PathMotion::rotation() const {
    if (desc_.orient == PathOrient::None || !path_.valid()) return identity_quat();
    // Direction is -1 on the way back, which turns the mover round to face its travel.
    Vec3 dir = path_.tangent_at(distance_) * static_cast<float>(direction_);
    if (desc_.orient == PathOrient::YawOnly) {
        dir.y = 0;
        // A vertical stretch has no heading left once y is dropped, so a fixed one is used.
        if (glm::length(dir) < 1e-6f) return look_rotation(kForward);
    }
    return look_rotation(dir);
}

} // namespace eng
