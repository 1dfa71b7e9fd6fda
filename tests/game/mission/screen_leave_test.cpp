// The ways out of a gameplay screen: Next, Restart and Home, one per screen; Escape pauses.
#include "mission_fixture.h"

#include "game/mission/scene_routes.h"
#include "game/state/level_strip.h"

namespace {

// Presses the buttons or the Escape key of a running screen and watches which scene arrives, and
// when. Next first moves the level in Constants, then picks a scene by mode and level and
// schedules its load 3 s ahead; a missing scene or a level still locked in the list leads to the
// menu. The first way out taken claims the screen, and later presses are ignored. Times are
// checked just before and just after a load is due, and after a load `screen` points to a
// destroyed object, so tests go on with the scene name and Constants.
struct NextCase {
    const char* name;
    const char* mode;
    int level;
    const char* scene_after; // the scene Next leads to
    int level_after;
    int unlocked = 29; // buttons the level list shows open
};

class NextButton : public ScreenFixture, public ::testing::WithParamInterface<NextCase> {};

TEST_P(NextButton, LeadsToTheNextLevelsScene) {
    const NextCase& c = GetParam();
    start(c.mode, c.level);
    // Written after the screen has started, which is soon enough because the press is what makes
    // the decision.
    prefs->set_int(Constants::lastLevelUnlock, c.unlocked);
    press("Next");
    EXPECT_TRUE(shown(screen->loading));
    step(2.9);
    EXPECT_EQ(scene(), "GamePlay") << "the load waits 3 s";
    step(0.2);
    EXPECT_EQ(scene(), c.scene_after);
    EXPECT_EQ(Constants::levelSelected, c.level_after);
    EXPECT_EQ(Constants::modeSelected, c.mode);
}

// The scene follows the level arrived at, not the one left: Desert 19 to 20 stays in
// GamePlayDesert, 20 to 21 crosses to GamePlayMilitary. Desert 29 is the top, so the level stays
// 29 and the menu comes. When the menu stands in for a missing or locked level, the level has
// still moved on, as in Zombie 4 to 5.
INSTANTIATE_TEST_SUITE_P(
    Table, NextButton,
    ::testing::Values(NextCase{"MountainOnward", mode::Mountain, 5, "GamePlay", 6},
                      NextCase{"MountainLastButOne", mode::Mountain, 28, "GamePlay", 29},
                      NextCase{"DesertStaysInTheDesert", mode::Desert, 19, "GamePlayDesert", 20},
                      NextCase{"DesertMovesToTheBase", mode::Desert, 20, "GamePlayMilitary", 21},
                      NextCase{"DesertTopLeadsToTheMenu", mode::Desert, 29, "MainMenu", 29},
                      // "GamePlayZombie" is not in this build: the menu instead.
                      NextCase{"ZombieSceneMissing", mode::Zombie, 4, "MainMenu", 5},
                      // A first win opens one more button (Desert 3): Mountain 2 is still
                      // locked in the list, so Next shows the list instead of playing it.
                      NextCase{"LockedNextLevelShowsTheList", mode::Mountain, 0, "MainMenu", 1, 4},
                      NextCase{"OpenNextLevelIsPlayed", mode::Mountain, 0, "GamePlay", 1, 6}),
    [](const auto& tc) { return std::string(tc.param.name); });

// This win takes the general unlock counter from 3 to 4, which by itself leaves Mountain 2 locked,
// as the table above shows. What opens it is the separate mark of the level reached in this mode.
TEST_F(ScreenFixture, AWinOpensTheNextLevelOfItsModeAndNextPlaysIt) {
    // A first run's list: three buttons open, Mountain 2 not among them.
    ASSERT_FALSE(level_strip::is_open(*prefs, mode::Mountain, 1));
    start(mode::Mountain, 0);
    screen->GameComplete();
    step(2.5);
    EXPECT_EQ(prefs->get_int("mountainLevelReached"), 1);
    EXPECT_TRUE(level_strip::is_open(*prefs, mode::Mountain, 1))
        << "the list shows the level Next opens";
    EXPECT_FALSE(level_strip::is_open(*prefs, mode::Mountain, 2));
    press("Next");
    step(3.2);
    EXPECT_EQ(scene(), "GamePlay");
    EXPECT_EQ(Constants::levelSelected, 1);
    // A value the game never wrote counts as nothing reached.
    for (int bad : {-3, 30, 1 << 30}) {
        // Levels are numbered from 0 to 29, so 30 is the first value past the end. Read as a real
        // mark, it would open the whole mode.
        prefs->set_int("mountainLevelReached", bad);
        EXPECT_FALSE(level_strip::is_open(*prefs, mode::Mountain, 1)) << bad;
    }
}

TEST_F(ScreenFixture,
       NextPastTheLastMountainLevelLeavesAtOnceForTheMenuWhileTheZombieSceneIsMissing) {
    start(mode::Mountain, 29);
    eng::LogCapture log;
    press("Next");
    // One frame is enough: this way out does not use the 3 s wait. Level 29 is the last, so the
    // level numbers go back to 0, while the mode stays Mountain because the zombie scene could not
    // be entered.
    step(1 / 60.0);
    EXPECT_EQ(scene(), "MainMenu");
    EXPECT_EQ(Constants::levelSelected, 0);
    EXPECT_EQ(Constants::zombieLevelSelected, 0);
    EXPECT_EQ(Constants::modeSelected, mode::Mountain);
    EXPECT_TRUE(log.contains("GamePlayZombie"));
    step(4.0);
    EXPECT_EQ(scene(), "MainMenu") << "no scheduled load is left behind";
}

TEST_F(ScreenFixture, WithoutTheMenuEitherTheRunReplaysGamePlayFromLevelOne) {
    eng::Engine& e = engine;
    // A build with only the Mountain scene.
    eng::ContentLibrary only(SNIPER_TEST_DATA_DIR, e.types());
    start(mode::Mountain, 29);
    // Passes the real loading through but admits to a single scene. The index lookup answers -1
    // for any other name, which is how both the zombie scene and the menu come to be missing.
    struct OnlyGamePlay final : eng::ContentSource {
        eng::ContentLibrary& inner;
        explicit OnlyGamePlay(eng::ContentLibrary& c) : inner(c) {}
        int scene_count() const override { return 1; }
        std::string scene_name(int i) const override { return i == 1 ? "GamePlay" : ""; }
        int scene_index(std::string_view n) const override { return n == "GamePlay" ? 1 : -1; }
        std::shared_ptr<const void> prepare_scene(std::string_view n, std::string& err) override {
            return inner.prepare_scene(n, err);
        }
        bool build_scene(const std::shared_ptr<const void>& p, eng::Scene& s,
                         std::string& err) override {
            return inner.build_scene(p, s, err);
        }
        eng::Node* build_prefab(std::string_view n, eng::Scene& s, eng::Node* parent,
                                std::string& err) override {
            return inner.build_prefab(n, s, parent, err);
        }
    } narrow(only);
    // Swapped in after start(), so the first screen is still built from the full content. The
    // scene is named GamePlay before and after the press, so the level numbers and the log are
    // what show that the run began again.
    e.set_content(&narrow);
    eng::LogCapture log;
    press("Next");
    step(0.1);
    EXPECT_EQ(scene(), "GamePlay");
    EXPECT_EQ(Constants::levelSelected, 0);
    EXPECT_EQ(Constants::mountainLevelSelected, 0);
    EXPECT_TRUE(log.contains("MainMenu"));
    // The engine keeps a pointer to its content and outlives `narrow`, so the full library has to
    // be put back before this function returns.
    e.set_content(content.get());
}

TEST_F(ScreenFixture, WhenTheCountUpCancelsTheThreeSecondLoadTheFallbackUsesTheSameSceneRule) {
    start(mode::Desert, 11); // Next takes it to 12, which is still a desert level
    prefs->set_int(Constants::lastLevelUnlock, 29);
    press("Next");
    step(1.0);
    screen->totalscore = 0;
    screen->StartScoreCounter(); // the count-up ends at once and cancels pending delayed calls
    // 3.2 s after the press the scheduled load would have come. The fallback then lands within the
    // next 0.4 s, and since the screen was started in GamePlay, the arrival of GamePlayDesert is
    // plain to see.
    step(2.2);
    EXPECT_EQ(scene(), "GamePlay") << "the 3 s load was cancelled";
    step(0.4);
    EXPECT_EQ(scene(), "GamePlayDesert");
    EXPECT_EQ(Constants::levelSelected, 12);
}

TEST_F(ScreenFixture, OneWayOutPerScreen) {
    start(mode::Mountain, 5);
    prefs->set_int(Constants::lastLevelUnlock, 29);
    eng::LogCapture log;
    press("Next");
    press("Next");
    press("Home");
    press("Restart");
    // The key is read during a frame, so it has to be held across one to be noticed at all.
    input->key("escape", true);
    step(1 / 60.0);
    input->key("escape", false);
    // A second Next that got through would make this 7.
    EXPECT_EQ(Constants::mountainLevelSelected, 6) << "the level advanced once";
    EXPECT_TRUE(log.contains("Home ignored"));
    EXPECT_TRUE(log.contains("Escape ignored"));
    step(3.1);
    EXPECT_EQ(scene(), "GamePlay");
    EXPECT_EQ(Constants::levelSelected, 6);
}

TEST_F(ScreenFixture, HomeReturnsToTheMenuInTheBackgroundAfterThreeSeconds) {
    start(mode::Mountain, 5);
    press("Home");
    // The mission flag drops at the press, not when the menu arrives 3 s later.
    EXPECT_FALSE(screen_services::is_game_started());
    EXPECT_EQ(count("voice off"), 1);
    step(2.9);
    EXPECT_EQ(scene(), "GamePlay");
    // The margin after 3 s is wider than for Next because a background load may need some frames
    // to finish.
    step(0.5);
    EXPECT_EQ(scene(), "MainMenu");
}

struct EscapeKey : ScreenFixture {
    // A mission in play: the fixture's panels start shown, the rate-us dialog among them.
    void start_playing(const std::string& m, int level) {
        start(m, level);
        screen->rateUsDialogue->set_active(false);
    }
    // One frame down and one frame up make a complete press, so two calls in a row count as two
    // presses and not as one long hold.
    void escape() {
        input->key("escape", true);
        step(1 / 60.0);
        input->key("escape", false);
        step(1 / 60.0);
    }
};

TEST_F(EscapeKey, PausesTheMissionAndASecondPressResumesIt) {
    start_playing(mode::Mountain, 5);
    escape();
    EXPECT_TRUE(shown(screen->pauseDialogue));
    EXPECT_TRUE(Constants::gamePause);
    EXPECT_EQ(engine.time().time_scale, 0.0f);
    EXPECT_FALSE(screen->in_play());
    EXPECT_TRUE(screen_services::is_game_started()) << "a paused mission is still the mission";
    escape();
    EXPECT_FALSE(shown(screen->pauseDialogue));
    EXPECT_FALSE(Constants::gamePause) << "a resumed mission fires again";
    EXPECT_EQ(engine.time().time_scale, 1.0f);
    EXPECT_TRUE(screen->in_play());
    // Longer than the 3 s a scheduled load waits, so a hidden way out would show.
    step(5.0);
    EXPECT_EQ(scene(), "GamePlay") << "Escape never leaves the mission";
}

TEST_F(EscapeKey, ResumeButtonClearsThePauseAsEscapeDoes) {
    start_playing(mode::Mountain, 5);
    press("Pause");
    ASSERT_TRUE(Constants::gamePause);
    press("Resume");
    EXPECT_FALSE(Constants::gamePause);
    EXPECT_EQ(engine.time().time_scale, 1.0f);
}

TEST_F(EscapeKey, HomeFromThePauseDialogIsTheWayOut) {
    start_playing(mode::Mountain, 5);
    escape();
    press("Home");
    EXPECT_FALSE(screen_services::is_game_started()) << "voice-overs must not go on in the menu";
    // The pause had set the time scale to 0, so the menu arrives only if Home's 3 s wait is not
    // held up by it.
    step(3.5);
    EXPECT_EQ(scene(), "MainMenu");
}

TEST_F(EscapeKey, IsLeftToAPanelOpenedFromThePauseDialog) {
    start_playing(mode::Mountain, 5);
    escape();
    ASSERT_TRUE(screen->paused());
    // Hiding the dialog does not end the pause: paused() still holds, and Escape acts on a paused
    // screen only while the dialog itself is shown.
    screen->pauseDialogue->set_active(false); // the settings opened over it
    escape();
    EXPECT_TRUE(Constants::gamePause) << "the key is the settings panel's, not a second pause";
    EXPECT_EQ(engine.time().time_scale, 0.0f);
    EXPECT_FALSE(shown(screen->pauseDialogue));
    screen->pauseDialogue->set_active(true); // the panel closed back to the dialog
    // Gives the screen a frame with the dialog back before the key goes down.
    step(1 / 60.0);
    escape();
    EXPECT_FALSE(screen->paused()) << "back on the dialog, Escape resumes";
}

TEST_F(EscapeKey, DoesNothingOnTheEndDialog) {
    start_playing(mode::Mountain, 5);
    screen->GameOver();
    step(2.5);
    ASSERT_TRUE(shown(screen->gameOverDialogue));
    escape();
    EXPECT_FALSE(shown(screen->pauseDialogue));
    step(4.0);
    EXPECT_EQ(scene(), "GamePlay") << "the dialog's own buttons choose the way out";
}

TEST_F(ScreenFixture, RestartReloadsTheCurrentSceneAndUnpauses) {
    start(mode::Desert, 3, "GamePlayDesert");
    press("Pause");
    press("Restart");
    EXPECT_EQ(engine.time().time_scale, 1.0f);
    EXPECT_TRUE(shown(screen->loading));
    // The scene has the same name before and after, so the name cannot prove a reload. The handle
    // can, as it reads empty once its screen is destroyed. Restart has no 3 s wait, so 0.2 s is
    // enough.
    eng::Handle<SceneUIManager> old = screen;
    step(0.2);
    EXPECT_EQ(scene(), "GamePlayDesert");
    EXPECT_FALSE(old) << "a fresh copy of the scene replaced this one";
}

// The scheduled load and the fallback after a cancelled one take their scene from this rule, so
// the two cannot disagree. Desert changes scene between 20 and 21, and an unknown mode gives an
// empty name.
TEST(SceneRoutes, NextLevelSceneIsOneRuleForBothLoads) {
    struct Case {
        const char* mode;
        int level;
        const char* scene;
    };
    for (const Case& c :
         {Case{mode::Mountain, 12, "GamePlay"}, Case{mode::Desert, 12, "GamePlayDesert"},
          Case{mode::Desert, 20, "GamePlayDesert"}, Case{mode::Desert, 21, "GamePlayMilitary"},
          Case{mode::Zombie, 3, "GamePlayZombie"}, Case{"Space", 3, ""}})
        EXPECT_EQ(scene_routes::next_level_scene(c.mode, c.level), c.scene)
            << c.mode << " " << c.level;
}

} // namespace
