#include "game/rig/CameraControl.h"

#include "engine/core/engine.h"
#include "game/rig/FPSRigidBodyWalker.h"
#include "game/weapon/WeaponBehavior.h"

#include <cmath>

void CameraControl::on_late_update() {
    const float dt = time().delta;
    if (dt <= 0) return;
    eng::Node* self = node();
    // Eye height: the look pivot (our parent, below the player root) follows the walker.
    if (eng::Node* player = playerObj.get()) {
        if (const auto* walker = player->get_component<FPSRigidBodyWalker>()) {
            eng::Node* pivot = self->parent() && self->parent() != player ? self->parent() : self;
            eng::Vec3 p = pivot->local_position();
            p.y = walker->midPos;
            pivot->set_local_position(p);
        }
    }
    // Weapon kick and pain push the camera's local rotation; it returns to rest here.
    const float k = 1.0f - std::exp(-kickReturnSpeed * dt);
    self->set_local_rotation(glm::slerp(self->local_rotation(), eng::identity_quat(), k));
}

void CameraControl::register_type(eng::TypeRegistry& reg) {
    reg.add<CameraControl>("CameraControl")
        .field("playerObj", &CameraControl::playerObj)
        .field("weaponObj", &CameraControl::weaponObj)
        .field("thirdPersonActive", &CameraControl::thirdPersonActive)
        .field("zoomDistance", &CameraControl::zoomDistance)
        .field("kickReturnSpeed", &CameraControl::kickReturnSpeed)
        .field("fieldOfView", &CameraControl::fieldOfView);
}
