#include "game/mission/TriggerHandler.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/physics/colliders.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "game/mission/SceneUIManager.h"
#include "game/player/FPSPlayer.h"
#include "game/state/constants.h"

#include <algorithm>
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

// The volumes whose entry starts a hack, by tag.
struct HackVolume {
    const char* tag;
    bool TriggerHandler::*flag;
};
constexpr std::array<HackVolume, 6> kHackVolumes{{
    {"FenceTrigger", &TriggerHandler::performFenceHack},
    {"EnterDoorTrigger", &TriggerHandler::performEnterDoorHack},
    {"ExitDoorTrigger", &TriggerHandler::performExitDoorHack},
    {"SubDoorTrigger", &TriggerHandler::performSubDoorHack},
    {"ComputerHackTrigger", &TriggerHandler::performComputerHack},
    {"DeactivateMine", &TriggerHandler::performMineHack},
}};

} // namespace

bool TriggerHandler::known_volume_tag(const std::string& tag) {
    static constexpr std::array<const char*, 11> kOthers{
        "Untagged", "Escape", "Attack",      "Player", "Usable",    "Water",
        "Head",     "Flesh",  "AnimalFlesh", "Car",    "Helicopter"};
    for (const HackVolume& h : kHackVolumes)
        if (tag == h.tag) return true;
    return std::find(kOthers.begin(), kOthers.end(), tag) != kOthers.end();
}

void TriggerHandler::on_start() {
    if (auto* p = node()->get_component<FPSPlayer>())
        weaponBehaviourEffect = p->WeaponEffectsComponent;
    CheckVolumes();
}

void TriggerHandler::CheckVolumes() {
    const std::string file = "scenes/" + engine().scene().name() + ".json";
    engine().for_each_node(true, [&](const eng::Node& n) {
        for (const eng::Collider* c : n.get_components<eng::Collider>())
            if (c->is_trigger && !known_volume_tag(n.tag())) {
                eng::log_error(file, ": trigger volume '", n.path(), "' has the tag '", n.tag(),
                               "', which no level script knows; it does nothing");
                break;
            }
        return true;
    });
}

float TriggerHandler::bar() const {
    const eng::Slider* s = slider.get();
    return s ? s->value() : 0.0f;
}

void TriggerHandler::set_bar(float v) {
    if (eng::Slider* s = slider.get()) s->set_value(v);
}

void TriggerHandler::on_update() {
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
        set_bar(bar() + time().delta * kFillPerSecond);
        const eng::Slider* s = slider.get();
        if (!s || s->value() != s->max_value()) continue;
        *k.flag = false;
        show(hackProgressPanel, false);
        if (k.door) open(*k.door);
        if (!k.wins) continue;
        computerHack = true;
        Constants::computerHack = true;
        if (SceneUIManager* screen = SceneUIManager::instance.get()) screen->GameComplete();
    }
}

void TriggerHandler::on_trigger_enter(eng::Collider& other) {
    const std::string& tag = other.tag();
    if (tag == "Attack") {
        if (auto* p = node()->get_component<FPSPlayer>())
            p->ApplyDamage(kAttackDamage, nullptr, false);
        return;
    }
    if (tag == "Escape") {
        show(inGameHintPanel, true);
        return;
    }
    for (const HackVolume& h : kHackVolumes) {
        if (tag != h.tag) continue;
        this->*h.flag = true;
        show(hackProgressPanel, true);
    }
}

void TriggerHandler::on_trigger_stay(eng::Collider& other) {
    if (other.tag() != "DeactivateMine") return;
    const eng::Slider* s = slider.get();
    if (!s || s->value() != s->max_value()) return;
    eng::Node* volume = other.node();
    for (size_t i = 0; i < 2 && i < volume->child_count(); ++i)
        volume->child(i)->set_active(false);
    if (auto* box = volume->get_component<eng::BoxCollider>()) box->set_enabled(false);
    set_bar(0);
}

void TriggerHandler::on_trigger_exit(eng::Collider& other) {
    eng::Node* volume = other.node();
    const std::string& tag = other.tag();
    const bool full = slider && slider->value() == slider->max_value();
    for (const HackVolume& h : kHackVolumes) {
        if (tag != h.tag) continue;
        // A finished hack's volume goes (the mine's stays: defusing took its parts away).
        if (full && h.flag != &TriggerHandler::performMineHack) volume->set_active(false);
        this->*h.flag = false;
    }
    if (tag == "Escape") show(inGameHintPanel, false);
    show(hackProgressPanel, false);
    set_bar(0);
}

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
