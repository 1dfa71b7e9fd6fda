// A headless engine with input, UI and audio services and a player rig built in code:
// root "FPS Player" (InputControl, walker, aiming, FPSPlayer), a look pivot with
// SmoothMouseLook, the main camera with CameraControl, and a weapon holder with
// PlayerWeapons over a few WeaponBehavior objects. The gameplay screen's hooks count what
// the rig reports.
#pragma once

#include "engine/anim/animation.h"
#include "engine/audio/audio_service.h"
#include "engine/core/engine.h"
#include "engine/input/input_service.h"
#include "engine/prefs/memory_prefs.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_service.h"
#include "engine/anim/animation_system.h"
#include "engine/audio/audio.h"
#include "engine/physics/physics_system.h"
#include "engine/render/components.h"
#include "engine/sdk/sdk_types.h"
#include "game/player/InputControl.h"
#include "game/player/ControlSettings.h"
#include "game/player/register.h"
#include "game/rig/register.h"
#include "game/state/register.h"
#include "game/weapon/register.h"
#include "game/player/ScreenHooks.h"
#include "game/player/SmoothMouseLook.h"
#include "game/rig/CameraControl.h"
#include "game/rig/FPSPlayer.h"
#include "game/rig/FPSRigidBodyWalker.h"
#include "game/rig/HorizontalBob.h"
#include "game/rig/Ironsights.h"
#include "game/rig/PlayerWeapons.h"
#include "game/rig/WeaponPivot.h"
#include "game/state/constants.h"
#include "game/weapon/WeaponBehavior.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace rigtest {

// Supplies a headless engine and a player rig that tests drive frame by frame. The constructor
// resets the shared constants, registers component types, adds the services and points the screen
// hooks at counters in the fixture. The rig itself exists only after build(), so a test can add
// colliders or change settings before it. From then on input goes in through the services, step()
// advances time, and results are read from the component pointers and counters.
inline std::string read_file(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    // A file that cannot be opened yields an empty string and no error here.
    ss << f.rdbuf();
    return ss.str();
}

struct RigTest : ::testing::Test {
    // Declared first, so it is destroyed after the other members. The fixed seed keeps runs
    // repeatable.
    eng::Engine engine{eng::EngineDesc{.seed = 5}};
    // These are borrowed pointers: the engine owns the services, and the constructor fills them
    // in.
    eng::InputService* input = nullptr;
    eng::UiService* ui = nullptr;
    eng::AudioService* audio = nullptr;
    eng::MemoryPrefs* prefs = nullptr;

    // The node and component pointers from here on stay null until build() has run.
    eng::Node* root = nullptr;
    eng::Node* pivot = nullptr;
    eng::Node* cam = nullptr;
    eng::Node* holder = nullptr;
    std::vector<eng::Node*> weapons;
    FPSPlayer* player = nullptr;
    InputControl* control = nullptr;
    FPSRigidBodyWalker* walker = nullptr;
    Ironsights* sights = nullptr;
    SmoothMouseLook* look = nullptr;
    CameraControl* camera = nullptr;
    PlayerWeapons* switcher = nullptr;

    // The screen hooks write these three. A skin of -1 means that no sniper material was applied.
    int game_overs = 0;
    std::vector<bool> slider_calls;
    int skin = -1;

