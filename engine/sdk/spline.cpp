/*
 * Turns waypoints into a curve plus a table of running distances, then answers positions and
 * directions by distance. `build` fills the table by walking `evaluate` through the segments;
 * `point_at` limits the distance, finds the table step around it and calls `evaluate` again, and
 * `tangent_at` compares two such points. A refused build leaves both lists empty, and queries then
 * return fixed answers.
 */
#include "engine/sdk/spline.h"

#include "engine/core/log.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

constexpr int kSamplesPerSegment = 24;

// Knot spacing of the centripetal parametrisation; never zero so coincident neighbours
// cannot divide by zero.
float knot_step(Vec3 a, Vec3 b) {
    return std::max(std::sqrt(glm::length(b - a)), 1e-4f);
}

} // namespace

// `points` must not view this path's own `points()`, because that list is cleared before the input
// is read.
bool SplinePath::build(std::span<const Vec3> points, bool closed) {
    points_.clear();
    table_.clear();
    closed_ = false;
    for (const Vec3& p : points) {
        if (!is_finite(p)) {
            log_warn("spline: waypoint ", points_.size(),
                     " is not a finite position; path refused");
            points_.clear();
            return false;
        }
        if (points_.empty() || glm::length(p - points_.back()) > 1e-5f) points_.push_back(p);
    }
    if (closed && points_.size() > 2 && glm::length(points_.front() - points_.back()) <= 1e-5f)
        points_.pop_back(); // a closed path that lists its start twice
    if (points_.size() < 2) {
        log_warn("spline: a path needs at least two distinct waypoints, got ", points_.size());
        points_.clear();
        return false;
    }
    // `evaluate` reads `closed_` and `points_`, so both must be final before sampling starts. Four
    // points give three segments when open and four when closed.
    closed_ = closed;
    const int segments = static_cast<int>(points_.size()) - (closed ? 0 : 1);
    table_.push_back({0, 0, 0});
    float total = 0;
    Vec3 prev = points_[0];
    for (int s = 0; s < segments; ++s)
        for (int k = 1; k <= kSamplesPerSegment; ++k) {
            const float u = static_cast<float>(k) / kSamplesPerSegment;
            const Vec3 p = evaluate(s, u);
            total += glm::length(p - prev);
            prev = p;
            table_.push_back({total, s, u});
        }
    return true;
}

Vec3 SplinePath::evaluate(int segment, float u) const {
    const int n = static_cast<int>(points_.size());
    auto at = [&](int i) -> Vec3 {
        if (closed_) return points_[((i % n) + n) % n];
        if (i < 0) return 2.0f * points_[0] - points_[1]; // mirrored so the ends stay straight
        if (i >= n) return 2.0f * points_[n - 1] - points_[n - 2];
        return points_[i];
    };
    const Vec3 p0 = at(segment - 1), p1 = at(segment), p2 = at(segment + 1), p3 = at(segment + 2);
    // Barry-Goldman pyramid for a non-uniform Catmull-Rom segment from p1 to p2.
    const float t0 = 0, t1 = t0 + knot_step(p0, p1), t2 = t1 + knot_step(p1, p2),
                t3 = t2 + knot_step(p2, p3);
    const float t = t1 + (t2 - t1) * u;
    // Each line blends two earlier results by where t lies between their knots. The outcome is p1
    // at u = 0 and p2 at u = 1, so neighbouring segments meet at the waypoint.
    const Vec3 a1 = (t1 - t) / (t1 - t0) * p0 + (t - t0) / (t1 - t0) * p1;
    const Vec3 a2 = (t2 - t) / (t2 - t1) * p1 + (t - t1) / (t2 - t1) * p2;
    const Vec3 a3 = (t3 - t) / (t3 - t2) * p2 + (t - t2) / (t3 - t2) * p3;
    const Vec3 b1 = (t2 - t) / (t2 - t0) * a1 + (t - t0) / (t2 - t0) * a2;
    const Vec3 b2 = (t3 - t) / (t3 - t1) * a2 + (t - t1) / (t3 - t1) * a3;
    return (t2 - t) / (t2 - t1) * b1 + (t - t1) / (t2 - t1) * b2;
}

float SplinePath::wrap(float distance) const {
    const float len = length();
    if (!std::isfinite(distance)) return 0;
    if (closed_ && len > 0) {
        // fmod keeps the sign: on a 10 m loop 23 gives 3, while -3 stays -3 until the length is
        // added, giving 7.
        distance = std::fmod(distance, len);
        return distance < 0 ? distance + len : distance;
    }
    return std::clamp(distance, 0.0f, len);
}

Vec3 SplinePath::point_at(float distance) const {
    if (!valid()) return Vec3(0);
    const float d = wrap(distance);
    auto it = std::lower_bound(table_.begin(), table_.end(), d,
                               [](const Sample& s, float v) { return s.distance < v; });
    if (it == table_.begin()) return points_[0];
    if (it == table_.end()) it = table_.end() - 1;
    const Sample& b = *it;
    const Sample& a = *(it - 1);
    const float span = b.distance - a.distance;
    // With samples at 1.0 and 1.5, d = 1.2 gives f = 0.4. If the earlier sample closes the
    // previous segment, its u is 1 there, which is the same point as u = 0 here.
    const float f = span > 0 ? (d - a.distance) / span : 0;
    // Within one table step the parameter moves almost linearly with distance.
    const float ua = a.segment == b.segment ? a.u : 0.0f;
    return evaluate(b.segment, ua + (b.u - ua) * f);
}

Vec3 SplinePath::tangent_at(float distance) const {
    if (!valid()) return kForward;
    const float h = std::min(0.05f, length() * 0.001f);
    float lo = distance - h, hi = distance + h;
    if (!closed_) {
        // These clamps keep lo and hi apart at an open end: on a 10 m path h is 0.01, so distance
        // 10 compares 9.99 with 10.
        lo = std::clamp(lo, 0.0f, length() - h);
        hi = std::clamp(hi, h, length());
    }
    const Vec3 d = point_at(hi) - point_at(lo);
    const float len = glm::length(d);
    return len > 1e-7f ? d / len : kForward;
}

} // namespace eng
