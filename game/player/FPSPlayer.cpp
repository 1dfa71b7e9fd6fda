/*
 * Turns hits, healing and the zoom button into health, scope state, sounds, camera kicks and HUD
 * changes. A hit runs straight through ApplyDamage: guard, health, fade, pain sound, kick, guard
 * release and finally the "Die" message, so the later steps work with damage a guard has already
 * reduced. The frame step runs apart from that, driving the scope and the hit marker from stored
 * times and edge flags. The two paths meet in `zoomed` and `blockState`, which a hit can change
 * and the zoom toggle reads on its next run.
 */
#include "game/player/FPSPlayer.h"

#include "engine/core/engine.h"
#include "engine/ui/graphic.h"
#include "game/player/CameraControl.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/InputControl.h"
#include "game/player/Ironsights.h"
#include "game/player/ScreenFade.h"
#include "game/player/ScreenHooks.h"
#include "game/player/SmoothMouseLook.h"
#include "game/player/WeaponEffects.h"
#include "game/player/WeaponPivot.h"
#include "game/player/rig_sound.h"

#include <algorithm>
#include <cmath>
#include <string>

eng::Handle<FPSPlayer> FPSPlayer::instance;

namespace {
// One camera-kick angle: a whole number of degrees up to 100 either way; a nonzero magnitude
// below 50 is raised to 50, keeping its sign.
float kick_angle(eng::Random& r) {
    float a = static_cast<float>(r.range_int(-100, 101));
    // Zero passes through, so an axis can go unkicked; -20 becomes -50, while 70 stays 70.
    if (a != 0 && std::fabs(a) < 50) a = a < 0 ? -50.0f : 50.0f;
    return a;
}
} // namespace

void FPSPlayer::on_create() {
    instance = this;
    eng::Node* self = node();
    FPSWalkerComponent = get_component<FPSRigidBodyWalker>();
    IronsightsComponent = get_component<Ironsights>();
    InputComponent = get_component<InputControl>();
    if (CameraControl* cam = self->get_component_in_children<CameraControl>(true)) {
        CameraControlComponent = cam;
        mainCamTransform = cam->node();
        // A playerObj that is already set wins; only an empty one is pointed at this node.
        if (!cam->playerObj) cam->playerObj = self;
        weaponObj = cam->weaponObj;
    }
    // The pivot is looked for above the weapon holder first; the search below the player is the
    // fallback for a rig without a holder or without a pivot over it.
    if (eng::Node* holder = weaponObj.get()) {
        WeaponPivotComponent = holder->get_component_in_parent<WeaponPivot>();
    }
    if (!WeaponPivotComponent)
        WeaponPivotComponent = self->get_component_in_children<WeaponPivot>(true);
    MouseLookComponent = self->get_component_in_children<SmoothMouseLook>(true);
    WeaponEffectsComponent = self->get_component_in_children<WeaponEffects>(true);
    otherfx = rig_sound::make_source(engine());
    hitmarkfx = rig_sound::make_source(engine());
    if (eng::Node* marker = hitmarkerGuiTexture.get()) marker->set_active(false);
    update_health_texts();
}

void FPSPlayer::on_destroy() {
    // A newer player may have taken over `instance` already, and clearing it blindly would drop
    // that one.
    if (instance.get() == this) instance.reset();
    rig_sound::release(engine(), otherfx);
    rig_sound::release(engine(), hitmarkfx);
}

void FPSPlayer::play_on(eng::SourceId source, const std::string& clip) {
    rig_sound::play(engine(), source, clip);
}

void FPSPlayer::update_health_texts() {
    // A fatal hit leaves the health below zero; the HUD says 0 unless asked to show the rest.
    const float shown =
        eng::round_half_even(showHpUnderZero ? hitPoints : std::max(hitPoints, 0.0f));
    std::string s = std::to_string(static_cast<long long>(shown));
    eng::Color c = healthTextColor;
    // The colour follows the raw health, not the rounded text: 25.3 is shown as 25 but is still
    // yellow, and red starts at 25 exactly.
    if (hitPoints <= 25)
        c = {1, 0, 0, 1};
    else if (hitPoints <= 40)
        c = {1, 1, 0, 1};
    for (eng::Handle<eng::Text>* h : {&HealthText, &HealthText2, &healthGuiText})
        if (eng::Text* t = h->get()) {
            t->set_text(s);
            t->set_color(c);
        }
}

