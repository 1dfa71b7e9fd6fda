// The first-mission hint: shown once, on Mountain level 0 of a fresh install, gone after a key,
// a click or a touch (not the press that started the mission) or after its seconds of real
// time, and never again.
#include "engine/core/engine.h"
#include "engine/input/input_service.h"
#include "engine/prefs/memory_prefs.h"
#include "game/mission/FirstMissionHint.h"
#include "game/state/constants.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives the first-mission hint through a real engine with an in-memory preference store, checking
// when it shows, what takes it away and what is remembered. The mission choice lives in the static
// Constants, so the fixture resets them before and after each test. Each mission() call builds a
// new scene and a new hint, while the engine, its input and its prefs carry over, so one test can
// play several missions against the same saved flag.
struct FirstHint : ::testing::Test {
    eng::Engine engine;
    eng::InputService* input = nullptr;
    eng::Prefs* prefs = nullptr;
    FirstMissionHint* hint = nullptr;

    FirstHint() {
        Constants::reset();
        input = &engine.add_service(std::make_unique<eng::InputService>());
        prefs = &engine.add_service<eng::Prefs>(std::make_unique<eng::MemoryPrefs>());
    }
    ~FirstHint() override { Constants::reset(); }
    // A mission scene with the hint's panel; runs its first frame.
    void mission(const char* m, int level) {
        Constants::modeSelected = m;
        Constants::levelSelected = level;
        eng::Scene& s = engine.new_scene("GamePlay");
        eng::Node* hud = s.create_node("HUD");
        eng::Node* panel = s.create_node("First Mission Hint", hud);
        panel->set_active(false);
        hint = hud->add_component<FirstMissionHint>();
        hint->panel = panel;
        step();
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine.frame(1 / 60.0);
    }
    // Adding 0.5 rounds to the nearest whole frame, so a product just under an integer does not
    // lose one: 0.5 s gives 30 frames.
    void seconds(double s) { step(static_cast<int>(s * 60 + 0.5)); }
};

TEST_F(FirstHint, ShowsOnceOnTheFirstMissionAndAnyPressTakesItAway) {
    const std::vector<std::pair<const char*, std::function<void(bool)>>> presses = {
        {"key", [&](bool down) { input->key("space", down); }},
        {"mouse button", [&](bool down) { input->mouse_button(0, down); }},
        {"touch",
         [&](bool down) {
             input->touch(4, down ? eng::TouchPhase::Began : eng::TouchPhase::Ended, 50, 50);
         }},
    };
    for (const auto& [what, press] : presses) {
        // The previous pass stored 1 under this key, and with it still there the hint would stay
        // hidden, as the check after the loop shows.
        prefs->delete_key(FirstMissionHint::kSeenKey);
        mission(mode::Mountain, 0);
        ASSERT_TRUE(hint->showing()) << what;
        EXPECT_EQ(prefs->get_int(FirstMissionHint::kSeenKey), 1) << "saved as it shows";
        press(true); // the press that started the mission is still about
        step();
        press(false);
        step();
        EXPECT_TRUE(hint->showing()) << what << " within the grace time";
        // With the two frames above, about 0.53 s have passed since the hint appeared, and from
        // then on a new press counts.
        seconds(0.5);
        press(true);
        step();
        press(false);
        step();
        EXPECT_FALSE(hint->showing()) << what;
    }
    mission(mode::Mountain, 0);
    EXPECT_FALSE(hint->showing()) << "never again";
}

TEST_F(FirstHint, GoesByItselfOnRealTimeEvenWhileTheGameIsFrozen) {
    mission(mode::Mountain, 0);
    ASSERT_TRUE(hint->showing());
    // Scaled game time stands still from here, so only a real-time clock can end the hint.
    engine.set_time_scale(0);
    // Stops half a second short of the limit, and the next wait ends half a second past it, so
    // frame rounding cannot decide either check.
    seconds(hint->showSeconds - 0.5);
    EXPECT_TRUE(hint->showing());
    seconds(1);
    EXPECT_FALSE(hint->showing());
}

TEST_F(FirstHint, OnlyLevelZeroOfTheMountainModeAndOnlyAStoredOneMeansSeen) {
    mission(mode::Mountain, 1);
    EXPECT_FALSE(hint->showing());
    mission(mode::Desert, 0);
    EXPECT_FALSE(hint->showing());
    EXPECT_FALSE(prefs->has_key(FirstMissionHint::kSeenKey))
        << "nothing written where it did not show";
    // The key now exists but holds text instead of the integer 1, so a test for mere presence
    // would wrongly hide the hint.
    prefs->set_string(FirstMissionHint::kSeenKey, "yes");
    mission(mode::Mountain, 0);
    EXPECT_TRUE(hint->showing()) << "a damaged flag reads as not seen";
}

} // namespace
