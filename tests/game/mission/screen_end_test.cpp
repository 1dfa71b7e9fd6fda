// The end of a mission: payout, unlock counter, stings, the single end, pause.
#include "mission_fixture.h"

namespace {

struct PayoutCase {
    const char* name;
    const char* mode;
    int total_levels; // -1: key missing
    int last_unlock;  // -1: key missing
    int kills, heads;
    int coins_after;
    int total_levels_after; // -1: still missing
    int last_unlock_after;  // -1: still missing
};

class Payout : public ScreenFixture, public ::testing::WithParamInterface<PayoutCase> {};

TEST_P(Payout, PaysAndCountsAsTheRulesSay) {
    const PayoutCase& c = GetParam();
    prefs->set_int(Constants::totalCoins, 100);
    if (c.total_levels >= 0) prefs->set_int(saved::TotalLevels, c.total_levels);
    if (c.last_unlock >= 0) prefs->set_int(Constants::lastLevelUnlock, c.last_unlock);
    start(c.mode, 4);
    Constants::killCounter = c.kills;
    Constants::headShotCounter = c.heads;
    screen->GameComplete();
    step(2.1);
    ASSERT_TRUE(screen->end_shown());
    EXPECT_EQ(prefs->get_int(Constants::totalCoins, 0), c.coins_after);
    EXPECT_EQ(prefs->has_key(saved::TotalLevels) ? prefs->get_int(saved::TotalLevels) : -1,
              c.total_levels_after);
    EXPECT_EQ(prefs->has_key(Constants::lastLevelUnlock)
                  ? prefs->get_int(Constants::lastLevelUnlock)
                  : -1,
              c.last_unlock_after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Payout,
    ::testing::Values(
        PayoutCase{"FirstCompletion", mode::Mountain, -1, 3, 2, 1, 800, 2, 4},
        // A mission played before the level list ever ran: a missing counter reads as 3.
        PayoutCase{"UnlockCounterMissing", mode::Mountain, -1, -1, 2, 0, 700, 2, 4},
        PayoutCase{"TwentySixthUnlocksTheLast", mode::Desert, 26, 28, 1, 0, 400, 27, 29},
        PayoutCase{"TwentySeventhUnlocksNothing", mode::Mountain, 27, 29, 1, 0, 400, 28, 29},
        PayoutCase{"OutOfStepUnlocksNothing", mode::Desert, 3, 10, 1, 1, 500, 4, 10},
        PayoutCase{"ZombieOnlyPays", mode::Zombie, 5, 7, 3, 2, 1200, 5, 7}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(ScreenFixture, CompleteDialogShowsTheScoreLines) {
    start(mode::Mountain, 4);
    Constants::killCounter = 2;
    Constants::headShotCounter = 1;
    screen->GameComplete();
    step(1.9);
    EXPECT_FALSE(screen->end_shown()) << "the dialog waits 2 s of game time";
    step(0.2);
    EXPECT_TRUE(shown(screen->gameCompleteDialogue));
    EXPECT_EQ(screen->totalHeadShotsText->text(), ":  100");
    EXPECT_EQ(screen->totalKillText->text(), ":  600");
    EXPECT_EQ(screen->totalScoreText->text(), "700");
    EXPECT_EQ(prefs->get_int(Constants::totalCoins, 0), 700);
}

TEST_F(ScreenFixture, AWinPlaysTheCompleteStingAndALossTheFailSting) {
    start(mode::Mountain, 4);
    screen->GameComplete();
    step(2.1);
    EXPECT_EQ(count("levelCompleteSound"), 1);
    EXPECT_EQ(count("LevelFailSound"), 0);

    start(mode::Mountain, 4);
    calls.clear();
    screen->GameOver();
    step(2.1);
    EXPECT_TRUE(shown(screen->gameOverDialogue));
    EXPECT_EQ(count("LevelFailSound"), 1);
    EXPECT_EQ(count("levelCompleteSound"), 0);
}

TEST_F(ScreenFixture, TheFirstEndWinsAndLaterOnesAreIgnored) {
    start(mode::Mountain, 4);
    Constants::killCounter = 2;
    eng::LogCapture log;
    screen->GameComplete();
    screen->GameComplete(); // two kills in one frame
    step(1.0);
    screen->GameOver(); // a death during the wait
    step(1.5);
    screen->GameComplete(); // and once more after the dialog
    step(2.5);
    EXPECT_EQ(screen->outcome(), SceneUIManager::Outcome::Complete);
    EXPECT_EQ(prefs->get_int(Constants::totalCoins, 0), 600) << "paid once";
    EXPECT_EQ(prefs->get_int(saved::TotalLevels, 0), 2) << "counted once";
    EXPECT_FALSE(shown(screen->gameOverDialogue));
    EXPECT_EQ(count("levelCompleteSound"), 1);
    EXPECT_TRUE(log.contains("GameOver ignored"));
    EXPECT_TRUE(log.contains("GameComplete ignored"));
}

TEST_F(ScreenFixture, ALossAfterTheEndIsIgnoredToo) {
    start(mode::Desert, 3);
    screen->GameOver();
    screen->GameComplete();
    step(2.5);
    EXPECT_EQ(screen->outcome(), SceneUIManager::Outcome::Over);
    EXPECT_FALSE(prefs->has_key(Constants::totalCoins));
    EXPECT_FALSE(shown(screen->gameCompleteDialogue));
}

TEST_F(ScreenFixture, PauseFreezesTheEndSequenceUntilResume) {
    start(mode::Mountain, 4);
    screen->GameComplete();
    step(1.0);
    press("Pause");
    EXPECT_EQ(engine.time().time_scale, 0.0f);
    EXPECT_TRUE(shown(screen->pauseDialogue));
    EXPECT_TRUE(Constants::gamePause);
    EXPECT_EQ(count("voice off"), 2) << "the end muted the voice player, the pause again";
    step(5.0);
    EXPECT_FALSE(screen->end_shown()) << "game time stands still";
    press("Resume");
    EXPECT_EQ(engine.time().time_scale, 1.0f);
    EXPECT_FALSE(shown(screen->pauseDialogue));
    step(1.1);
    EXPECT_TRUE(screen->end_shown());
}

TEST_F(ScreenFixture, ScreenStartHidesDialogsPicksATipAndFlagsTheMission) {
    Constants::gamePause = true;
    start(mode::Mountain, 4);
    EXPECT_FALSE(shown(screen->pauseDialogue));
    EXPECT_FALSE(shown(screen->gameCompleteDialogue));
    EXPECT_FALSE(shown(screen->loading));
    EXPECT_FALSE(Constants::gamePause);
    EXPECT_TRUE(screen_services::is_game_started());
    EXPECT_EQ(screen->tipsText->text(), "Take head shots to earn maximum coins...");
    EXPECT_EQ(prefs->get_string(saved::Language), "English");
    EXPECT_EQ(SceneUIManager::instance.get(), screen);
    Constants::killCounter = 3;
    Constants::totalEnemies = 5;
    step(1 / 60.0);
    EXPECT_EQ(screen->killCounterText->text(), "3/5");
}

TEST_F(ScreenFixture, InstanceReadsEmptyOnceTheScreenIsGone) {
    start(mode::Mountain, 4);
    ASSERT_TRUE(SceneUIManager::instance);
    std::string error;
    ASSERT_TRUE(engine.load_scene_now("MainMenu", &error)) << error;
    EXPECT_FALSE(SceneUIManager::instance);
}

} // namespace