void FPSPlayer::ApplyDamage(float damage, eng::Node* attacker, bool isMeleeAttack) {
    if (!alive()) { // already dead: the first fatal hit said so, later ones only clamp
        if (!showHpUnderZero) hitPoints = 0;
        return;
    }
    eng::Engine& eng = engine();
    const float now = static_cast<float>(time().time);
    const HeldWeapon* w = WeaponBehaviorComponent.get();
    // Without a weapon the default Block has scope_blocks false, so the guard tests below need no
    // separate fallback values.
    const HeldWeapon::Block guard = w ? w->block() : HeldWeapon::Block{};
    bool blocked = false;

    // A guard needs a known attacker, so falls and level triggers can't be blocked. The scope must
    // be up, and the weapon's ready time must have passed.
    if (attacker && w && guard.scope_blocks && guard.defense > 0 && zoomed &&
        (!guard.only_melee || isMeleeAttack) && now > guard.ready_at) {
        const eng::Vec3 to = attacker->position() - node()->position();
        const float len = glm::length(to);
        const eng::Vec3 fwd = mainCamTransform ? mainCamTransform->forward() : node()->forward();
        // The cosine of the angle between the view and the attacker: 1 is dead ahead, 0 is to the
        // side. With a coverage of 0.5, attackers within 60 degrees of the view are blocked. An
        // attacker at the player's own position has no direction and counts as 0.
        const float blockAngle = len > 0 ? glm::dot(to / len, fwd) : 0;
        if (blockAngle > guard.coverage) {
            blocked = true;
            play_on(otherfx, *guard.sound);
            if (eng::Node* fx = blockParticles.get(); fx && mainCamTransform) {
                const float camDist =
                    CameraControlComponent ? CameraControlComponent->zoomDistance : 0;
                fx->set_position(mainCamTransform->position() +
                                 mainCamTransform->forward() * (blockParticlesPos + camDist));
                fx->send_message("play");
            }
            // A guard reduces the hit instead of voiding it: 40 damage against a defense of 0.75
            // leaves 10, which still comes off the health below.
            damage *= 1 - guard.defense;
            blockState = true;
        }
    }

    timeLastDamaged = time().time;
    // Invulnerability spares only the health; the fade, the pain sound and the kick still play.
    if (!invulnerable) hitPoints -= damage;
    update_health_texts();

    if (!blocked && painFadeObj) {
        painFadeColor = PainColor;
        painFadeColor.a = damage / 5.0f;
        if (eng::Node* fade = eng.instantiate(painFadeObj, eng::Vec3(0))) {
            if (auto* f = fade->get_component<ScreenFade>())
                f->FadeIn(painFadeColor, painTexture, 0.75f);
        }
    }

    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    const double t = time().time;
    const std::string* pain = nullptr;
    if (walker && walker->holdingBreath) {
        // Pain sounds are spaced by gotHitTimer. A hit before that time is silent and doesn't push
        // the timer back, so steady fire still gives a cry every 0.5 to 0.75 seconds or so.
        if (t > gotHitTimer && !painDrown.empty()) pain = &painDrown;
    } else if (!blocked && t > gotHitTimer && !painBig.empty() && !painLittle.empty()) {
        // Health is already reduced here, so a small hit that takes it from 45 to 38 gets the big
        // cry.
        pain = (damage > 30 || hitPoints < 40) ? &painBig : &painLittle;
    }
    if (pain) {
        play_on(otherfx, *pain);
        gotHitTimer = t + eng.random().range_float(0.5f, 0.75f);
    }

    const bool third = CameraControlComponent && CameraControlComponent->thirdPersonActive;
    if (!third) {
        if (eng::Node* cam = mainCamTransform.get()) {
            eng::Random& r = eng.random();
            const float up = kick_angle(r), side = kick_angle(r);
            // With the default painScreenKickAmt of 0.016 the divisor is 0.16, so 10 damage gives
            // 62.5 and the clamp below brings it to 0.15.
            float blend = damage / (painScreenKickAmt * 10.0f);
            if (zoomed && !(w && guard.scope_blocks)) blend /= 3;
            // A blocked hit gets a fixed blend in place of the computed one, whatever its damage.
            if (blocked) blend = 0.1f;
            blend = std::clamp(blend, 0.0f, 0.15f);
            const eng::Vec3 e = cam->local_euler_angles();
            const eng::Quat target = eng::quat_from_euler({e.x + up, e.y + side, e.z});
            cam->set_local_rotation(glm::slerp(cam->local_rotation(), target, blend));
            // Keeps the share of the target angles that was applied: 80 degrees at a blend of 0.15
            // is recorded as 12.
            pain_kick_ = {up * blend, side * blend};
        }
    }

    // This runs for any hit while the weapon can guard, blocked or not. When the hit cancels the
    // guard, a blockState set above stays on, and ZoomToggle refuses the scope until the button is
    // released. Otherwise blockState is cleared at once and the scope can stay up.
    if (w && guard.scope_blocks) {
        if (guard.hit_cancels)
            zoomed = false;
        else
            blockState = false;
    }

    // Checked last, so the fatal hit still gets its fade, sound and kick. Later hits return at the
    // top of the method and can't send the message again.
    if (!alive()) {
        node()->send_message("Die");
    }
}

