/*
 * Eases the camera's field of view and the weapon holder's position toward targets that are worked
 * out afresh each late update. Creation finds the camera, bob and holder; the player and walker
 * are looked up again later if they were absent. The current weapon supplies its zoom angle and a
 * view offset, and the hip or aim position, bob, sway and outside offsets are summed before
 * smoothing. Velocities persist between frames, so a change of target bends the motion instead of
 * restarting it.
 */
#include "game/player/Ironsights.h"

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "game/player/CameraControl.h"
#include "game/player/ControlSettings.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/HorizontalBob.h"
#include "game/state/saved_prefs.h"

#include <algorithm>

namespace {
// The unscoped view: the player's field-of-view setting where one was saved, else the rig's.
float base_fov(eng::Engine& engine, float rig_default) {
    const eng::Prefs& prefs = saved::game_prefs(engine);
    if (!prefs.has_key(ControlSettings::kFieldOfView)) return rig_default;
    return ControlSettings::load(prefs).fieldOfView;
}
} // namespace

void Ironsights::on_create() {
    eng::Node* self = node();
    FPSPlayerComponent = get_component<FPSPlayer>();
    FPSWalkerComponent = get_component<FPSRigidBodyWalker>();
    // The member has the same name as its class and hides it here, hence the leading colons. A
    // handle that is already set is kept.
    if (!HorizontalBob) HorizontalBob = self->get_component_in_children<::HorizontalBob>(true);
    if (CameraControl* cam = self->get_component_in_children<CameraControl>(true)) {
        CameraControlComponent = cam;
        mainCamTransform = cam->node();
        if (!weaponObj) weaponObj = cam->weaponObj;
    }
    // Starting at the resting value avoids a visible zoom sweep on the first frames.
    fov_ = base_fov(engine(), defaultFov);
    if (CameraControl* cam = CameraControlComponent.get())
        cam->set_field_of_view(fov_, weapon_camera_fov());
}

void Ironsights::on_late_update() {
    const float dt = time().delta;
    if (dt <= 0) return;
    if (!FPSPlayerComponent) FPSPlayerComponent = get_component<FPSPlayer>(); // added after us
    if (!FPSWalkerComponent) FPSWalkerComponent = get_component<FPSRigidBodyWalker>();
    const FPSPlayer* player = FPSPlayerComponent.get();
    const HeldWeapon* w = WeaponBehaviorComponent.get();
    const bool zoomed = player && player->zoomed;

    // Field of view: toward the weapon's zoom while the scope is up.
    const float target = (zoomed && w) ? w->zoom_fov() : base_fov(engine(), defaultFov);
    // Without a weapon the target stays at the base view even when zoomed. That base is read again
    // each frame, so a newly saved setting eases in without further calls.
    fov_ = eng::smooth_damp(fov_, target, fov_velocity_, fovSmoothTime, dt);
    if (CameraControl* cam = CameraControlComponent.get())
        cam->set_field_of_view(fov_, weapon_camera_fov());

    // Weapon placement: hip or aim position, bob and sway, and the offsets others write.
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    // Sway moves the weapon against the sideways input: with the default amount, an input of 1
    // shifts it 0.02 m the other way, or 0.002 m while zoomed.
    side = walker ? walker->inputX : 0;
    raise = walker ? walker->inputY : 0;
    eng::Vec3 goal = zoomed ? aimPosition : hipPosition;
    if (w) {
        goal += w->view_offset(zoomed);
    }
    if (const ::HorizontalBob* bob = HorizontalBob.get()) {
        // At the default amount, a bob offset of 1 moves the weapon 0.012 m at the hip and 0.0018
        // m while aiming.
        const float k = zoomed ? 0.15f : 1.0f; // a steady scope picture
        goal += eng::Vec3(bob->bobOffset.x, bob->bobOffset.y, 0) * (bobAmount * k);
    }
    goal += eng::Vec3(-side, 0, 0) * (swayAmount * (zoomed ? 0.1f : 1.0f));
    // Added before the smoothing, so sudden jumps in these offsets are softened too. Zooming does
    // not reduce them.
    goal.y += climbMove + switchMove;
    if (eng::Node* holder = weaponObj.get()) {
        eng::Vec3 p = holder->local_position();
        p = eng::smooth_damp(p, goal, pos_velocity_, positionSmoothTime, dt);
        holder->set_local_position(p);
    }
    // A weapon that was just selected starts below its rest place and rises back into it.
    if (eng::Node* g = gun.get()) {
        // This return is linear at 1.5 units per second, so a gun placed 0.3 below rest arrives in
        // 0.2 seconds. The length test stops further writes once it is there.
        const eng::Vec3 p = g->local_position();
        if (glm::length(p) > 1e-5f)
            g->set_local_position(eng::move_towards(p, eng::Vec3(0), 1.5f * dt));
    }
}

void Ironsights::register_type(eng::TypeRegistry& reg) {
    reg.add<Ironsights>("Ironsights")
        .field("HorizontalBob", &Ironsights::HorizontalBob)
        .field("weaponObj", &Ironsights::weaponObj)
        .field("defaultFov", &Ironsights::defaultFov)
        .field("weaponCamFovDiff", &Ironsights::weaponCamFovDiff)
        .field("fovSmoothTime", &Ironsights::fovSmoothTime)
        .field("hipPosition", &Ironsights::hipPosition)
        .field("aimPosition", &Ironsights::aimPosition)
        .field("positionSmoothTime", &Ironsights::positionSmoothTime)
        .field("bobAmount", &Ironsights::bobAmount)
        .field("swayAmount", &Ironsights::swayAmount);
}
