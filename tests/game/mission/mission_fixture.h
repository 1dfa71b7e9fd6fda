// A gameplay screen built in code inside a scene loaded from the test content (empty marker
// scenes named like the game's, so every load the screen starts can be observed by the scene
// that arrives), with recording hooks for the managers the screen talks to.
#pragma once

#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/input/input_service.h"
#include "engine/prefs/memory_prefs.h"
#include "engine/sdk/sdk_types.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_service.h"
#include "game/mission/SceneUIManager.h"
#include "game/mission/ScreenServices.h"
#include "game/mission/register.h"
#include "game/state/constants.h"
#include "game/state/register.h"
#include "game/state/saved_prefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

struct ScreenFixture : ::testing::Test {
    eng::Engine engine{{.seed = 5, .deterministic_loads = true}};
    std::unique_ptr<eng::ContentLibrary> content;
    eng::Prefs* prefs = nullptr;
    eng::InputService* input = nullptr;
    std::vector<std::string> calls; // what the screen asked of the managers, in order
    SceneUIManager* screen = nullptr;

    void SetUp() override {
        Constants::reset();
        eng::register_ui_types(engine.types());
        eng::register_sdk_types(engine.types());
        register_state_types(engine.types());
        register_mission_types(engine.types());
        content = std::make_unique<eng::ContentLibrary>(SNIPER_TEST_DATA_DIR, engine.types());
        ASSERT_TRUE(content->ok()) << content->error();
        engine.set_content(content.get());
        input = &engine.add_service<eng::InputService>(std::make_unique<eng::InputService>());
        prefs = &engine.add_service<eng::Prefs>(std::make_unique<eng::MemoryPrefs>());
        auto& h = screen_services::hooks();
        h = {};
        h.play_button_sound = [this] { calls.push_back("button"); };
        h.play_level_complete = [this] { calls.push_back("levelCompleteSound"); };
        h.play_level_fail = [this] { calls.push_back("LevelFailSound"); };
        h.play_sfx_sound = [this](bool on) { calls.push_back(on ? "voice on" : "voice off"); };
        h.show_interstitial_ads = [this] { calls.push_back("interstitial"); };
        h.is_delay_complete_for_ads = [] { return false; };
        h.stop_bg_music = [this] { calls.push_back("music stop"); };
    }
    void TearDown() override { screen_services::hooks() = {}; }

    // Mode and level as the menu leaves them, then the "GamePlay" scene (or `scene`) with a
    // screen on it; runs the first frame (screen start).
    void start(const std::string& m, int level, const std::string& scene = "GamePlay") {
        Constants::modeSelected = m;
        Constants::levelSelected = level;
        if (m == mode::Mountain) Constants::mountainLevelSelected = level;
        if (m == mode::Desert) Constants::desertLevelSelected = level;
        if (m == mode::Zombie) Constants::zombieLevelSelected = level;
        std::string error;
        ASSERT_TRUE(engine.load_scene_now(scene, &error)) << error;
        eng::Scene& s = engine.scene();
        eng::Node* hud = s.create_node("HUD");
        screen = hud->add_component<SceneUIManager>();
        screen->scoreStepsPerSecond = 0; // the count-up is driven by hand in the tests
        for (auto* field :
             {&screen->pauseDialogue, &screen->gameOverDialogue, &screen->gameCompleteDialogue,
              &screen->rateUsDialogue, &screen->loading, &screen->headshotImage,
              &screen->taskMessagePanel, &screen->minimapCanvas})
            *field = s.create_node("Panel", hud);
        for (auto* field :
             {&screen->killCounterText, &screen->totalKillText, &screen->totalHeadShotsText,
              &screen->totalScoreText, &screen->taskMessage, &screen->tipsText})
            *field = s.create_node("Text", hud)->add_component<eng::Text>();
        screen->tips = {"Take head shots to earn maximum coins..."};
        engine.frame(1 / 60.0);
    }

    void step(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i)
            engine.frame(1 / 60.0);
    }
    void press(const std::string& name) {
        eng::Node* b = engine.scene().create_node(name);
        screen->ButtonPressed(b);
    }
    std::string scene() const { return const_cast<eng::Engine&>(engine).scene().name(); }
    bool shown(const eng::Handle<eng::Node>& n) const { return n && n->active_self(); }
    int count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
};
