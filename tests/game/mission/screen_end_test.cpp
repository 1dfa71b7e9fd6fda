// The end of a mission: payout, unlock counter, stings, the single end, pause.
#include "mission_fixture.h"

#include "engine/core/log.h"
#include "game/targets/mission_link.h"

#include <functional>
#include <limits>

namespace {

// Drives a mission to its end through GameComplete or GameOver, runs the clock past the 2 s wait
// and checks what was paid, counted, unlocked, played and shown. State passes through two shared
// places: the static Constants counters and the saved values in `prefs`, which outlive a screen,
// so a test that calls start() again carries on from the earlier win. Saved values are seeded
// first, start() builds the screen, then the kill counters are set, because the payout is read
// from them when the dialog opens. The win counter and the unlock counter are in step when the
// second is the first plus 2, and a win relies on that.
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

// Coins are 300 for each kill and 100 for each head shot on top of the 100 seeded here.
// FirstCompletion has 2 kills and 1 head shot: 100 + 600 + 100 = 800.
TEST_P(Payout, PaysAndCountsAsTheRulesSay) {
    const PayoutCase& c = GetParam();
    prefs->set_int(Constants::totalCoins, 100);
    if (c.total_levels >= 0) prefs->set_int(saved::TotalLevels, c.total_levels);
    if (c.last_unlock >= 0) prefs->set_int(Constants::lastLevelUnlock, c.last_unlock);
    start(c.mode, 4);
    Constants::killCounter = c.kills;
    Constants::headShotCounter = c.heads;
    screen->GameComplete();
    // The step is counted in frames: 2.1 * 60 gives 126, six more than the 2 s wait takes, so the
    // dialog is due whatever the rounding of the summed frame times.
    step(2.1);
    ASSERT_TRUE(screen->end_shown());
    EXPECT_EQ(prefs->get_int(Constants::totalCoins, 0), c.coins_after);
    // A missing key is turned into -1 so that it cannot pass for a stored number.
    EXPECT_EQ(prefs->has_key(saved::TotalLevels) ? prefs->get_int(saved::TotalLevels) : -1,
              c.total_levels_after);
    EXPECT_EQ(prefs->has_key(Constants::lastLevelUnlock)
                  ? prefs->get_int(Constants::lastLevelUnlock)
                  : -1,
              c.last_unlock_after);
}

// In step means unlock = wins + 2. Wins 26 with unlock 28 gives 27 and 29, the top; one win later
// the count goes to 28 and the unlock stays at 29. Wins 3 with unlock 10 is ahead of 5, so the win
// is counted but nothing opens. A missing win counter starts from 1, hence 2 after the first win.
// Zombie missions leave both counters alone.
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

// A store the game never wrote, or one at the limits: a win repairs what is damaged, pays
// without overflow, and the next win still opens a level.
struct DamagedWinCase {
    const char* name;
    std::function<void(eng::Prefs&)> store;
    int coins_after, total_after, unlock_after; // after one win (one kill)
    int unlock_after_second;
};

class DamagedWin : public ScreenFixture, public ::testing::WithParamInterface<DamagedWinCase> {};

// Two wins are played because a repair alone is not enough: the repaired pair must also be in
// step, or the second win would count without opening anything. The log capture starts before the
// first screen, so a repair is caught whether it happens at screen start or at the payout.
TEST_P(DamagedWin, RepairsPaysAndKeepsUnlocking) {
    const DamagedWinCase& c = GetParam();
    c.store(*prefs);
    eng::LogCapture log;
    for (int win = 0; win < 2; ++win) {
        start(mode::Mountain, 4);
        Constants::killCounter = 1;
        screen->GameComplete();
        step(2.1);
        ASSERT_TRUE(screen->end_shown());
        // The table holds the stored values after one win only, so the second pass skips these
        // checks and is judged by the unlock counter after the loop.
        if (win == 0) {
            EXPECT_EQ(prefs->find_int(Constants::totalCoins), c.coins_after);
            EXPECT_EQ(prefs->find_int(saved::TotalLevels), c.total_after);
            EXPECT_EQ(prefs->find_int(Constants::lastLevelUnlock), c.unlock_after);
            EXPECT_TRUE(log.contains("repaired to")) << "the repair is logged";
        }
    }
    EXPECT_EQ(prefs->find_int(Constants::lastLevelUnlock), c.unlock_after_second);
}

constexpr int kMax = std::numeric_limits<int>::max();

// A damaged unlock counter is rebuilt from the wins and then raised by the win. UnlockAString: 8
// wins give 8 + 2 = 10, then 11, then 12. UnlockBehindTheWins: 14 wins with unlock 15 is one
// short, so it becomes 16, then 17 and 18. With no win counter stored, 1 + 2 = 3 leads to 4 and 5.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedWin,
    ::testing::Values(
        DamagedWinCase{"UnlockAString",
                       [](eng::Prefs& p) {
                           p.set_int(saved::TotalLevels, 8);
                           p.set_string(Constants::lastLevelUnlock, "ten");
                       },
                       300, 9, 11, 12},
        DamagedWinCase{"UnlockNegative",
                       [](eng::Prefs& p) { p.set_int(Constants::lastLevelUnlock, -5); }, 300, 2, 4,
                       5},
        DamagedWinCase{"UnlockZero",
                       [](eng::Prefs& p) { p.set_int(Constants::lastLevelUnlock, 0); }, 300, 2, 4,
                       5},
        DamagedWinCase{"UnlockAFloat",
                       [](eng::Prefs& p) {
                           // The float is not rounded into use: 12.5 would give 12 or 13 by
                           // chance, while the value comes from the wins, 11 + 2 = 13, and the win
                           // makes it 14.
                           p.set_int(saved::TotalLevels, 11);
                           p.set_float(Constants::lastLevelUnlock, 12.5f);
                       },
                       300, 12, 14, 15},
        // Left by a kill between the two saves of older versions: 30 more wins opened nothing.
        DamagedWinCase{"UnlockBehindTheWins",
                       [](eng::Prefs& p) {
                           p.set_int(saved::TotalLevels, 14);
                           p.set_int(Constants::lastLevelUnlock, 15);
                       },
                       300, 15, 17, 18},
        DamagedWinCase{"CoinsNotANumber",
                       [](eng::Prefs& p) {
                           p.set_string(Constants::totalCoins, "lots");
                           p.set_int(Constants::lastLevelUnlock, 3);
                       },
                       300, 2, 4, 5},
        DamagedWinCase{"CoinsNegative",
                       [](eng::Prefs& p) {
                           // Negative coins are repaired to 0 before the payment, so one kill
                           // leaves exactly 300. Adding the 300 to the stored value instead would
                           // leave it far below zero.
                           p.set_int(Constants::totalCoins, std::numeric_limits<int>::min() + 499);
                           p.set_int(Constants::lastLevelUnlock, 3);
                       },
                       300, 2, 4, 5},
        DamagedWinCase{"TotalLevelsAString",
                       [](eng::Prefs& p) {
                           // Here the repair runs the other way: the unlock counter is sound, so
                           // the wins come from it, 7 - 2 = 5, and the win raises the two to 6 and
                           // 8.
                           p.set_string(saved::TotalLevels, "many");
                           p.set_int(Constants::lastLevelUnlock, 7);
                       },
                       300, 6, 8, 9}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(ScreenFixture, CountersAtTheIntMaximumSaturate) {
    // Two kills pay 600 where only 100 fits below the maximum, so a plain addition would overflow
    // a signed int, which is undefined behaviour in C++. The win counter is already at the maximum
    // and has to stay there.
    prefs->set_int(Constants::totalCoins, kMax - 100);
    prefs->set_int(saved::TotalLevels, kMax);
    prefs->set_int(Constants::lastLevelUnlock, 29);
    eng::LogCapture log;
    start(mode::Desert, 4);
    Constants::killCounter = 2;
    screen->GameComplete();
    step(2.1);
    ASSERT_TRUE(screen->end_shown());
    EXPECT_EQ(prefs->get_int(Constants::totalCoins), kMax);
    EXPECT_EQ(prefs->get_int(saved::TotalLevels), kMax);
    // The copy in Constants must saturate together with the saved value.
    EXPECT_EQ(Constants::i_totalLevels, kMax);
    EXPECT_EQ(prefs->get_int(Constants::lastLevelUnlock), 29);
    EXPECT_FALSE(log.contains("repaired")) << "values at the limit are sound, not damaged";
}

// A store that records which writes happen inside a transaction, and can refuse a commit (as a
// file that could not take it leaves its values from before).
class RecordingPrefs final : public eng::Prefs {
public:
    bool is_persistent() const override { return false; }
    // Only store() adds to this list; an erase outside a transaction leaves no trace in it.
    std::vector<std::string> loose_writes; // outside any transaction
    // Counts accepted commits only; a refused one leaves it unchanged.
    int commits = 0;
    bool refuse_commit = false;
    eng::MemoryPrefs values;

protected:
    const eng::PrefValue* find(std::string_view key) const override { return values.lookup(key); }
    void store(std::string_view key, eng::PrefValue v) override {
        if (!in_transaction()) loose_writes.emplace_back(key);
        values.put(key, std::move(v));
    }
    void erase(std::string_view key) override { values.remove(key); }
    // Copies the whole store, so a refused commit or a rollback can put back every key at once.
    // There is room for one snapshot: beginning another batch before the first has ended would
    // overwrite it.
    void begin_batch() override { before_ = values; }
    // Writes go straight into `values` during a batch, so reads inside it see the new numbers.
    // Refusing therefore has to restore the snapshot before it returns false, or the refused
    // values would stay visible.
    bool commit_batch() override {
        if (refuse_commit) {
            values = before_;
            return false;
        }
        ++commits;
        return true;
    }
    void rollback_batch() override { values = before_; }

private:
    eng::MemoryPrefs before_;
};

TEST_F(ScreenFixture, TheWinsSaveIsOneTransactionAndAFailedOneLeavesTheCountersInStep) {
    auto& rec = engine.add_service<eng::Prefs>(std::make_unique<RecordingPrefs>());
    // The fixture's pointer must follow the new store, otherwise the seeds below would go to a
    // different one from that the screen uses.
    prefs = &rec;
    auto& recording = static_cast<RecordingPrefs&>(rec);
    prefs->set_int(Constants::totalCoins, 100);
    prefs->set_int(saved::TotalLevels, 4);
    prefs->set_int(Constants::lastLevelUnlock, 6);
    // The three seeds above were written outside a transaction and are recorded; without this
    // clear the checks on loose writes would fail on the test's own setup.
    recording.loose_writes.clear();
    start(mode::Mountain, 4);
    Constants::killCounter = 1;
    screen->GameComplete();
    step(2.1);
    ASSERT_TRUE(screen->end_shown());
    EXPECT_EQ(recording.commits, 1);
    // Only the three counters of a win are looked for, as other keys may well be written singly
    // when a screen starts.
    for (const std::string& key : recording.loose_writes)
        EXPECT_NE(key, Constants::totalCoins) << key << " written on its own";
    for (const std::string& key : recording.loose_writes)
        EXPECT_TRUE(key != saved::TotalLevels && key != Constants::lastLevelUnlock)
            << key << " written on its own";
    EXPECT_EQ(prefs->get_int(Constants::lastLevelUnlock), 7);

    // The next win's save is refused as a whole: the counters stay as they were, in step, and
    // the win after that opens the next level.
    recording.refuse_commit = true;
    start(mode::Mountain, 4);
    Constants::killCounter = 1;
    screen->GameComplete();
    step(2.1);
    // Still 5 and 7, the values after the first win. Had just one of them been kept, the pair
    // would be out of step and the next win could not lead to 6 and 8.
    EXPECT_EQ(prefs->get_int(saved::TotalLevels), 5);
    EXPECT_EQ(prefs->get_int(Constants::lastLevelUnlock), 7);
    recording.refuse_commit = false;
    start(mode::Mountain, 4);
    Constants::killCounter = 1;
    screen->GameComplete();
    step(2.1);
    EXPECT_EQ(prefs->get_int(saved::TotalLevels), 6);
    EXPECT_EQ(prefs->get_int(Constants::lastLevelUnlock), 8);
}

TEST_F(ScreenFixture, CompleteDialogShowsTheScoreLines) {
    start(mode::Mountain, 4);
    Constants::killCounter = 2;
    Constants::headShotCounter = 1;
    screen->GameComplete();
    // The two steps close in on the 2 s wait from both sides: nothing at 1.9 s, the dialog by 2.1
    // s.
    step(1.9);
    EXPECT_FALSE(screen->end_shown()) << "the dialog waits 2 s of game time";
    step(0.2);
    EXPECT_TRUE(shown(screen->gameCompleteDialogue));
    EXPECT_EQ(screen->totalHeadShotsText->text(), ":  100");
    EXPECT_EQ(screen->totalKillText->text(), ":  600");
    EXPECT_EQ(screen->totalScoreText->text(), "700");
    EXPECT_EQ(prefs->get_int(Constants::totalCoins, 0), 700);
}

TEST_F(ScreenFixture, BehindTheEndDialogNoKillCounts) {
    // The score is paid on the count as the dialog shows it; a shot behind the dialog (the
    // bot kept firing at Mountain level 21) must not raise the count past it.
    for (bool won : {true, false}) {
        // The winning pass runs first, on a store without coins, so the saved coins equal that one
        // payment. The losing pass inherits them and does not check coins.
        start(mode::Mountain, 21);
        Constants::killCounter = 0;
        Constants::totalEnemies = 3;
        mission_link::count_kill();
        mission_link::count_kill();
        if (won) {
            // The third of three enemies ends the mission through count_kill itself, with no
            // direct call to GameComplete.
            mission_link::count_kill();
            ASSERT_EQ(screen->outcome(), SceneUIManager::Outcome::Complete);
        } else {
            screen->GameOver();
        }
        step(1.0);
        EXPECT_TRUE(mission_link::count_kill()) << "a kill during the 2 s wait still counts";
        // Taken after the late kill, since that one is still paid: 4 kills in the winning pass
        // make 1200 coins, and 3 are counted in the losing pass.
        const int paid = Constants::killCounter;
        step(1.5);
        ASSERT_TRUE(screen->end_shown());
        EXPECT_FALSE(mission_link::count_kill());
        EXPECT_EQ(Constants::killCounter, paid) << (won ? "won" : "lost");
        if (won) {
            EXPECT_EQ(screen->totalKillText->text(), ":  " + std::to_string(paid * 300));
            EXPECT_EQ(prefs->get_int(Constants::totalCoins, 0), paid * 300);
        }
    }
}

TEST_F(ScreenFixture, AWinPlaysTheCompleteStingAndALossTheFailSting) {
    start(mode::Mountain, 4);
    screen->GameComplete();
    step(2.1);
    EXPECT_EQ(count("levelCompleteSound"), 1);
    EXPECT_EQ(count("LevelFailSound"), 0);

    start(mode::Mountain, 4);
    // The recorded calls carry over from the first screen, so its complete sting would be counted
    // against the loss without this.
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
    // Longer than the 2 s wait, so a late end that was wrongly accepted would have time to pay and
    // show its dialog before the checks.
    step(2.5);
    EXPECT_EQ(screen->outcome(), SceneUIManager::Outcome::Complete);
    EXPECT_EQ(prefs->get_int(Constants::totalCoins, 0), 600) << "paid once";
    EXPECT_EQ(prefs->get_int(saved::TotalLevels, 0), 2) << "counted once";
    EXPECT_FALSE(shown(screen->gameOverDialogue));
    EXPECT_EQ(count("levelCompleteSound"), 1);
    EXPECT_TRUE(log.contains("GameOver ignored"));
    EXPECT_TRUE(log.contains("GameComplete ignored"));
}

// The loss comes first here, and the win called in the same frame is dropped: the coin key is not
// even created.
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
    // One second of the wait had passed before the pause, so 1.1 s more completes it. The 5 s
    // spent at time scale 0 add nothing.
    step(1.1);
    EXPECT_TRUE(screen->end_shown());
}

TEST_F(ScreenFixture, ScreenStartHidesDialogsPicksATipAndFlagsTheMission) {
    // Set beforehand to show that the screen start clears a pause left over from an earlier
    // mission.
    Constants::gamePause = true;
    start(mode::Mountain, 4);
    EXPECT_FALSE(shown(screen->pauseDialogue));
    EXPECT_FALSE(shown(screen->gameCompleteDialogue));
    EXPECT_FALSE(shown(screen->loading));
    EXPECT_FALSE(Constants::gamePause);
    EXPECT_TRUE(screen_services::is_game_started());
    // The fixture supplies a single tip, so the pick is certain whatever the random seed.
    EXPECT_EQ(screen->tipsText->text(), "Take head shots to earn maximum coins...");
    EXPECT_EQ(prefs->get_string(saved::Language), "English");
    EXPECT_EQ(SceneUIManager::instance.get(), screen);
    Constants::killCounter = 3;
    Constants::totalEnemies = 5;
    // Runs exactly one frame, which is enough for the counter text to take up the new numbers.
    step(1 / 60.0);
    EXPECT_EQ(screen->killCounterText->text(), "3/5");
}

TEST_F(ScreenFixture, InstanceReadsEmptyOnceTheScreenIsGone) {
    start(mode::Mountain, 4);
    ASSERT_TRUE(SceneUIManager::instance);
    std::string error;
    // Loading another scene destroys the screen, and `screen` is a raw pointer that dangles from
    // here on; the instance handle notices and reads empty.
    ASSERT_TRUE(engine.load_scene_now("MainMenu", &error)) << error;
    EXPECT_FALSE(SceneUIManager::instance);
}

} // namespace
