// WeaponBehavior: the presentation steps of the per-frame update: look ray, third-person
// mesh, hiding an empty weapon, shading, shot origin, ammunition HUD, audio pitch, flash and
// light fading, gun angles and the flashlight.
#include "game/weapon/WeaponBehavior.h"

#include "engine/anim/animation.h"
#include "engine/core/engine.h"
#include "game/player/AmmoText.h"
#include "game/player/CameraControl.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/InputControl.h"
#include "game/player/WeaponPivot.h"
#include "game/weapon/PlayerWeapons.h"
#include "game/weapon/internal/physics_bridge.h"
#include "game/weapon/internal/render_bridge.h"

#include <algorithm>

namespace {
// Turns the weapon's current state into what the player sees and hears: tint, mesh scale,
// ammunition text, pitch, fading flash, gun angles and flashlight. The steps share fields with the
// reload and set-up code. look_ray stores the input axes that the reload test reads, the fades
// start from the flash colour and shot time kept on the weapon, and the tint works on the material
// lists built at creation. Missing components are tolerated, mostly by skipping the work that
// needs them. The small angle helper damps toward current plus the angular difference, not toward
// the raw target.
float smooth_damp_angle(float current, float target, float& velocity, float smooth, float dt) {
    return eng::smooth_damp(current, current + eng::delta_angle(current, target), velocity, smooth,
                            dt);
}
} // namespace

void WeaponBehavior::look_ray() {
    // The axes are kept on the weapon because reload_refused tests them against 0.75 during a
    // sprint. Without a walker the previous values stay.
    if (const FPSRigidBodyWalker* walker = FPSWalkerComponent.get()) {
        horizontal = walker->inputX;
        vertical = walker->inputY;
    }
    eng::Node* cam = mainCamTransform.get();
    if (!cam) return;
    // The ray starts at the camera but points along the parent's forward, so the local angles that
    // gun_angles_step writes to this node do not steer it. A weapon without a parent uses its own
    // forward.
    const eng::Node* holder = node()->parent() ? node()->parent() : node();
    weaponRay = {cam->position(), holder->forward()};
    const eng::Vec3 to = weaponRay.origin + 20.0f * weaponRay.direction - cam->position();
    weaponLookDirection = glm::length(to) > 0 ? glm::normalize(to) : cam->forward();
}

void WeaponBehavior::third_person_mesh() {
    eng::Node* mesh = weaponMesh.get();
    if (third_person_view()) {
        // thirdpersonState remembers which scale was applied last, so the scale is written on a
        // change of view and not on each call.
        if (!thirdpersonState) {
            // Shrinking the mesh to a thousandth hides it while its node stays active.
            if (mesh && WeaponAnimationComponent) mesh->set_local_scale(eng::Vec3(0.001f));
            thirdpersonState = true;
        }
    } else if (thirdpersonState) {
        if (mesh && WeaponAnimationComponent) mesh->set_local_scale(initialWeaponMeshScale);
        thirdpersonState = false;
    }
}

void WeaponBehavior::hide_empty_weapon() {
    // The flag is only raised here, not lowered. While it is set, reload_refused turns down every
    // reload.
    if (!doReload && !nonReloadWeapon && ammo < 1)
        if (FPSRigidBodyWalker* walker = FPSWalkerComponent.get()) walker->hideWeapon = true;
}

