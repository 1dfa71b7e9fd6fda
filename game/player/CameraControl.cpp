/*
 * Keeps the camera rig in step with the player after the frame's updates. The stored fields of
 * view go to the world and weapon cameras first, even when paused; then, only while time runs, the
 * look pivot takes the walker's eye height and the camera's own rotation eases back to rest.
 * Height and kick sit on different nodes when a pivot exists.
 */
#include "game/player/CameraControl.h"

#include "engine/core/engine.h"
#include "engine/render/components.h"
#include "game/player/FPSRigidBodyWalker.h"

#include <algorithm>
#include <cmath>

void CameraControl::on_start() {
    eng::Node* holder = weaponObj.get();
    // Only layers 0 to 31 are accepted; any other number, or an unset holder, leaves the meshes on
    // their layers.
    if (weaponLayer < 0 || weaponLayer > 31 || !holder) return;
    for (eng::MeshRenderer* r : holder->get_components_in_children<eng::MeshRenderer>(true))
        r->node()->set_layer(weaponLayer);
}

void CameraControl::set_field_of_view(float main_degrees, float weapon_degrees) {
    fieldOfView = main_degrees;
    weaponFieldOfView = weapon_degrees;
    // The limit applies to the Camera alone; fieldOfView keeps the number as given.
    if (auto* cam = get_component<eng::Camera>()) cam->fov = std::clamp(fieldOfView, 1.0f, 179.0f);
    // The lower limit is minWeaponFieldOfView, but at least 1: with a minimum of 20, a request for
    // 15 draws at 20. The minimum must stay at or below 179, as std::clamp needs ordered bounds.
    if (eng::Node* wc = weaponCamera.get())
        if (auto* cam = wc->get_component<eng::Camera>())
            cam->fov = std::clamp(weaponFieldOfView, std::max(minWeaponFieldOfView, 1.0f), 179.0f);
}

void CameraControl::on_late_update() {
    // Also when paused: a field of view set by content or code reaches the cameras.
    set_field_of_view(fieldOfView, weaponFieldOfView);
    const float dt = time().delta;
    if (dt <= 0) return;
    eng::Node* self = node();
    // Eye height: the look pivot (our parent, below the player root) follows the walker.
    if (eng::Node* player = playerObj.get()) {
        if (const auto* walker = player->get_component<FPSRigidBodyWalker>()) {
            // The camera node itself is moved when it has no parent or hangs directly below the
            // player, so the player root is never shifted.
            eng::Node* pivot = self->parent() && self->parent() != player ? self->parent() : self;
            eng::Vec3 p = pivot->local_position();
            p.y = walker->midPos;
            pivot->set_local_position(p);
        }
    }
    // Weapon kick and pain push the camera's local rotation; it returns to rest here.
    const float k = 1.0f - std::exp(-kickReturnSpeed * dt);
    // The exponential share makes the return independent of frame rate: at speed 6 and 1/60 s, k
    // is about 0.095, and two half-length frames leave the same kick as one full frame.
    self->set_local_rotation(glm::slerp(self->local_rotation(), eng::identity_quat(), k));
}

void CameraControl::register_type(eng::TypeRegistry& reg) {
    reg.add<CameraControl>("CameraControl")
        .field("playerObj", &CameraControl::playerObj)
        .field("weaponObj", &CameraControl::weaponObj)
        .field("thirdPersonActive", &CameraControl::thirdPersonActive)
        .field("zoomDistance", &CameraControl::zoomDistance)
        .field("kickReturnSpeed", &CameraControl::kickReturnSpeed)
        .field("fieldOfView", &CameraControl::fieldOfView)
        .field("weaponCamera", &CameraControl::weaponCamera)
        .field("weaponFieldOfView", &CameraControl::weaponFieldOfView)
        .field("minWeaponFieldOfView", &CameraControl::minWeaponFieldOfView)
        .field("weaponLayer", &CameraControl::weaponLayer);
}
