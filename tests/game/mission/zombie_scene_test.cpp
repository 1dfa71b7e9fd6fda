// The zombie scene "GamePlayZombie" and its level table, loaded through the game's boot: the
// level start (resets, the row of totals and texts, the first cover group), group advance and
// the gates, a total spanning groups that ends, the table's refusals, the way in from
// Mountain 29, the first later wave's bullet time and the zombie win's payout; and the bot against
// a player who stands still.
#include "booted_game.h"
#include "engine/anim/animation.h"
#include "engine/physics/colliders.h"
#include "engine/prefs/prefs.h"
#include "engine/render/scene_environment.h"
#include "engine/ui/graphic.h"
#include "game/mission/MonsterTrigger.h"
#include "game/mission/SceneUIManager.h"
#include "game/mission/ScreenServices.h"
#include "game/mission/ZombieGamePlayHandler.h"
#include "game/mission/ZombiesHandler.h"
#include "game/mission/cover_start.h"
#include "game/mission/mission_start.h"
#include "game/mission/scene_routes.h"
#include "game/player/FPSPlayer.h"
#include "game/player/InputControl.h"
#include "game/state/constants.h"
#include "game/state/saved_prefs.h"
#include "game/targets/AI.h"
#include "game/targets/CharacterDamage.h"
#include "game/targets/ZombieWalker.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Reads the table straight from the content directory, so the table tests check what the game
// ships and not a copy. A file that cannot be opened gives an empty string here and shows up only
// when a caller parses it.
std::string shipped_table() {
    std::ifstream in(fs::path(SNIPER_CONTENT_DIR) / "levels/zombie.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Fixture that enters a zombie level by the same two steps in each test: mission_start::setup
// picks the scene for the mode and level, then the scene is loaded by that name. Levels are
// zero-based throughout, so start(9) is the tenth level.
struct ZombieScene : BootedGame {
    // Returns null after recording a failure when setup or the load is refused, so a caller must
    // assert the result before using it. A handler that came up with an error of its own is still
    // returned, which is why tests also ask ok().
    ZombiesHandler* start(int level) {
        std::string scene, error;
        if (!mission_start::setup(engine(), {.mode = "Zombie", .level = level}, scene, error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        EXPECT_EQ(scene, "GamePlayZombie");
        if (!engine().load_scene_now(scene, &error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        // One frame runs on the fresh scene before the handler is handed over, so tests see the
        // level as it stands after its first update.
        frames(1);
        return ZombiesHandler::instance.get();
    }
    // Fells the zombies that are direct children of a group; children without CharacterDamage are
    // passed over. With two zombies to a group, one call moves killCounter by 2.
    static void kill_all(eng::Node* group) {
        // The targets are gathered before the first hit, so the loop over the children is finished
        // by the time ApplyDamage can change the group.
        std::vector<CharacterDamage*> zs;
        for (size_t i = 0; i < group->child_count(); ++i)
            if (auto* c = group->child(i)->get_component<CharacterDamage>()) zs.push_back(c);
        for (CharacterDamage* c : zs)
            c->ApplyDamage(1000, {0, 0, 1}, {0, 3, 0}, nullptr, true, false, nullptr, 0);
    }
};

// One expected row of the shipped table, with level as the zero-based index into the parsed
// vector.
struct Row {
    int level;
    int kills;
    const char* objective;
};

// Pins totals and texts as literals, including their spelling and the number of exclamation marks,
// so an edit to the shipped table has to be repeated here on purpose.
TEST(ZombieTable, EveryLevelHasItsRowOfTotalAndObjective) {
    const Row rows[] = {
        {0, 2, "Eliminate Animals to clear the Second Entrance!"},
        {1, 2, "Animals behind you and watching your activity, Be Carefull to kill all!!"},
        {2, 2, "Headshot the Animals and get max reward!"},
        {3, 3, "Animals behind you and watching your activity, Be Carefull to kill all!"},
        {4, 3, "Headshot the Animals and get max reward!"},
        {5, 4, "Animals behind you and watching your activity, Be Carefull to kill all!!"},
        {6, 6, "Headshot the Animals and get max reward!"},
        {7, 7, "Headshot the Animals and get max reward!"},
        {8, 6, "Headshot the Animals and get max reward!"},
        {9, 8, "Eliminate all Animals and exit the jungle!"},
        {10, 2, "Headshot the Animals and get max reward!"},
        {11, 2, "Animals behind you and watching your activity, Be Carefull to kill all!"},
        {12, 2, "Headshot the Animals and get max reward!"},
        {13, 4, "Kill all the Animals"},
        {14, 4, "Animals behind you and watching your activity, Be Carefull to kill all!"},
        {15, 6, "Headshot the Animals and get max reward!"},
        {16, 7, "Headshot the Animals and get max reward!"},
        {17, 6,
         "Time to leave! Eliminate All Animals, Leave no one Alive and Reach the Escape Point!"},
        {18, 8, "Hold the barricade! Headshot every one of them before they reach you!"},
        {19, 10, "The last night: leave no one standing!"},
    };
    std::vector<ZombieLevel> levels;
    std::string error;
    ASSERT_TRUE(ZombiesHandler::parse_levels(shipped_table(), "zombie.json", levels, error))
        << error;
    for (const Row& r : rows) {
        // Indexed without a size check: this leans on parse_levels refusing a table that lacks a
        // row, which the next test covers for index 19.
        const ZombieLevel& l = levels[static_cast<size_t>(r.level)];
        EXPECT_EQ(l.kills, r.kills) << r.level;
        EXPECT_EQ(l.objective, r.objective) << r.level;
    }
}

TEST(ZombieTable, ALevelWithoutItsRowOrWithAWrongTotalIsRefused) {
    auto doc = nlohmann::json::parse(shipped_table());
    // Each broken table starts from a fresh copy of the good document, so it carries one defect
    // and the message can be tied to it.
    auto missing = doc;
    // Erasing the last element leaves indexes 0 to 18, so the refusal has to name 19.
    missing["levels"].erase(19);
    std::vector<ZombieLevel> levels;
    std::string error;
    EXPECT_FALSE(ZombiesHandler::parse_levels(missing.dump(), "zombie.json", levels, error));
    EXPECT_NE(error.find("no row (no kill total) for level index 19"), std::string::npos) << error;

    auto wrong = doc;
    // Index 3 has a total of 3, which equals the zombies its groups and ambush hold. Claiming 5
    // breaks that equality, and the message must report the 3 that were counted.
    wrong["levels"][3]["kills"] = 5;
    // Cleared so that the text left by the previous refusal cannot satisfy the next search.
    error.clear();
    EXPECT_FALSE(ZombiesHandler::parse_levels(wrong.dump(), "zombie.json", levels, error));
    EXPECT_NE(error.find("the cover groups and the ambush hold 3 zombies"), std::string::npos)
        << error;

    auto ambush = doc;
    // Groups are counted from zero, so with two of them 2 is the first index out of range.
    ambush["levels"][5]["ambush"]["group"] = 2; // level 6 has two groups
    error.clear();
    EXPECT_FALSE(ZombiesHandler::parse_levels(ambush.dump(), "zombie.json", levels, error));
    EXPECT_NE(error.find("levels[5].ambush"), std::string::npos) << error;
}

// The pairs 6 to 4 and 4 to 10 are the telling ones: if the mapping were applied in sequence, 6
// would become 4 and then 10. The pairs for 16 and 0 show that some numbers come back unchanged.
TEST(ZombieTable, ChangeSelectedLevelMapsOnce) {
    const std::pair<int, int> cases[] = {{6, 4},   {4, 10}, {20, 3}, {25, 5},
                                         {16, 16}, {15, 9}, {0, 0}};
    for (auto [from, to] : cases)
        EXPECT_EQ(ZombiesHandler::ChangeSelectedLevel(from), to) << from;
}

TEST_F(ZombieScene, LevelStartResetsShowsItsRowAndTheFirstGroupOnly) {
    // Leftovers of an earlier level are planted before the start, so the zeros checked below must
    // come from the level's own reset.
    Constants::killCounter = 4;
    Constants::headShotCounter = 3;
    Constants::tempKillCounter = 2;
    Constants::nextClick = 1;
    ZombiesHandler* z = start(9);
    ASSERT_TRUE(z && z->ok()) << (z ? z->error() : "no handler");
    EXPECT_EQ(Constants::modeSelected, "Zombie");
    EXPECT_EQ(Constants::killCounter, 0);
    EXPECT_EQ(Constants::headShotCounter, 0);
    EXPECT_EQ(Constants::tempKillCounter, 0);
    EXPECT_EQ(Constants::nextClick, 0);
    // The eight enemies are the four cover groups of two checked further down.
    EXPECT_EQ(Constants::totalEnemies, 8);
    EXPECT_EQ(z->objectiveText->text(), "Eliminate all Animals and exit the jungle!");
    EXPECT_TRUE(z->objectivePanel->active_self());
    ZombieGamePlayHandler* g = ZombieGamePlayHandler::instance.get();
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->tutorialPanel->active_self()) << "the tutorial is level 1's";
    eng::Node* layout = z->layout(9);
    ASSERT_TRUE(layout);
    EXPECT_EQ(Constants::totalCovers, 4);
    // Already 1 with only the first group out: the index counts the groups brought out, and so
    // also names the next one to come, child 1 of the layout.
    EXPECT_EQ(Constants::coverIndex, 1);
    EXPECT_EQ(Constants::zombiesInCover, 2);
    EXPECT_TRUE(layout->child(0)->active_self());
    for (size_t k = 1; k < layout->child_count(); ++k)
        EXPECT_FALSE(layout->child(k)->active_self()) << k;
    // The table ends at index 19, so 20 and -1 are the nearest misses on either side. Both give
    // null instead of another level's layout, and group 4 of a four-group layout does the same.
    EXPECT_EQ(z->layout(20), nullptr);
    EXPECT_EQ(z->layout(-1), nullptr);
    EXPECT_EQ(cover_start::group_of(layout, 4), nullptr);
    // Night: the scene's sky is the night one.
    EXPECT_EQ(engine().find_component<eng::SceneEnvironment>()->sky, eng::SkyKind::Night);
}

// Closing the objective panel must not take the tutorial with it: the panel goes at the press,
// while the tutorial is still up right after and gone only some seconds later.
TEST_F(ZombieScene, TheFirstLevelShowsTheTutorialUntilAWhileAfterOk) {
    ZombiesHandler* z = start(0);
    ASSERT_TRUE(z && z->ok());
    ZombieGamePlayHandler* g = ZombieGamePlayHandler::instance.get();
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->tutorialPanel->active_self());
    eng::Node* ok = engine().scene().find_path("Gameplay HUD/Objective Dialogue/Panel/Ok");
    ASSERT_TRUE(ok);
    SceneUIManager::instance->ButtonPressed(ok);
    EXPECT_FALSE(z->objectivePanel->active_self());
    EXPECT_TRUE(g->tutorialPanel->active_self());
    // 660 frames, eleven seconds at sixty frames a second.
    frames(11 * 60);
    EXPECT_FALSE(g->tutorialPanel->active_self());
}

// The scene's environment set is the one the level's row names: the farm on levels 11 to 14.
TEST_F(ZombieScene, EachLevelShowsTheEnvironmentSetOfItsRow) {
    // The indexes sit on the edges of the farm range: 10 and 13 are levels 11 and 14, its first
    // and last, and 14 is the level after it, back in town.
    const std::pair<int, const char*> cases[] = {
        {0, "Town"}, {10, "Farm"}, {13, "Farm"}, {14, "Town"}};
    for (auto [level, shown] : cases) {
        ASSERT_TRUE(start(level)) << level;
        // Both sets are checked for each level, so a scene showing the two together fails as
        // surely as one showing the wrong one.
        for (const char* set : {"Town", "Farm"})
            EXPECT_EQ(engine().scene().find_path(set)->active_self(), std::string(set) == shown)
                << level << " " << set;
    }
}

// OK on the objective panel: the zombie scene's controller shows an interstitial once the
// advertisement delay has passed; a ZombieGamePlayHandler alone never does. Either way the
// panel goes.
TEST_F(ZombieScene, OkShowsAnInterstitialOnlyForZombiesHandlerAfterTheDelay) {
    struct Case {
        bool zombiesHandler;
        bool delayComplete;
        int interstitials;
    };
    const Case cases[] = {{true, true, 1}, {true, false, 0}, {false, true, 0}, {false, false, 0}};
    for (const Case& c : cases) {
        const std::string where = std::string(c.zombiesHandler ? "ZombiesHandler" : "alone") +
                                  (c.delayComplete ? ", delay complete" : ", delay running");
        int interstitials = 0;
        auto& hooks = screen_services::hooks();
        // The hooks are set before the scene loads, so an interstitial shown during the level
        // start would be counted too and break the expected number.
        hooks.show_interstitial_ads = [&] { ++interstitials; };
        hooks.is_delay_complete_for_ads = [&] { return c.delayComplete; };
        eng::Node* panel = nullptr;
        if (c.zombiesHandler) {
            ZombiesHandler* z = start(3);
            ASSERT_TRUE(z && z->ok()) << where;
            panel = z->objectivePanel.get();
            SceneUIManager::instance->ButtonPressed(
                engine().scene().find_path("Gameplay HUD/Objective Dialogue/Panel/Ok"));
        } else {
            // The lone case builds a bare scene with just the handler and a panel. There is no OK
            // button in it to press, so the handler's click method is called directly.
            Constants::levelSelected = 1;
            eng::Scene& s = engine().new_scene("Alone");
            auto* g = s.create_node("Level")->add_component<ZombieGamePlayHandler>();
            g->objectivePanel = panel = s.create_node("Objective");
            frames(1);
            ASSERT_TRUE(panel->active_self()) << where;
            g->OnObjectiveOkButtonClick();
        }
        EXPECT_EQ(interstitials, c.interstitials) << where;
        EXPECT_FALSE(panel->active_self()) << where;
        // The lambdas hold references to this pass's counter and case, so the hooks are emptied
        // before those go out of scope.
        hooks = {};
    }
}

// Plays a whole level group by group. Clearing group g, counted from zero, brings out group g + 1
// through gates[g], so four groups need three gates, and the fourth clearing ends the level
// instead. After the first clearing killCounter is 2 and coverIndex is 2; after the last
// killCounter is 8, the level's total.
TEST_F(ZombieScene, ClearedGroupsBringOutTheNextThroughItsGateAndTheLastKillEnds) {
    ZombiesHandler* z = start(9); // 8 zombies in groups of 2
    ASSERT_TRUE(z && z->ok());
    eng::Node* layout = z->layout(9);
    eng::Node* gates[] = {z->Toll1.get(), z->Toll2.get(), z->Toll3.get()};
    // The gates' animations start out disabled, so finding one enabled later shows that clearing a
    // group set it going.
    for (eng::Node* g : gates)
        EXPECT_FALSE(g->get_component<eng::Animation>()->enabled());
    for (int g = 0; g < 4; ++g) {
        SCOPED_TRACE(g);
        ASSERT_TRUE(layout->child(static_cast<size_t>(g))->active_self());
        kill_all(layout->child(static_cast<size_t>(g)));
        // The advance is checked one frame after the kills, which gives the handler an update to
        // notice that the group is empty.
        frames(1);
        EXPECT_EQ(Constants::killCounter, 2 * (g + 1));
        if (g < 3) {
            EXPECT_TRUE(layout->child(static_cast<size_t>(g + 1))->active_self());
            EXPECT_TRUE(gates[g]->get_component<eng::Animation>()->enabled());
            EXPECT_EQ(Constants::tempKillCounter, 0) << "the count restarts within the next group";
            EXPECT_EQ(Constants::coverIndex, g + 2);
            // The first later wave comes in bullet time, the scope raised; later ones do not.
            EXPECT_EQ(z->bullet_time(), g == 0);
            EXPECT_EQ(z->waveBanner->active_self(), g == 0);
            EXPECT_FLOAT_EQ(engine().time().time_scale, g == 0 ? z->bulletTimeScale : 1.0f);
            // Bullet time has to be over before the next group falls, or the next pass, which
            // expects none, would see this one's.
            frames(70); // a second and more of real time
            EXPECT_FALSE(z->bullet_time());
            EXPECT_FALSE(z->waveBanner->active_self());
            EXPECT_FLOAT_EQ(engine().time().time_scale, 1.0f);
        }
    }
    EXPECT_EQ(SceneUIManager::instance->outcome(), SceneUIManager::Outcome::Complete);
}

// Level 6 warns of zombies behind the player: with its last group, a MonsterTrigger round the
// post goes off (the player stands in it) and a zombie comes from behind, on the NPC core; the
// level ends when it falls too.
TEST_F(ZombieScene, TheAmbushComesFromBehindWithTheLastGroupAndCountsToTheTotal) {
    // Index 5 has a total of 4: three zombies in its two groups and one ambusher outside them.
    ZombiesHandler* z = start(5);
    ASSERT_TRUE(z && z->ok());
    eng::Node* ambush = z->ambush();
    ASSERT_TRUE(ambush);
    ASSERT_TRUE(ambush->get_component<MonsterTrigger>());
    EXPECT_FALSE(ambush->active_self()) << "hidden with the first group";
    eng::Node* layout = z->layout(5);
    ASSERT_EQ(layout->child_count(), 2u);
    kill_all(layout->child(0));
    // A few frames, because two things follow one another: the ambush node is shown with the last
    // group, then its trigger finds the player inside and goes off.
    frames(3);
    EXPECT_TRUE(ambush->active_self());
    EXPECT_EQ(ambush->get_component<eng::BoxCollider>(), nullptr) << "it went off, once";
    std::vector<eng::Node*> behind;
    // The ambusher is found by exclusion: tagged as flesh, walking as a zombie, yet not under the
    // layout that holds the cover groups.
    for (eng::Node* n : engine().find_all_with_tag("Flesh"))
        if (n->get_component<ZombieWalker>() && !n->is_descendant_of(layout)) behind.push_back(n);
    ASSERT_EQ(behind.size(), 1u);
    EXPECT_LT(behind[0]->position().z, -20.0f) << "behind the post";
    const auto& npcs = AI::registry();
    EXPECT_TRUE(std::any_of(npcs.begin(), npcs.end(), [&](const eng::Handle<AI>& a) {
        return a->node() == behind[0];
    })) << "the ambusher is on the NPC core";
    // Distance is taken from the world origin, which stands in for the player's post. Five seconds
    // later the zombie must be more than three units nearer.
    const float from = glm::length(behind[0]->position());
    frames(5 * 60);
    EXPECT_LT(glm::length(behind[0]->position()), from - 3) << "it comes for the player";
    kill_all(layout->child(1));
    // Both groups are down, three kills of four, so the level must still be open. This catches an
    // ending that counts only the cover groups.
    frames(1);
    EXPECT_EQ(SceneUIManager::instance->outcome(), SceneUIManager::Outcome::None)
        << "the ambusher still stands";
    // The ambusher is no child of a cover group, so kill_all on the layout cannot reach it; it
    // gets the same fatal hit directly.
    behind[0]->get_component<CharacterDamage>()->ApplyDamage(1000, {0, 0, 1}, {0, 3, 0}, nullptr,
                                                             true, false, nullptr, 0);
    frames(1);
    EXPECT_EQ(Constants::killCounter, 4);
    EXPECT_EQ(SceneUIManager::instance->outcome(), SceneUIManager::Outcome::Complete);
}

// The wave's bullet time raises the scope for the wave and leaves it up afterwards, also when
// the player had it up already (a press of the zoom toggles, so it must not press then).
TEST_F(ZombieScene, TheWaveRaisesTheScopeAndKeepsARaisedOneUp) {
    for (bool scopedBefore : {false, true}) {
        SCOPED_TRACE(scopedBefore ? "scoped before" : "unscoped before");
        ZombiesHandler* z = start(3);
        ASSERT_TRUE(z && z->ok());
        SceneUIManager::instance->ButtonPressed(
            engine().scene().find_path("Gameplay HUD/Objective Dialogue/Panel/Ok"));
        frames(10);
        if (scopedBefore) {
            // A press released after three frames is a tap, which leaves the scope up; the longer
            // wait lets it settle before the wave comes.
            InputControl::instance->Zoom(true);
            frames(3);
            InputControl::instance->Zoom(false);
            frames(30);
            ASSERT_TRUE(FPSPlayer::instance->zoomed);
        }
        kill_all(z->layout(3)->child(0));
        frames(5);
        EXPECT_TRUE(z->bullet_time());
        EXPECT_TRUE(FPSPlayer::instance->zoomed) << "during bullet time";
        // 120 frames is well past the end of bullet time, so the scope found raised here is no
        // longer held up by the wave.
        frames(120);
        EXPECT_FALSE(z->bullet_time());
        EXPECT_TRUE(FPSPlayer::instance->zoomed) << "after it";
    }
}

// Level index 2 has both its zombies in one group, so a single kill_all wins it.
TEST_F(ZombieScene, AZombieWinPaysCoinsOpensTheNextZombieLevelAndNoSharedCounter) {
    eng::Prefs& prefs = saved::game_prefs(engine());
    ZombiesHandler* z = start(2);
    ASSERT_TRUE(z && z->ok());
    kill_all(z->layout(2)->child(0));
    frames(400); // the end sequence
    ASSERT_EQ(SceneUIManager::instance->outcome(), SceneUIManager::Outcome::Complete);
    // The saved coins match this win's score exactly, so the payout was made once and on top of
    // nothing.
    EXPECT_EQ(prefs.get_int("totalCoins", 0), SceneUIManager::instance->totalscore);
    EXPECT_GT(prefs.get_int("totalCoins", 0), 0);
    // The key must be absent altogether, not merely zero: a zombie win records its progress under
    // zombieLevelReached, which holds 3, the index of the level just opened.
    EXPECT_FALSE(prefs.has_key("TotalLevels"));
    EXPECT_EQ(prefs.get_int("zombieLevelReached", 0), 3);
    EXPECT_TRUE(SceneUIManager::instance->rateUsDialogue->active_self())
        << "level 3 asks for a rating";
}

TEST_F(ZombieScene, NextAfterMountainThirtyEntersZombieLevelOneAsZombie) {
    // Index 29 is Mountain's thirtieth level. Stepping on from it changes the mode as well as the
    // level, which starts again at 0.
    Constants::modeSelected = "Mountain";
    Constants::mountainLevelSelected = 29;
    Constants::levelSelected = 29;
    EXPECT_EQ(scene_routes::advance_level(engine()), scene_routes::Advance::Zombie);
    EXPECT_EQ(Constants::modeSelected, "Zombie");
    EXPECT_EQ(Constants::levelSelected, 0);
    // Within Zombie, Next goes on level by level, and past the last to the menu.
    EXPECT_EQ(scene_routes::advance_level(engine()), scene_routes::Advance::Next);
    EXPECT_EQ(Constants::levelSelected, 1);
    // Only zombieLevelSelected is moved to the last index while levelSelected stays at 1, yet the
    // answer is Done: within this mode the place in the sequence is read from the zombie counter.
    Constants::zombieLevelSelected = 19;
    EXPECT_EQ(scene_routes::advance_level(engine()), scene_routes::Advance::Done);
}

// Runs the simulator through the shell and returns what it printed to standard output; error
// output is dropped so it cannot mix with the result line. A process that cannot be started gives
// an empty string, and the exit status is not looked at.
std::string run_sim(const std::string& args) {
    const std::string sim = std::string(SNIPER_BIN_DIR) + "/sniper-sim";
    FILE* p = popen((sim + " " + args + " 2>/dev/null").c_str(), "r");
    if (!p) return "";
    std::string out;
    char buf[4096];
    while (fgets(buf, sizeof buf, p))
        out += buf;
    pclose(p);
    return out;
}

// The zombies are no pushover: a player who never shoots is overrun, the bot is not.
TEST(ZombieSim, AStandingPlayerIsOverrunAndTheBotHoldsTheSameLevels) {
    if (!fs::exists(std::string(SNIPER_BIN_DIR) + "/sniper-sim"))
        GTEST_SKIP() << "sniper-sim is not built";
    // mkdtemp replaces the X characters in place, so the string must be writable and afterwards
    // holds the name of the directory really made. The simulator runs share it as their data
    // directory.
    std::string tmpl = (fs::temp_directory_path() / "zombie-sim-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    for (int level : {0, 9}) {
        for (bool bot : {false, true}) {
            // The bot plays to the end of the level, while the idle player gets a limit of 12000
            // frames in which to be overrun. The fixed seed keeps the runs repeatable.
            const std::string out =
                run_sim("--mode Zombie --level " + std::to_string(level) +
                        (bot ? " --autoplay" : " --frames 12000") + " --seed 1 --data-dir " + tmpl);
            ASSERT_NE(out.rfind('{'), std::string::npos) << out;
            // The result is taken from the last opening brace on, so it has to be a flat object
            // printed last; a nested object would cut it in the middle. Parsing is told not to
            // throw, so bad text ends in a failed comparison.
            const auto line = nlohmann::json::parse(out.substr(out.rfind('{')), nullptr, false);
            EXPECT_EQ(line["result"], bot ? "complete" : "over") << level << " " << out;
        }
    }
    // Takes the way in from Mountain through the real program: the bot wins index 29, goes on to
    // the next level, and the result must name the zombie scene at level 0.
    const std::string out =
        run_sim("--mode Mountain --level 29 --autoplay --then-next --seed 1 --data-dir " + tmpl);
    const auto line = nlohmann::json::parse(out.substr(out.rfind('{')), nullptr, false);
    EXPECT_EQ(line["next_scene"], "GamePlayZombie") << out;
    EXPECT_EQ(line["mode"], "Zombie") << out;
    EXPECT_EQ(line["level"], 0) << out;
    fs::remove_all(tmpl);
}

} // namespace
