// The shipped "GamePlay" scene and its level table, loaded through the game's boot.
#include "app/common/boot.h"
#include "booted_game.h"
#include "engine/physics/colliders.h"
#include "engine/ui/graphic.h"
#include "game/mission/LevelBuilder.h"
#include "game/mission/SceneUIManager.h"
#include "game/mission/mission_start.h"
#include "game/state/constants.h"
#include "game/state/saved_prefs.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Plays the shipped GamePlay scene and its Mountain levels inside the test process, then runs the
// separate sniper-sim program for whole missions. start() goes through the mission setup, loads
// the scene at once and runs one frame, so the tests that call it look at a level already built.
// The last test uses no fixture: it reads the JSON that each run prints and compares it with the
// saves left in a folder the runs share.
struct GamePlayScene : BootedGame {
    // A failure is recorded here and also returned as false, so callers wrap the call in
    // ASSERT_TRUE and stop before they touch a scene that did not load.
    bool start(int level) {
        std::string scene, error;
        if (!mission_start::setup(engine(), {.mode = "Mountain", .level = level}, scene, error)) {
            ADD_FAILURE() << error;
            return false;
        }
        EXPECT_EQ(scene, "GamePlay");
        if (!engine().load_scene_now(scene, &error)) {
            ADD_FAILURE() << error;
            return false;
        }
        engine().frame(1 / 60.0);
        return true;
    }
    // A tagged node counts only while its capsule collider exists and is enabled, so a body that
    // stays in the scene with its capsule off is not taken for a living animal.
    int living_animals() {
        int n = 0;
        for (eng::Node* a : engine().find_all_with_tag("AnimalFlesh"))
            if (auto* c = a->get_component<eng::CapsuleCollider>(); c && c->enabled()) ++n;
        return n;
    }
};

TEST_F(GamePlayScene, IsRegisteredAsBuildIndexOne) {
    EXPECT_EQ(game->content->scene_index("GamePlay"), 1);
}

TEST_F(GamePlayScene, EveryLevelOfTheTableFitsTheScene) {
    std::ifstream in(fs::path(SNIPER_CONTENT_DIR) / "levels/mountain.json");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<LevelEntry> levels;
    std::string error;
    ASSERT_TRUE(LevelBuilder::parse_levels(text.str(), "mountain.json", levels, error)) << error;
    ASSERT_EQ(levels.size(), 30u) << "one group per Mountain level index";
    // Exact kill targets for levels 0 to 9; the later levels are only checked for having enough
    // animals.
    const int first_totals[] = {2, 2, 3, 4, 4, 4, 5, 6, 6, 5};
    for (size_t i = 0; i < levels.size(); ++i) {
        if (i < 10) {
            EXPECT_EQ(levels[i].kills, first_totals[i]) << "level " << i;
        }
        // A group may hold more animals than the mission asks for, but never fewer: level 3 asks
        // for 4 kills and so needs at least 4 animals.
        EXPECT_GE(static_cast<int>(levels[i].animals.size()), levels[i].kills) << "level " << i;
    }
}

TEST_F(GamePlayScene, ALevelStartBuildsItsGroupAndPlacesThePlayerOnThePost) {
    ASSERT_TRUE(start(3));
    auto* builder = engine().find_component<LevelBuilder>();
    ASSERT_TRUE(builder);
    ASSERT_TRUE(builder->ok()) << builder->error();
    EXPECT_EQ(Constants::totalEnemies, 4);
    EXPECT_EQ(Constants::killCounter, 0);
    EXPECT_EQ(living_animals(), 4);
    ASSERT_TRUE(SceneUIManager::instance);
    eng::Node* player = engine().find("FPS Player");
    ASSERT_TRUE(player);
    const eng::Vec3 start = builder->levels()[3].start;
    EXPECT_NEAR(player->position().x, start.x, 0.01);
    EXPECT_NEAR(player->position().z, start.z, 0.01);
    // Half a second of frames lets the counter text update and the player settle, which is why the
    // position check below allows 0.5 instead of 0.01.
    for (int i = 0; i < 30; ++i)
        engine().frame(1 / 60.0);
    EXPECT_EQ(SceneUIManager::instance->killCounterText->text(), "0/4");
    EXPECT_NEAR(player->position().x, start.x, 0.5) << "the player stands on the post";
}

