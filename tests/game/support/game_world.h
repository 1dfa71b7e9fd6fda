// The common part of the game's test fixtures: a headless engine stepped at a fixed 60 frames
// per second, the game's shared state reset around each case, and the player rig as content
// builds it.
//
// What it does not do: decide what a test puts in the rig (the weapons, the effects, the
// mission stand-ins); each fixture adds those itself.
//
//   struct MyTest : ::testing::Test, game_test::GameWorld {
//       MyTest() : GameWorld(5) { game_test::add_rig_services(*this); }
//   };
#pragma once

#include "engine/audio/audio.h"
#include "engine/audio/audio_service.h"
#include "engine/core/engine.h"
#include "engine/input/input_service.h"
#include "engine/prefs/memory_prefs.h"
#include "engine/ui/ui_service.h"
#include "game/player/CameraControl.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/HorizontalBob.h"
#include "game/player/InputControl.h"
#include "game/player/Ironsights.h"
#include "game/player/ScreenHooks.h"
#include "game/player/SmoothMouseLook.h"
#include "game/player/WeaponPivot.h"
#include "game/state/constants.h"
#include "game/weapon/PlayerWeapons.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace game_test {

inline std::string read_file(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// A headless engine with a seeded random source. `Constants` starts from its initial values,
// and the mission hooks and `Constants` are cleared again when the case ends, so no case sees
// another's state.
struct GameWorld {
    eng::Engine engine;

    explicit GameWorld(uint64_t seed) : engine(eng::EngineDesc{.seed = seed}) {
        Constants::reset();
    }
    virtual ~GameWorld() {
        screen_hooks() = {};
        Constants::reset();
    }

    eng::Scene& scene() { return engine.scene(); }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.frame(1 / 60.0);
    }
    void step_seconds(double s) { step(static_cast<int>(s * 60 + 0.5)); }
};

// The services a player rig reads: the input configured from content/input.json, the UI,
// audio and an in-memory prefs store with the sound switched on.
struct RigServices {
    eng::InputService* input = nullptr;
    eng::UiService* ui = nullptr;
    eng::AudioService* audio = nullptr;
    eng::MemoryPrefs* prefs = nullptr;

    // Clips of `samples` samples each, by name.
    void add_clips(std::initializer_list<const char*> names, size_t samples) {
        for (const char* name : names)
            audio->add_clip(eng::make_clip(name, std::vector<float>(samples, 0.1f)));
    }
    std::string clip_of(eng::SourceId s) const {
        eng::AudioClip c = audio->source_clip(s);
        return c ? c->name : "";
    }
};

inline RigServices add_rig_services(eng::Engine& engine) {
    RigServices s;
    s.input = &engine.add_service(std::make_unique<eng::InputService>(
        std::string_view(read_file(std::string(SNIPER_CONTENT_DIR) + "/input.json"))));
    s.ui = &engine.add_service(std::make_unique<eng::UiService>());
    s.audio = &engine.add_service(std::make_unique<eng::AudioService>());
    auto p = std::make_unique<eng::MemoryPrefs>();
    s.prefs = p.get();
    engine.add_service<eng::Prefs>(std::move(p));
    s.prefs->set_int("soundPref", 1);
    return s;
}

// The player rig as content builds it: the root "FPS Player" (tag "Player", layer 11) with
// InputControl, the walker, the bob, the aiming component and FPSPlayer; a look pivot 0.9 m up
// with SmoothMouseLook; the main camera with CameraControl; and under it the weapon holder
// with WeaponPivot and PlayerWeapons over the weapons `add_weapons` puts in it, in
// selection order.
struct Rig {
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

    struct Steps {
        // Fills `weapons` under the holder (called with the rig built so far).
        std::function<void(Rig&)> add_weapons;
        // Runs after the switcher and before the root's movement components.
        std::function<void(Rig&)> after_switcher;
        // Runs after the aiming component, before the look component and FPSPlayer.
        std::function<void(Rig&)> before_player;
        // InputControl goes on the root before anything else, so its fields are this frame's
        // when the weapon reads them; otherwise after the weapon holder.
        bool input_first = false;
    };

    void build(eng::Scene& scene, const Steps& steps) {
        root = scene.create_node("FPS Player");
        root->set_tag("Player");
        root->set_layer(11);
        if (steps.input_first) control = root->add_component<InputControl>();
        pivot = scene.create_node("Look", root);
        pivot->set_local_position({0, 0.9f, 0});
        cam = scene.create_node("Main Camera", pivot);
        camera = cam->add_component<CameraControl>();
        camera->playerObj = root;
        holder = scene.create_node("Weapons", cam);
        camera->weaponObj = holder;
        holder->add_component<WeaponPivot>();
        if (steps.add_weapons) steps.add_weapons(*this);
        switcher = holder->add_component<PlayerWeapons>();
        for (eng::Node* w : weapons)
            switcher->weaponOrder.push_back(w);
        if (steps.after_switcher) steps.after_switcher(*this);
        if (!steps.input_first) control = root->add_component<InputControl>();
        walker = root->add_component<FPSRigidBodyWalker>();
        root->add_component<HorizontalBob>();
        sights = root->add_component<Ironsights>();
        if (steps.before_player) steps.before_player(*this);
        look = pivot->add_component<SmoothMouseLook>();
        player = root->add_component<FPSPlayer>();
    }
};

} // namespace game_test