void FPSPlayer::Die() {
    bulletTimeActive = false;
    FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    play_on(otherfx, walker && walker->drowning ? dieDrown : die);
    if (walker) {
        walker->inputX = 0;
        walker->inputY = 0;
        // The walker keeps this flag until sprint is released or forward input drops, so the run
        // doesn't pick up again by itself.
        walker->cancelSprint = true;
    }
    if (levelLoadFadeObj) engine().instantiate(levelLoadFadeObj, eng::Vec3(0));
    screen::game_over();
}

void FPSPlayer::UpdateHitTime() {
    // Only the time is stored; UpdateHitmarker shows the marker when it next runs.
    hitTime = time().time;
}

void FPSPlayer::HealPlayer(float amount) {
    if (!alive() || amount <= 0) return; // healing never revives
    // The inner max keeps health that is already over the maximum: at 120 of 100 a heal changes
    // nothing, while 90 plus 20 stops at 100.
    hitPoints = std::min(hitPoints + amount, std::max(maximumHitPoints, hitPoints));
    update_health_texts();
}

void FPSPlayer::UpdateHitmarker() {
    const double now = time().time;
    eng::Node* marker = hitmarkerGuiTexture.get();
    // Each new hit restarts the 0.3 seconds. Hits closer together than that keep one marker up and
    // play its sound once, because hitMarkerState stays set.
    if (now - hitTime < 0.3) {
        const HeldWeapon* w = WeaponBehaviorComponent.get();
        // A swing only delays the marker: if it ends inside the window, the marker still appears
        // for the time left.
        const bool swing = w && w->swinging();
        if (!hitMarkerState && !swing) {
            if (marker) marker->set_active(true);
            play_on(hitmarkfx, hitMarker);
            hitMarkerState = true;
        }
    } else if (hitMarkerState || (marker && marker->active_self())) {
        // Also reached when the marker node is active without the state flag, so a marker switched
        // on elsewhere is hidden too.
        hitMarkerState = false;
        if (marker) marker->set_active(false);
    }
}