void WeaponBehavior::shading_step() {
    // This is the share of the remaining distance covered in one call: a smoothed frame of 0.02 s
    // gives 0.1, so the tint closes a tenth of the gap.
    const float rate = 5 * game_time().smooth_delta;
    // The tint multiplies each part's authored colour: white leaves it as modelled.
    // A part whose colour is not the one last written here was given a new look (a skin):
    // the tint then scales that look instead of putting the old one back.
    auto apply = [this](const eng::Color& c) {
        materialBaseColors.resize(materialList.size(), eng::Color::white());
        materialWrittenColors.resize(materialList.size(), eng::Color::white());
        for (size_t i = 0; i < materialList.size(); ++i) {
            const eng::Color now = weapon_render::renderer_color(materialList[i], "_Color");
            if (!(now == materialWrittenColors[i])) materialBaseColors[i] = now;
            const eng::Color base = materialBaseColors[i];
            const eng::Color shaded{base.r * c.r, base.g * c.g, base.b * c.b, base.a};
            weapon_render::renderer_set_color(materialList[i], "_Color", shaded);
            // The colour is read back in case the renderer does not store exactly what it was
            // given. Otherwise the next call could mistake its own tint for a new look: 0.8 tinted
            // by 0.5 gives 0.4, which would then become the base and give 0.2.
            materialWrittenColors[i] = weapon_render::renderer_color(materialList[i], "_Color");
        }
    };
    if (!shadeWeapon) {
        smoothedColor = eng::lerp(smoothedColor, eng::Color::white(), rate);
        apply(smoothedColor);
        shaded = false;
        return;
    }
    // The sun test runs once per updateInterval and its answer stands in between, while the colour
    // fade below continues on every call.
    if (eng::Node* sun = sunLightObj.get(); sun && game_seconds() - lastUpdate > updateInterval) {
        if (eng::Node* cam = mainCamTransform.get()) {
            litPos = cam->position() - 0.25f * cam->up();
            // In manual mode the shaded flag keeps whatever value it was given, though litPos is
            // still refreshed.
            if (!manualShadingMode)
                shaded = weapon_physics::line(engine(), litPos, sun->position(),
                                              static_cast<uint32_t>(bulletMask));
        }
        lastUpdate = game_seconds();
    }
    if (shaded) {
        // Red alone decides whether the tint still has to darken. Once it is down to the shade's
        // red, nothing more is written.
        if (smoothedColor.r > shadeColor.r) {
            smoothedColor = eng::lerp(smoothedColor, shadeColor, rate);
            apply(smoothedColor);
        }
    } else {
        smoothedColor = eng::lerp(smoothedColor, eng::Color::white(), rate);
        apply(smoothedColor);
    }
}

void WeaponBehavior::shot_origin_step() {
    if (eng::Node* o = shotOrigin.get()) {
        origin = o->position();
    } else if (eng::Node* m = muzzleFlash.get()) {
        // The flash is straightened before its forward is read, since a leftover local rotation
        // would move the computed origin sideways.
        m->set_local_euler_angles({0, 0, 0});
        // The origin lies shotOriginDist behind the flash. With neither node present, the previous
        // origin stays.
        origin = m->position() - m->forward() * shotOriginDist;
    }
}

void WeaponBehavior::ammo_hud() {
    // The HUD texts are optional: looked up again while the second one is missing.
    if (!ammoGuiObj)
        if (const PlayerWeapons* pw = PlayerWeaponsComponent.get())
            ammoGuiObj = pw->ammoGuiObjInstance;
    if ((!AmmoText1 || AmmoText2.size() < 2) && ammoGuiObj) {
        AmmoText1 = ammoGuiObj->get_component<AmmoText>();
        AmmoText2.clear();
        for (AmmoText* t : ammoGuiObj->get_components_in_children<AmmoText>(true))
            AmmoText2.emplace_back(t);
    }
    // A melee weapon has a non-zero swing delay, so it and bare hands get the fixed offsets below
    // instead of the authored ones.
    const bool firearm = meleeSwingDelay == 0 && !unarmed;
    auto fill = [&](AmmoText* t) {
        if (!t) return;
        t->ammoGui = bulletsLeft;
        t->ammoGui2 = ammo;
        if (firearm) {
            t->horizontalOffsetAmt = t->horizontalOffset;
            t->verticalOffsetAmt = t->verticalOffset;
            t->showMags = doReload;
        } else {
            t->horizontalOffsetAmt = 5;
            t->verticalOffsetAmt = 5;
        }
    };
    fill(AmmoText1.get());
    if (AmmoText2.size() > 1) fill(AmmoText2[1].get());
}