    RigTest() {
        // The constants are static and would otherwise carry one test's mode into the next test of
        // the same process.
        Constants::reset();
        eng::register_ui_types(engine.types());
        eng::register_physics_types(engine.types());
        eng::register_audio_types(engine.types());
        eng::register_anim_types(engine.types());
        eng::register_render_types(engine.types());
        eng::register_sdk_types(engine.types());
        register_state_types(engine.types());
        register_weapon_types(engine.types());
        register_player_types(engine.types());
        register_rig_types(engine.types());
        input = &engine.add_service(std::make_unique<eng::InputService>(
            std::string_view(read_file(std::string(SNIPER_CONTENT_DIR) + "/input.json"))));
        ui = &engine.add_service(std::make_unique<eng::UiService>());
        audio = &engine.add_service(std::make_unique<eng::AudioService>());
        auto p = std::make_unique<eng::MemoryPrefs>();
        // The raw pointer is taken before the move because the service is registered under its
        // interface, eng::Prefs, while tests need the in-memory type.
        prefs = p.get();
        engine.add_service<eng::Prefs>(std::move(p));
        prefs->set_int("soundPref", 1);
        // These cases play as a phone player does, through the on-screen controls.
        prefs->set_int(ControlSettings::kTouchControls, static_cast<int>(ControlSettings::TouchControls::Always));
        // build() refers to pain_little, pain_big, die, hitmark and switch by these names, so they
        // must match.
        for (const char* name : {"pain_little", "pain_big", "pain_drown", "die", "hitmark", "switch", "block"})
            audio->add_clip(eng::make_clip(name, std::vector<float>(48000, 0.1f)));
        // The hooks are shared by the whole process and capture this fixture, which is why the
        // destructor has to clear them.
        screen_hooks().game_over = [this] { ++game_overs; };
        screen_hooks().zoom_slider_active = [this](bool on) { slider_calls.push_back(on); };
        screen_hooks().apply_sniper_material = [this](int s) { skin = s; };
    }
    // Runs before the engine member is destroyed, so nothing torn down with it can call back into
    // the fixture's counters.
    ~RigTest() override { screen_hooks() = {}; }

    // A weapon object with the sprint clip the switcher lowers and raises.
    eng::Node* add_weapon(const std::string& name, bool owned) {
        eng::Node* w = engine.scene().create_node(name, holder);
        auto* anim = w->add_component<eng::Animation>();
        anim->clips_json = R"({"name": "RifleSprinting", "cues": [{"t": 0.5, "call": "NoSuchOperation"}]})";
        auto* wb = w->add_component<WeaponBehavior>();
        wb->haveWeapon = owned;
        // The weapon is handed its animation directly, since both sit on the node made here.
        wb->AnimationComponent = anim;
        weapons.push_back(w);
        return w;
    }

    // Builds the rig; `owned[i]` marks weapon i as owned. Components go in the order content
    // creates them: the children first, the root's FPSPlayer last.
    void build(std::vector<bool> owned = {true, true, true, true}) {
        root = engine.scene().create_node("FPS Player");
        root->set_tag("Player");
        root->set_layer(11);
        pivot = engine.scene().create_node("Look", root);
        pivot->set_local_position({0, 0.9f, 0});
        cam = engine.scene().create_node("Main Camera", pivot);
        camera = cam->add_component<CameraControl>();
        camera->playerObj = root;
        holder = engine.scene().create_node("Weapons", cam);
        camera->weaponObj = holder;
        holder->add_component<WeaponPivot>();
        // The holder must exist by now, because add_weapon() parents each weapon to it. It also
        // appends to weapons, so the index there equals the index in owned.
        for (size_t i = 0; i < owned.size(); ++i) add_weapon("Weapon " + std::to_string(i), owned[i]);
        switcher = holder->add_component<PlayerWeapons>();
        // The switcher gets the same order, so its weapon i is also weapon(i) and owned[i].
        for (eng::Node* w : weapons) switcher->weaponOrder.push_back(w);
        switcher->changesnd = "switch";
        control = root->add_component<InputControl>();
        walker = root->add_component<FPSRigidBodyWalker>();
        root->add_component<HorizontalBob>();
        sights = root->add_component<Ironsights>();
        look = pivot->add_component<SmoothMouseLook>();
        player = root->add_component<FPSPlayer>();
        player->painLittle = "pain_little";
        player->painBig = "pain_big";
        player->die = "die";
        player->hitMarker = "hitmark";
    }

    // The index must lie within the weapons that build() made; it is not checked.
    WeaponBehavior* weapon(int i) { return weapons[static_cast<size_t>(i)]->get_component<WeaponBehavior>(); }

    void step(int n = 1) {
        for (int i = 0; i < n; ++i) engine.frame(1 / 60.0);
    }
    // Adding a half rounds to the nearest frame instead of cutting off: 0.2 s gives 12.5 and so 12
    // frames, and 0.51 s gives 31.1 and so 31.
    void step_seconds(double s) { step(static_cast<int>(s * 60 + 0.5)); }
    bool playing(eng::SourceId s) const { return audio->is_playing(s); }
    std::string clip_of(eng::SourceId s) const {
        // A source without a clip gives a null clip, reported as an empty name.
        eng::AudioClip c = audio->source_clip(s);
        return c ? c->name : "";
    }
};

} // namespace rigtest
