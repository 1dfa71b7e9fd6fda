/*
 * Switches the weapon in hand and keeps the sights, player and camera pointed at it. on_start
 * resolves those components and makes the first selections, then on_update turns input into
 * start_select calls. SelectWeapon does the work as a sequence: it checks the request, lowers the
 * old weapon, waits, then activates the target and puts the others away. It stamps switchTime,
 * from which on_update derives the switching flag that holds back further input.
 */
#include "game/weapon/PlayerWeapons.h"

#include "engine/anim/animation.h"
#include "engine/core/engine.h"
#include "game/player/CameraControl.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/InputControl.h"
#include "game/player/Ironsights.h"
#include "game/player/ScreenHooks.h"
#include "game/player/rig_sound.h"
#include "game/state/constants.h"
#include "game/weapon/WeaponBehavior.h"

#include <string>

namespace {
constexpr double kSwitchWindow = 0.87;       // seconds a switch counts as under way
constexpr double kSprintSwitchWindow = 0.44; // seconds
constexpr double kSilentStart = 1.0;         // a switch in the scene's first second is silent
constexpr double kInstantStart = 2.0;        // ... and within two it runs to its end at once

const char* sprint_clip(const WeaponBehavior& w) {
    return w.PistolSprintAnim ? "PistolSprinting" : "RifleSprinting";
}
} // namespace

WeaponBehavior* PlayerWeapons::weapon_at(int index) const {
    if (index < 0 || index >= weapon_count()) return nullptr;
    eng::Node* n = weaponOrder[static_cast<size_t>(index)].get();
    return n ? n->get_component<WeaponBehavior>() : nullptr;
}

// Moves only the clip's position and does not start it. A weapon without an animation or without
// the clip is left as it is.
void PlayerWeapons::sprint_clip_to_end(WeaponBehavior& w) {
    if (eng::Animation* anim = w.AnimationComponent.get())
        if (eng::AnimationState* s = anim->find_state(sprint_clip(w))) s->set_normalized_time(1);
}

void PlayerWeapons::stopGunChange() {
    if (InputControl* in = InputComponent.get()) in->GunChange(0);
}

// The caller gets no result: a refused switch shows only in currentWeapon staying the same.
void PlayerWeapons::start_select(int index, bool isOffhandThrow, bool endOffhandThrow) {
    start_sequence("SelectWeapon", SelectWeapon(index, isOffhandThrow, endOffhandThrow));
}

