/*
 * Turns the player's contact with tagged trigger volumes into damage, timed hacks and their
 * results. Entering a hack volume sets that kind's flag, on_update fills the shared slider while
 * the flag is set, and a full slider clears the flag and gives the result. The slider then stays
 * full until on_trigger_stay clears a mine or on_trigger_exit retires the volume; both read the
 * full value before setting it back to 0. Missing panels and doors are skipped, but without a
 * slider no hack can finish.
 */
#include "game/mission/TriggerHandler.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/physics/colliders.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "game/mission/SceneUIManager.h"
#include "game/player/FPSPlayer.h"
#include "game/state/constants.h"

#include <array>

namespace {

void show(const eng::Handle<eng::Node>& n, bool on) {
    if (eng::Node* node = n.get()) node->set_active(on);
}

// Enables the door's animation controller, which opens it.
void open(const eng::Handle<eng::Node>& door) {
    eng::Node* n = door.get();
    if (!n) return;
    if (auto* a = n->get_component<eng::Animator>()) a->set_enabled(true);
}

} // namespace

void TriggerHandler::on_start() {
    if (auto* p = node()->get_component<FPSPlayer>())
        weaponBehaviourEffect = p->WeaponEffectsComponent;
}

float TriggerHandler::bar() const {
    const eng::Slider* s = slider.get();
    return s ? s->value() : 0.0f;
}

void TriggerHandler::set_bar(float v) {
    if (eng::Slider* s = slider.get()) s->set_value(v);
}

void TriggerHandler::on_update() {
    // One row ties a kind's flag to what a full bar does. Pointers are stored so that the loop
    // clears the real member and uses the door handle as the scene set it.
    struct Kind {
        bool* flag;
        const eng::Handle<eng::Node>* door; // null: the computer or the mine
        bool wins;
    };
    const std::array<Kind, 6> kinds{{{&performFenceHack, &fence, false},
                                     {&performEnterDoorHack, &enterDoor, false},
                                     {&performExitDoorHack, &exitDoor, false},
                                     {&performSubDoorHack, &subDoor, false},
                                     {&performComputerHack, nullptr, true},
                                     {&performMineHack, nullptr, false}}};
    for (const Kind& k : kinds) {
        if (!*k.flag) continue;
        // Adds 0.2 per second of frame time: on a slider that runs from 0 to 1, a 0.05 s frame
        // adds 0.01 and a whole hack takes 5 s.
        set_bar(bar() + time().delta * kFillPerSecond);
        const eng::Slider* s = slider.get();
        // The match is exact, so finishing a hack relies on the slider holding its value at
        // max_value and not running past it.
        if (!s || s->value() != s->max_value()) continue;
        *k.flag = false;
        show(hackProgressPanel, false);
        if (k.door) open(*k.door);
        if (!k.wins) continue;
        // Set before GameComplete, so the flag is already true while the mission is being ended.
        Constants::computerHack = true;
        if (SceneUIManager* screen = SceneUIManager::instance.get()) screen->GameComplete();
    }
}

void TriggerHandler::on_trigger_enter(eng::Collider& other) {
    const std::string& tag = other.tag();
    if (tag == "Attack") {
        if (auto* p = node()->get_component<FPSPlayer>()) p->ApplyDamage(kAttackDamage, nullptr, false);
        return;
    }
    // Walking into a hack volume starts that hack and shows its bar; leaving abandons it.
    const std::array<std::pair<const char*, bool*>, 6> hacks{{{"FenceTrigger", &performFenceHack},
                                                              {"EnterDoorTrigger", &performEnterDoorHack},
                                                              {"ExitDoorTrigger", &performExitDoorHack},
                                                              {"SubDoorTrigger", &performSubDoorHack},
                                                              {"ComputerHackTrigger", &performComputerHack},
                                                              {"DeactivateMine", &performMineHack}}};
    for (const auto& [name, flag] : hacks) {
        if (tag != name) continue;
        *flag = true;
        show(hackProgressPanel, true);
    }
}

void TriggerHandler::on_trigger_stay(eng::Collider& other) {
    // Only the mine is finished here, since clearing it needs the volume itself, which on_update
    // does not know.
    if (other.tag() != "DeactivateMine") return;
    const eng::Slider* s = slider.get();
    if (!s || s->value() != s->max_value()) return;
    eng::Node* volume = other.node();
    // Hides at most the first two children; the second test covers a volume that has fewer.
    for (size_t i = 0; i < 2 && i < volume->child_count(); ++i)
        volume->child(i)->set_active(false);
    // With the box off and the bar at 0, a finished mine is neither started again nor cleared a
    // second time.
    if (auto* box = volume->get_component<eng::BoxCollider>()) box->set_enabled(false);
    set_bar(0);
}

void TriggerHandler::on_trigger_exit(eng::Collider& other) {
    eng::Node* volume = other.node();
    const std::string& tag = other.tag();
    // Read before the bar is emptied below. Full means the hack was finished, and only then is the
    // volume switched off so that it cannot be started again. Leaving at 0.6 of 1 keeps the
    // volume, and the next visit starts from 0.
    const bool full = slider && slider->value() == slider->max_value();
    struct HackVolume {
        const char* tag;
        bool* flag;
    };
    const std::array<HackVolume, 5> hacks{{{"FenceTrigger", &performFenceHack},
                                           {"EnterDoorTrigger", &performEnterDoorHack},
                                           {"ExitDoorTrigger", &performExitDoorHack},
                                           {"SubDoorTrigger", &performSubDoorHack},
                                           {"ComputerHackTrigger", &performComputerHack}}};
    for (const HackVolume& h : hacks) {
        if (tag != h.tag) continue;
        if (full) volume->set_active(false);
        *h.flag = false;
    }
    if (tag == "DeactivateMine") performMineHack = false;
    if (tag == "Escape") show(inGameHintPanel, false);
    show(hackProgressPanel, false);
    set_bar(0);
}

// A handle and not the raw pointer is carried across the wait, since the node may be destroyed
// during those 2 seconds; the handle is then null and nothing happens.
eng::Sequence TriggerHandler::DeactivatePrisoner(eng::Node* obj) {
    eng::Handle<eng::Node> target = obj;
    co_await eng::wait(2.0);
    if (eng::Node* n = target.get()) n->set_active(false);
}

void TriggerHandler::register_type(eng::TypeRegistry& reg) {
    reg.add<TriggerHandler>("TriggerHandler")
        .field("slider", &TriggerHandler::slider)
        .field("hackProgressPanel", &TriggerHandler::hackProgressPanel)
        .field("inGameHintPanel", &TriggerHandler::inGameHintPanel)
        .field("inGameText", &TriggerHandler::inGameText)
        .field("fence", &TriggerHandler::fence)
        .field("enterDoor", &TriggerHandler::enterDoor)
        .field("exitDoor", &TriggerHandler::exitDoor)
        .field("subDoor", &TriggerHandler::subDoor)
        .field("performFenceHack", &TriggerHandler::performFenceHack)
        .field("performEnterDoorHack", &TriggerHandler::performEnterDoorHack)
        .field("performExitDoorHack", &TriggerHandler::performExitDoorHack)
        .field("performSubDoorHack", &TriggerHandler::performSubDoorHack)
        .field("performComputerHack", &TriggerHandler::performComputerHack)
        .field("performMineHack", &TriggerHandler::performMineHack)
        .field("computerHack", &TriggerHandler::computerHack);
}