void FPSPlayer::ZoomToggle() {
    const InputControl* in = InputComponent.get();
    const HeldWeapon* w = WeaponBehaviorComponent.get();
    const Ironsights* sights = IronsightsComponent.get();
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    const float now = static_cast<float>(time().time);
    const float ts = time().time_scale;
    const bool hold = in && in->zoomHold;
    const bool proneMove = walker && walker->proneMove;

    // A refusal while the button is down takes the same path as a release. Once the reason ends, a
    // button still held counts as a new press and toggles again.
    if (hold && w && w->can_zoom() && !blockState && !(sights && sights->reloading) && !proneMove &&
        !(walker && walker->hideWeapon)) {
        if (!zoomStartState) {
            zoomStart = now;
            zoomStartState = true;
            zoomEndState = false;
            // zoomEnd lies before this press, so the difference is negative and the press toggles
            // the scope at once; the length of the hold is judged on release.
            if (zoomEnd - zoomStart < zoomDelay * ts) {
                if (zoomed) {
                    screen::zoom_slider_active(false);
                    zoomed = false;
                } else {
                    screen::zoom_slider_active(true);
                    zoomed = true;
                }
            }
        }
    } else {
        // Only a real release ends the block lock; a refusal with the button still down keeps it.
        if (!hold) blockState = false;
        if (!zoomEndState) {
            zoomEnd = now;
            zoomEndState = true;
            zoomStartState = false;
            // With a delay of 0.4, a press at 10.0 released at 10.2 leaves the scope as the press
            // set it, while a release at 10.6 lowers it. The delay is scaled by time_scale, so at
            // half speed the limit is 0.2.
            if (now - zoomStart > zoomDelay * ts) {
                screen::zoom_slider_active(false);
                zoomed = false;
            }
        }
    }
    if (proneMove) {
        // Crawling forces the scope down and puts the edge flags in their released state, so a
        // button held throughout counts as a fresh press afterwards.
        zoomed = false;
        zoomStartState = false;
        zoomEndState = true;
        screen::zoom_slider_active(false);
    }
    zoomBtnState = hold;
}

void FPSPlayer::on_update() {
    ZoomToggle();
    UpdateHitmarker();
}

// The "ApplyDamage" op goes through op_apply_damage, which passes no attacker, so damage sent that
// way can't be blocked. The "Die" op has the same name as the message ApplyDamage sends; keep the
// two alike.
void FPSPlayer::register_type(eng::TypeRegistry& reg) {
    reg.add<FPSPlayer>("FPSPlayer")
        .field("hitPoints", &FPSPlayer::hitPoints)
        .field("maximumHitPoints", &FPSPlayer::maximumHitPoints)
        .field("showHpUnderZero", &FPSPlayer::showHpUnderZero)
        .field("invulnerable", &FPSPlayer::invulnerable)
        .field("zoomed", &FPSPlayer::zoomed)
        .field("zoomImage", &FPSPlayer::zoomImage)
        .field("zoomDelay", &FPSPlayer::zoomDelay)
        .field("showAmmo", &FPSPlayer::showAmmo)
        .field("canBackstab", &FPSPlayer::canBackstab)
        .field("restarting", &FPSPlayer::restarting)
        .field("ammoGuiObj", &FPSPlayer::ammoGuiObj)
        .field("hitmarkerGuiTexture", &FPSPlayer::hitmarkerGuiTexture)
        .field("HealthText", &FPSPlayer::HealthText)
        .field("HealthText2", &FPSPlayer::HealthText2)
        .field("healthGuiText", &FPSPlayer::healthGuiText)
        .field("healthTextColor", &FPSPlayer::healthTextColor)
        .field("painLittle", &FPSPlayer::painLittle)
        .field("painBig", &FPSPlayer::painBig)
        .field("painDrown", &FPSPlayer::painDrown)
        .field("die", &FPSPlayer::die)
        .field("dieDrown", &FPSPlayer::dieDrown)
        .field("hitMarker", &FPSPlayer::hitMarker)
        .field("enterBulletTimeFx", &FPSPlayer::enterBulletTimeFx)
        .field("exitBulletTimeFx", &FPSPlayer::exitBulletTimeFx)
        .field("painFadeObj", &FPSPlayer::painFadeObj)
        .field("levelLoadFadeObj", &FPSPlayer::levelLoadFadeObj)
        .field("PainColor", &FPSPlayer::PainColor)
        .field("painTexture", &FPSPlayer::painTexture)
        .field("painScreenKickAmt", &FPSPlayer::painScreenKickAmt)
        .field("blockParticles", &FPSPlayer::blockParticles)
        .field("blockParticlesPos", &FPSPlayer::blockParticlesPos)
        .op("Die", &FPSPlayer::Die)
        .op("UpdateHitTime", &FPSPlayer::UpdateHitTime)
        .op("UpdateHitmarker", &FPSPlayer::UpdateHitmarker)
        .op("ApplyDamage", &FPSPlayer::op_apply_damage);
}