// The refusals come before the first change, so a refused request leaves the weapons, the sights
// and the running reload untouched.
eng::Sequence PlayerWeapons::SelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow) {
    WeaponBehavior* target = weapon_at(index);
    if (!target) {
        eng::log_warn("PlayerWeapons: no weapon at index ", index, " of ", weapon_count(), " on ",
                      node()->path(), "; switch refused");
        co_return;
    }
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    if (!target->haveWeapon && index != 0) co_return;
    if (!target->cycleSelect && !isOffhandThrow) co_return;
    if (walker && walker->hideWeapon) co_return;
    if (pullGrenadeState) co_return;
    // Taking any other weapon gives up weapon 0, so next and previous skip it from then on. It can
    // still be selected by index, because the ownership check above exempts 0.
    if (index != 0)
        if (WeaponBehavior* w0 = weapon_at(0)) w0->haveWeapon = false;

    FPSPlayer* player = FPSPlayerComponent.get();
    Ironsights* sights = IronsightsComponent.get();
    CameraControl* cam = CameraControlComponent.get();
    if (player) player->zoomed = false; // a switch always leaves the scope

    WeaponBehavior* current = weapon_at(currentWeapon);
    if (current) {
        current->lightOn = false;
        if (eng::Node* light = current->lightBaseObj.get()) light->set_active(false);
        // A weapon that loads fewer rounds per step than its clip holds, such as 1 of 5, can be
        // caught halfway through a reload. It is then sent back to its neutral pose and its count
        // of loaded rounds starts over. With 5 of 5 this is skipped.
        const bool shellByShell = current->bulletsToReload != current->bulletsPerClip;
        if (shellByShell && sights && sights->reloading) {
            if (eng::Animation* a = current->WeaponAnimationComponent.get();
                a && a->has_clip("Neutral")) {
                a->state("Neutral").set_speed(1.5f);
                a->play("Neutral");
            }
            current->bulletsReloaded = 0;
        }
        current->stop_sequence("Reload");
    }
    // Cleared only now, because the test for an interrupted reload above still needs the old
    // value.
    if (sights) sights->reloading = false;
    switchTime = time().time;

    const double sinceLoad = time().time_since_scene_load();
    if (sinceLoad > kSilentStart) {
        // A grenade throw or display drops the change sound but keeps the camera motion.
        if (!offhandThrowActive && !displayingGrenade)
            rig_sound::play(engine(), aSource, changesnd, 1);
        if (eng::Node* camNode = mainCamTransform.get())
            if (eng::Animation* a = camNode->get_component<eng::Animation>();
                a && a->has_clip("CameraSwitch")) {
                a->state("CameraSwitch").set_speed(1);
                // Rewound so that a second switch during the clip starts the motion again.
                a->rewind("CameraSwitch");
                a->cross_fade("CameraSwitch", 0.1f);
            }
    }

    // The sprint clip doubles as the lowering move. While running or moving prone the weapon is
    // taken as already down, so the clip jumps to its end; otherwise it plays from the start at
    // 1.5 times speed.
    const bool lowered = walker && (walker->canRun || walker->proneMove);
    if (current)
        if (eng::Animation* a = current->AnimationComponent.get();
            a && a->has_clip(sprint_clip(*current))) {
            eng::AnimationState& s = a->state(sprint_clip(*current));
            if (lowered) {
                s.set_normalized_time(1);
            } else {
                s.set_time(0);
                s.set_speed(1.5f);
                a->cross_fade(sprint_clip(*current), 0.00025f);
            }
        }

    // The 0.2 s wait lets the lowering be seen before the old weapon is deactivated. sinceLoad was
    // read before the wait and is tested again below, so the same switch that sets switchMove here
    // also sets it back to 0.
    if (sinceLoad >= kInstantStart) {
        if (sights)
            sights->switchMove = (target->verticalWeapon && !isOffhandThrow) ? -1.2f : -0.4f;
        co_await eng::wait(0.2);
    }

    const double now = time().time;
    eng::Node* holder = node();
    // The loop visits the whole list rather than just the old and new weapon, so whatever was
    // active before, the target ends up as the only active one. Entries without a weapon component
    // are passed over.
    for (int i = 0; i < weapon_count(); ++i) {
        eng::Node* obj = weaponOrder[static_cast<size_t>(i)].get();
        WeaponBehavior* w = obj ? obj->get_component<WeaponBehavior>() : nullptr;
        if (!obj || !w) continue;
        if (i == index) {
            // The shared references change before the weapon is activated and initialized, so code
            // run by those steps already finds the new weapon. currentWeapon still holds the old
            // index until InitializeWeapon returns.
            if (sights) {
                sights->gun = obj;
                sights->gunObj = obj;
                sights->WeaponBehaviorComponent = w;
            }
            if (player) player->WeaponBehaviorComponent = w;
            if (cam) {
                cam->gun = obj;
                cam->CurrentWeaponBehaviorComponent = w;
            }
            CurrentWeaponBehaviorComponent = w;
            obj->set_active(true);
            if (endOffhandThrow) {
                w->isOffhandThrow = true;
                // Backdating the start shortens the switch window: of its 0.87 s, 0.37 s remain
                // after a throw.
                switchTime = now - 0.5;
            }
            w->InitializeWeapon();
            currentWeapon = index;
            // A local height of 0 becomes -0.3, and -0.1 becomes -0.5.
            eng::Vec3 p = obj->local_position();
            p.y = 2 * p.y - 0.3f; // comes up from below
            obj->set_local_position(p);
            if (sinceLoad >= kInstantStart && sights) sights->switchMove = 0;
            if (eng::Animation* a = w->AnimationComponent.get();
                a && a->has_clip(sprint_clip(*w))) {
                eng::AnimationState& s = a->state(sprint_clip(*w));
                // From the clip's end, a speed of -1.5 plays it backwards and raises the weapon.
                // When the player is running or moving prone, the positive speed keeps it at the
                // end, in the lowered pose.
                s.set_normalized_time(1);
                s.set_speed(lowered ? 1.5f : -1.5f);
                a->play(sprint_clip(*w));
            }
        } else {
            // Going back to the holder's position drops the offset given on selection, so the next
            // selection does not double it again. The clip's end and sprintState leave the weapon
            // lowered, ready to be raised.
            obj->set_position(holder->position());
            sprint_clip_to_end(*w);
            w->sprintState = true;
            obj->set_active(false);
        }
    }
}

