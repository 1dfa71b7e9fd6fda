/*
 * Converts between Euler angles, directions and quaternions, and supplies interpolation and
 * smoothing helpers. `quat_from_euler` builds yaw * pitch * roll and `euler_from_quat` reads the
 * angles back from the matrix of that same product, so the two must change together. No state is
 * kept here: `smooth_damp` stores its speed in the caller's `velocity`.
 */
#include "engine/core/math.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace eng {

Quat quat_from_euler(Vec3 d) {
    const Vec3 r = glm::radians(d);
    return glm::angleAxis(r.y, kUp) * glm::angleAxis(r.x, kRight) * glm::angleAxis(r.z, kForward);
}

static float wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    // Adding 360 to a tiny negative such as -1e-9 rounds to exactly 360, which must become 0 to
    // stay in range.
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

Vec3 euler_from_quat(const Quat& qin) {
    // Inverse of R = Ry(yaw) * Rx(pitch) * Rz(roll).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(qin));
    // m[col][row]; the forward axis (column 2) gives yaw and pitch, the up/right rows give roll.
    const float sp = std::clamp(-m[2][1], -1.0f, 1.0f);
    const float pitch = std::asin(sp);
    float yaw, roll;
    if (std::abs(sp) < 0.9999f) {
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        // Near straight up or down, yaw and roll turn about the same axis and cannot be told
        // apart. Yaw takes the whole turn: pitch 90, yaw 50, roll 20 reads back as 90, 30, 0.
        yaw = std::atan2(-m[0][2], m[0][0]);
        roll = 0;
    }
    return {wrap360(glm::degrees(pitch)), wrap360(glm::degrees(yaw)), wrap360(glm::degrees(roll))};
}

Quat look_rotation(Vec3 forward, Vec3 up) {
    const float len = glm::length(forward);
    // Written as a negation so that a NaN length also gives identity.
    if (!(len > 1e-6f)) return identity_quat();
    const Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    // An `up` parallel to `forward` yields no right axis, so another hint is used: world up, or
    // world right when `f` is itself nearly vertical.
    if (glm::length(r) < 1e-6f) r = glm::cross(std::abs(f.y) < 0.99f ? kUp : kRight, f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

Quat angle_axis(float degrees, Vec3 axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}
Color lerp(const Color& a, const Color& b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

float move_towards(float current, float target, float max_delta) {
    if (std::abs(target - current) <= max_delta) return target;
    return current + (target > current ? max_delta : -max_delta);
}

Vec3 move_towards(Vec3 current, Vec3 target, float max_delta) {
    const Vec3 d = target - current;
    const float len = glm::length(d);
    // The zero test matters for a negative `max_delta`, where the division below would give NaN.
    if (len <= max_delta || len == 0.0f) return target;
    return current + d / len * max_delta;
}

float delta_angle(float current, float target) {
    // From 350 to 10 the difference is -340, which becomes 20; a difference of -180 becomes 180.
    float d = std::fmod(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

float smooth_damp(float current, float target, float& velocity, float smooth_seconds, float dt,
                  float max_speed) {
    smooth_seconds = std::max(0.0001f, smooth_seconds);
    const float omega = 2.0f / smooth_seconds;
    const float x = omega * dt;
    // Approximates exp(-x) without calling it: for x = 1 this is 1 / 2.715 = 0.368.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    // Limits speed by chasing a nearer goal: from 0 to 100 with max speed 10 and 0.5 seconds,
    // `change` is cut to -5 and `goal` becomes 5.
    const float max_change = max_speed * smooth_seconds;
    change = std::clamp(change, -max_change, max_change);
    const float goal = current - change;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = goal + (change + temp) * decay;
    // Never overshoot the target.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0.0f;
    }
    return out;
}

Vec3 smooth_damp(Vec3 current, Vec3 target, Vec3& velocity, float smooth_seconds, float dt,
                 float max_speed) {
    Vec3 out;
    for (int i = 0; i < 3; ++i)
        out[i] = smooth_damp(current[i], target[i], velocity[i], smooth_seconds, dt, max_speed);
    return out;
}

float round_half_even(float v) {
    // Halves go to even only in the default floating-point rounding mode, which nearbyint follows.
    return std::nearbyint(v);
}

bool is_finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace eng
