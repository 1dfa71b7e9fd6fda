// Maths the game and the engine share: vectors and quaternions from glm, a colour type, and
// the small helpers game rules lean on (Euler angles in degrees, look rotation, smoothing,
// shortest angle difference, move-towards, banker's rounding).
//
// Conventions: +X right, +Y up, +Z forward (a camera looks along its local +Z); rotations
// compose as world = parent * local. Angles at the API are in degrees; positive pitch looks
// down, positive yaw turns right.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
    static Color white() { return {1, 1, 1, 1}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color clear() { return {0, 0, 0, 0}; }
};

constexpr Vec3 kForward{0, 0, 1};
constexpr Vec3 kRight{1, 0, 0};
constexpr Vec3 kUp{0, 1, 0};

inline Quat identity_quat() {
    return Quat(1, 0, 0, 0);
}

// Euler angles in degrees (x = pitch, y = yaw, z = roll), applied as yaw, then pitch, then roll.
Quat quat_from_euler(Vec3 degrees);
// The inverse of quat_from_euler; each angle in [0, 360).
Vec3 euler_from_quat(const Quat& q);
// Rotation looking along `forward` with `up` as the up hint. A zero `forward` gives identity.
Quat look_rotation(Vec3 forward, Vec3 up = kUp);
Quat angle_axis(float degrees, Vec3 axis);

float lerp(float a, float b, float t); // t clamped to [0, 1]
Color lerp(const Color& a, const Color& b, float t);
float clamp01(float v);
float move_towards(float current, float target, float max_delta);
Vec3 move_towards(Vec3 current, Vec3 target, float max_delta);
// Signed shortest difference between two angles in degrees, in (-180, 180].
float delta_angle(float current, float target);
// Critically damped spring towards `target`; `velocity` carries state between calls.
float smooth_damp(float current, float target, float& velocity, float smooth_seconds,
                  float dt_seconds, float max_speed = INFINITY);
Vec3 smooth_damp(Vec3 current, Vec3 target, Vec3& velocity, float smooth_seconds, float dt_seconds,
                 float max_speed = INFINITY);
// Rounds halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
float round_half_even(float v);
// Floating remainder with the sign of the dividend, as std::fmod.
inline float fmodf(float a, float b) {
    return std::fmod(a, b);
}
bool is_finite(Vec3 v);

} // namespace eng