void PlayerWeapons::on_create() {
    myTransform = node();
    // The rig's root learns its switcher here, before any weapon below this holder is created
    // (the weapons read it from FPSPlayer when they are).
    if (FPSPlayer* player = node()->get_component_in_parent<FPSPlayer>())
        player->PlayerWeaponsComponent = this;
    aSource = rig_sound::make_source(engine());
    for (int i = 0; i < 3; ++i)
        aSources.push_back(rig_sound::make_source(engine()));
}

void PlayerWeapons::on_destroy() {
    rig_sound::release(engine(), aSource);
    for (eng::SourceId& s : aSources)
        rig_sound::release(engine(), s);
}

// Walks from the given index in steps of +1 or -1 to the next weapon that is owned and may be
// cycled. The double remainder wraps negative values: with 5 weapons, from 0 with step -1, -1 % 5
// is -1, and adding 5 gives index 4. If no other weapon fits, it returns the starting index, which
// on_update takes as no change.
int PlayerWeapons::next_owned(int from, int step) const {
    const int n = weapon_count();
    for (int k = 1; k < n; ++k) {
        const int i = ((from + step * k) % n + n) % n;
        if (const WeaponBehavior* w = weapon_at(i); w && w->haveWeapon && w->cycleSelect) return i;
    }
    return from;
}

// Creation steps run at start: every component of the rig, the weapons included, exists and
// has been created by then, and this still comes before any weapon's first frame.
void PlayerWeapons::on_start() {
    eng::Node* self = node();
    CameraControl* cam = self->get_component_in_parent<CameraControl>();
    if (!cam && FPSPlayer::instance) cam = FPSPlayer::instance->CameraControlComponent.get();
    CameraControlComponent = cam;
    if (cam) mainCamTransform = cam->node();
    // The four lookups below use one node: the camera's player object if it is set, else the root
    // of this tree.
    eng::Node* root = cam && cam->playerObj ? cam->playerObj.get() : self->root();
    InputComponent = root->get_component<InputControl>();
    FPSWalkerComponent = root->get_component<FPSRigidBodyWalker>();
    FPSPlayerComponent = root->get_component<FPSPlayer>();
    IronsightsComponent = root->get_component<Ironsights>();
    CurrentWeaponBehaviorComponent = weapon_at(firstWeapon);
    weaponBehaviors.clear();
    for (WeaponBehavior* w : self->get_components_in_children<WeaponBehavior>(true))
        weaponBehaviors.push_back(w);

    if (FPSPlayer* p = FPSPlayerComponent.get(); p && p->ammoGuiObj)
        ammoGuiObjInstance = engine().instantiate(p->ammoGuiObj, eng::Vec3(0), self->rotation());

    // Numbering must come before the grenade lookup below, which copies weaponNumber into
    // grenadeWeapon.
    for (int i = 0; i < weapon_count(); ++i)
        if (WeaponBehavior* w = weapon_at(i)) w->weaponNumber = i;
    currentGrenade = 0;
    if (!grenadeOrder.empty() && grenadeOrder[0])
        if (auto* g = grenadeOrder[0]->get_component<WeaponBehavior>()) {
            GrenadeWeaponBehaviorComponent = g;
            grenadeWeapon = g->weaponNumber;
        }

    const WeaponBehavior* first = weapon_at(firstWeapon);
    // SelectWeapon refuses a weapon that is not owned unless its index is 0, so 0 is the fallback.
    start_select(first && first->haveWeapon ? firstWeapon : 0);
    if (WeaponBehavior* backup = weapon_at(backupWeapon)) {
        backup->droppable = false;
        backup->addsToTotalWeaps = false;
    }
    // Counted after the backup weapon has lost addsToTotalWeaps, so that one is left out of the
    // total.
    totalWeapons = 0;
    for (int i = 0; i < weapon_count(); ++i)
        if (const WeaponBehavior* w = weapon_at(i); w && w->haveWeapon && w->addsToTotalWeaps)
            ++totalWeapons;

    if (!sunLightObj) sunLightObj = engine().find("Sun");

    eng::log_info("SELECTED GUN INDEX: ", Constants::gunSelected);

    const bool mountain = Constants::modeSelected == mode::Mountain;
    // With a saved choice of 3, Mountain puts weapon 1 in hand wearing skin 3, while other modes
    // take weapon 3 itself.
    const int chosen = mountain ? 1 : Constants::gunSelected;
    if (weapon_at(chosen)) {
        firstWeapon = chosen;
        if (mountain) screen::apply_sniper_material(Constants::gunSelected);
        start_select(firstWeapon, false, false);
    } else {
        eng::log_warn("PlayerWeapons: saved weapon choice ", chosen, " is outside the ",
                      weapon_count(), " weapons of ", self->path(),
                      "; the first weapon stays in hand");
    }

    if (WeaponBehavior* w = weapon_at(Constants::gunSelected)) w->haveWeapon = true;
    if (mountain)
        for (int i = 0; i < 3; ++i)
            if (WeaponBehavior* w = weapon_at(i)) w->haveWeapon = true;
    // on_update writes this flag only in level 0, so a value left from an earlier scene would
    // otherwise stay on in other levels.
    Constants::transparent = false;
}