void WeaponBehavior::audio_pitch() {
    eng::AudioService* a = engine().service<eng::AudioService>();
    if (!a) return;
    const float scale = game_time().time_scale;
    if (a->valid(otherfx)) a->set_pitch(otherfx, scale);
    // Shots follow the time scale on top of their own pitch: firePitch 1.2 at half speed gives
    // 0.6.
    const float shot = firePitch * scale;
    for (eng::SourceId s : {firefx, autoFireAsource1, autoFireAsource2})
        if (a->valid(s)) a->set_pitch(s, shot);
}

void WeaponBehavior::flash_fading() {
    const float dt = game_time().delta;
    const bool thirdPerson = third_person_view();
    if (muzzleFlash) {
        if (thirdPerson) {
            weapon_render::renderer_set_enabled(muzzleRendererComponent, false);
        } else if (weapon_render::renderer_enabled(muzzleRendererComponent)) {
            // Alpha falls linearly to 0, and the renderer is switched off on the following call,
            // when no alpha is left.
            if (muzzleFlashColor.a > 0) {
                muzzleFlashColor.a = std::max(muzzleFlashColor.a - muzzleFlashReduction * dt, 0.0f);
                weapon_render::renderer_set_color(muzzleRendererComponent, "_TintColor",
                                                  muzzleFlashColor);
            } else {
                weapon_render::renderer_set_enabled(muzzleRendererComponent, false);
            }
        }
    }
    if (muzzleLightObj && !thirdPerson && weapon_render::light_enabled(muzzleLightComponent)) {
        float intensity = weapon_render::light_intensity(muzzleLightComponent);
        // The light holds full strength until muzzleLightDelay has passed since the shot, and only
        // then starts to dim.
        if (intensity > 0 && game_seconds() - shootStartTime > muzzleLightDelay) {
            intensity -= muzzleLightReduction * dt;
            weapon_render::light_set_intensity(muzzleLightComponent, std::max(intensity, 0.0f));
        }
        // The test uses the value before clamping, so a drop from 0.05 to -0.03 stores 0 and
        // switches the light off in the same call.
        if (intensity <= 0) weapon_render::light_set_enabled(muzzleLightComponent, false);
    }
}

void WeaponBehavior::gun_angles_step() {
    const float sd = game_time().smooth_delta;
    // With no time step the angles and their velocities stay as they are. The negated test also
    // rejects a NaN step.
    if (!(sd > 0) || unarmed) return;
    const WeaponPivot* pivot = WeaponPivotComponent.get();
    const eng::Vec3 target{gunAnglesTarget.x,
                           gunAnglesTarget.y + (pivot ? pivot->animOffsetTarg.y : 0),
                           gunAnglesTarget.z};
    // Each axis keeps its own velocity between calls, which makes the motion continuous when the
    // target changes.
    for (int i = 0; i < 3; ++i)
        gunAngles[i] = smooth_damp_angle(gunAngles[i], target[i], gunAngleVel[i], 0.14f, sd);
    node()->set_local_euler_angles(gunAngles);
}

void WeaponBehavior::flashlight_step() {
    if (!useLight) return;
    eng::Node* base = lightBaseObj.get();
    // The half turn is multiplied on the right, so it is made about the base's own up axis, not
    // the world's.
    if (eng::Node* spotNode = weapon_render::light_node_of(spot); base && spotNode)
        spotNode->set_rotation(flipLightFacing ? base->rotation() * eng::angle_axis(180, eng::kUp)
                                               : base->rotation());
    const InputControl* in = InputComponent.get();
    // With useZoomSwitch set, the zoom press works the flashlight as well.
    if (!in || !(in->flashlightPress || (useZoomSwitch && in->zoomPress))) return;
    play_other(noammoSnd);
    // lightOn outlives a weapon change: InitializeWeapon applies it again to the cone and both
    // lights.
    lightOn = !lightOn;
    weapon_render::renderer_set_enabled(lightConeMesh, lightOn);
    weapon_render::light_set_enabled(spot, lightOn);
    weapon_render::light_set_enabled(point, lightOn);
}
