// Camera: looks along its node's +Z (the node's scale is ignored). Cameras draw in increasing
// `depth`; a camera that clears only depth draws over the ones before (the weapon view).
//
// What it does not do: own a render target (every camera draws into the frame, within its
// viewport) or cull beyond its layer mask and view frustum.
//
//   Camera* cam = Camera::main(engine);
//   auto [origin, dir] = cam->screen_ray({640, 360});
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/renderer.h"

#include <utility>

namespace eng {

class Engine;
class RenderSystem;
class TypeRegistry;

class Camera : public Component {
public:
    float fov = 60;         // vertical, degrees
    float near_clip = 0.3f; // metres
    float far_clip = 1000;  // metres
    int depth = 0;          // cameras draw in increasing depth
    ClearFlags clear_flags = ClearFlags::Sky;
    Color clear_color{0.19f, 0.30f, 0.47f, 1};
    int culling_mask = -1;     // bit n draws layer n; -1 all
    Vec4 viewport{0, 0, 1, 1}; // x, y, w, h as fractions 0..1 of the window

    // The enabled camera on an active node tagged "MainCamera", else the first enabled camera
    // of the scene; null when there is none.
    static Camera* main(Engine& engine);
    // The view the renderer is given (world matrix without scale).
    CameraView view() const;
    // Aspect of the last frame drawn (width / height; 16:9 before the first).
    float aspect() const { return aspect_; }
    // A world point to window pixels (origin top-left); z is the distance along the view
    // (negative: behind the camera).
    Vec3 world_to_screen(Vec3 world) const;
    // The world ray through a window pixel: origin and unit direction.
    std::pair<Vec3, Vec3> screen_ray(Vec2 pixel) const;

private:
    friend class RenderSystem;
    float aspect_ = 16.0f / 9.0f;
    Vec2 screen_{1280, 720};
};

// Its content fields, by the names above.
void register_camera(TypeRegistry& reg);

} // namespace eng
