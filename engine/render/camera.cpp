/*
 * Turns a camera's fields and its node's pose into the view handed to the renderer, and converts
 * between world points and window pixels. Both conversions build the same view-projection matrix
 * afresh on each call, from the current fields, the pose and the stored aspect, so one undoes the
 * other. The pixel side also depends on the stored window size, which starts at 1280 by 720.
 */
#include "engine/render/camera.h"

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/registry.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Leaves the node's scale out, so the inverse taken for the view matrix exists even on a node
// scaled to zero.
Mat4 rigid_matrix(const Node& n) {
    return glm::translate(Mat4(1), n.position()) * glm::mat4_cast(n.rotation());
}

} // namespace

Camera* Camera::main(Engine& engine) {
    Camera* first = nullptr;
    for (Camera* c : engine.find_components<Camera>()) {
        if (!c->enabled()) continue;
        if (c->node()->compare_tag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

CameraView Camera::view() const {
    CameraView v;
    v.world = rigid_matrix(*node());
    v.fov_degrees = fov;
    v.near_clip = near_clip;
    v.far_clip = far_clip;
    v.depth = depth;
    v.clear = clear_flags;
    v.clear_color = clear_color;
    v.culling_mask = uint32_t(culling_mask);
    v.viewport = {viewport.x, viewport.y, viewport.z, viewport.w};
    return v;
}

namespace {
Mat4 view_projection(const Camera& c, float aspect) {
    // The clamps keep the matrix finite and invertible: screen_ray inverts it, and a field of view
    // of 0, a near plane at 0 or a far plane equal to the near one would break that.
    const Mat4 proj = glm::perspectiveLH_NO(glm::radians(std::clamp(c.fov, 1.0f, 179.0f)), aspect,
                                            std::max(c.near_clip, 1e-4f),
                                            std::max(c.far_clip, c.near_clip + 1e-3f));
    return proj * glm::inverse(rigid_matrix(*c.node()));
}
} // namespace

Vec3 Camera::world_to_screen(Vec3 world) const {
    const Vec4 clip = view_projection(*this, aspect_) * Vec4(world, 1);
    const float depth_along = glm::dot(world - node()->position(), node()->forward());
    // w is near zero in the plane through the camera, where the division below would blow up; the
    // depth is still valid there.
    if (std::abs(clip.w) < 1e-6f) return {0, 0, depth_along};
    const Vec3 ndc = Vec3(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * screen_.x, (0.5f - ndc.y * 0.5f) * screen_.y, depth_along};
}

std::pair<Vec3, Vec3> Camera::screen_ray(Vec2 pixel) const {
    const Mat4 inv = glm::inverse(view_projection(*this, aspect_));
    const float x = pixel.x / std::max(screen_.x, 1.0f) * 2 - 1;
    const float y = 1 - pixel.y / std::max(screen_.y, 1.0f) * 2;
    // Depths -1 and 1 are the near and far planes of this projection, so the ray starts on the
    // near plane, not at the node.
    Vec4 a = inv * Vec4(x, y, -1, 1), b = inv * Vec4(x, y, 1, 1);
    a /= a.w;
    b /= b.w;
    return {Vec3(a), glm::normalize(Vec3(b) - Vec3(a))};
}

void register_camera(TypeRegistry& reg) {
    reg.add<Camera>("Camera")
        .field("fov", &Camera::fov)
        .field("near_clip", &Camera::near_clip)
        .field("far_clip", &Camera::far_clip)
        .field("depth", &Camera::depth)
        .field("clear_flags", &Camera::clear_flags, {"Sky", "Color", "Depth", "None"})
        .field("clear_color", &Camera::clear_color)
        .field("culling_mask", &Camera::culling_mask)
        .field("viewport", &Camera::viewport);
}

} // namespace eng