TEST_F(GamePlayScene, ChargersComeAtThePostAfterTheirDelay) {
    ASSERT_TRUE(start(15));
    eng::Node* player = engine().find("FPS Player");
    // Handles, not raw pointers, because a node may be destroyed during the 12 seconds that
    // follow; the loop at the end skips those that are gone.
    std::vector<std::pair<eng::Handle<eng::Node>, float>> before;
    for (eng::Node* a : engine().find_all_with_tag("AnimalFlesh"))
        before.emplace_back(a, glm::length(a->position() - player->position()));
    for (int i = 0; i < 60 * 12; ++i)
        engine().frame(1 / 60.0);
    // Keeps the largest gain of any one animal: going from 80 to 45 units away gives 35. Starting
    // at 0 means that animals running away do not count.
    float closed_in = 0;
    for (auto& [a, d] : before)
        if (a) closed_in = std::max(closed_in, d - glm::length(a->position() - player->position()));
    EXPECT_GT(closed_in, 30.0f) << "a charger ran at the post";
}

TEST(SniperSim, CoinsAndUnlocksInTheDataFolderAreTheSumsOfTheMissionsPlayed) {
    // A folder of this run's own: test runs side by side (other build folders) must not share it.
    std::string tmpl = (fs::temp_directory_path() / "mission-sim-sums-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so the string must be writable and the
    // path is taken from it only afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    const std::string sim = std::string(SNIPER_BIN_DIR) + "/sniper-sim";
    if (!fs::exists(sim)) GTEST_SKIP() << "sniper-sim is not built";
    int coins = 0, completed = 0;
    for (int level : {0, 1, 2}) {
        // All three runs get the same data folder, so coins and unlocks add up from one process to
        // the next, and the fixed seed is passed to each.
        const std::string cmd = sim + " --mode Mountain --level " + std::to_string(level) +
                                " --autoplay --seed 2 --data-dir " + dir.string() + " 2>/dev/null";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_TRUE(p);
        std::string out;
        char buf[4096];
        // The pipe is drained to its end before pclose, so the child cannot block on a full pipe
        // while the test waits for it.
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
        // Parsing starts at the last opening brace, which skips earlier output and works only
        // while the result object has no nested object. The final false turns a syntax error into
        // a discarded value instead of an exception.
        const auto line = nlohmann::json::parse(out.substr(out.rfind('{')), nullptr, false);
        ASSERT_FALSE(line.is_discarded()) << out;
        for (const char* key : {"mode", "level", "result", "kills", "target", "headshots", "score",
                                "coins", "unlocked", "frames", "sim_seconds", "wall_seconds"})
            EXPECT_TRUE(line.contains(key)) << key;
        // Only a completed mission adds to the expected sums. With 2 kills and 1 headshot its
        // score is 2 * 300 + 100 = 700, and the coins grow by the same 700.
        if (line["result"] == "complete") {
            ++completed;
            coins += line["score"].get<int>();
            EXPECT_EQ(line["score"].get<int>(),
                      line["kills"].get<int>() * 300 + line["headshots"].get<int>() * 100);
        }
        EXPECT_EQ(line["coins"].get<int>(), coins);
        // The unlock counter starts at 3 in an empty folder and rises by one per completed
        // mission, so two completed out of three end at 5.
        EXPECT_EQ(line["unlocked"].get<int>(), 3 + completed);
    }
    // Opened once the runs have ended, to check what was really saved and not just what the
    // program printed.
    auto prefs = eng::open_prefs(dir);
    EXPECT_EQ(prefs->get_int("totalCoins", 0), coins);
    EXPECT_EQ(saved::read_unlock_counter(*prefs), 3 + completed);
    fs::remove_all(dir);
}

} // namespace