void PlayerWeapons::on_update() {
    const eng::Time& t = time();
    const double now = t.time;
    FPSPlayer* player = FPSPlayerComponent.get();
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    InputControl* in = InputComponent.get();

    if (Constants::levelSelected == 0 && player) Constants::transparent = player->zoomed;

    if (grenadeThrownState) {
        start_select(prevWepToGrenIndex, false, true);
        pullGrenadeState = grenadeThrownState = offhandThrowActive = false;
    }

    const WeaponBehavior* current = weapon_at(currentWeapon);
    const bool airborneSprint = walker && !walker->grounded && walker->sprintActive;
    const bool shootingAlive = current && current->shooting && player && player->hitPoints >= 1;
    const bool carrying = walker && walker->holdingObject;
    // switching still holds the last frame's value here, as it is worked out again further down. A
    // time scale of 0 blocks changes during a pause, and the shooting flag of a dead player does
    // not count.
    if (in && t.time_since_scene_load() > kInstantStart && t.time_scale > 0 && !airborneSprint &&
        !switching && !shootingAlive && !carrying) {
        // -1 means no request. Next wins over previous, and both win over number keys. next_owned
        // skips weapons that cannot be taken, while a number key passes on any index in range and
        // leaves the refusal to SelectWeapon.
        int wanted = -1;
        if (in->mouseWheel > 0 || in->selectNextPress)
            wanted = next_owned(currentWeapon, 1);
        else if (in->mouseWheel < 0 || in->selectPrevPress)
            wanted = next_owned(currentWeapon, -1);
        else if (int key = in->number_key_pressed(); key >= 0) {
            if (key < weapon_count())
                wanted = key;
            else
                eng::log_info("PlayerWeapons: no weapon ", key, " to select");
        }
        if (wanted >= 0 && wanted != currentWeapon) start_select(wanted);
    }

    // A switch begun at 10 s counts until 10.87 s. The starting value of -10 keeps the flag false
    // when the game time is still 0.
    switching = now < switchTime + kSwitchWindow;
    if (displayingGrenade && now > grenDisplayTime + 2) displayingGrenade = false;
    sprintSwitching = now < sprintSwitchTime + kSprintSwitchWindow;

    // audioPaused records that the pause was made here, so when time runs again only a source that
    // was playing is resumed.
    if (eng::AudioService* audio = engine().service<eng::AudioService>();
        audio && aSources.size() > 1) {
        const eng::SourceId s = aSources[1];
        if (t.time_scale == 0) {
            if (audio->is_playing(s)) {
                audio->pause(s);
                audioPaused = true;
            }
        } else if (audioPaused) {
            audio->unpause(s);
            audioPaused = false;
        }
    }
}

void PlayerWeapons::register_type(eng::TypeRegistry& reg) {
    reg.add<PlayerWeapons>("PlayerWeapons")
        .field("weaponOrder", &PlayerWeapons::weaponOrder)
        .field("grenadeOrder", &PlayerWeapons::grenadeOrder)
        .field("firstWeapon", &PlayerWeapons::firstWeapon)
        .field("backupWeapon", &PlayerWeapons::backupWeapon)
        .field("shadeColor", &PlayerWeapons::shadeColor)
        .field("sunLightObj", &PlayerWeapons::sunLightObj)
        .field("waterMuzzleFlashColor", &PlayerWeapons::waterMuzzleFlashColor)
        .field("changesnd", &PlayerWeapons::changesnd)
        .field("maxWeapons", &PlayerWeapons::maxWeapons)
        .op("stopGunChange", &PlayerWeapons::stopGunChange);
}
