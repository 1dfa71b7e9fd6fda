// The shipped soldier scenes ("GamePlayDesert", "GamePlayMilitary") and their level table,
// loaded through the game's boot; the table reader's refusals; the bot on a task level.
#include "app/common/boot.h"
#include "booted_game.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "game/mission/DesertLevelBuilder.h"
#include "game/mission/Prisoner.h"
#include "game/mission/SceneUIManager.h"
#include "game/mission/TriggerHandler.h"
#include "game/mission/mission_start.h"
#include "game/state/constants.h"
#include "game/state/saved_prefs.h"
#include "game/targets/CharacterDamage.h"
#include "game/targets/EnemiesHandler.h"
#include "game/targets/ExplosiveObject.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Checks the Desert missions from the table on disk to the finished game: the JSON rules, the
// scenes built from it, the ways a level ends, and whole runs by the simulator program.
// shipped_table supplies the raw text, which some tests parse as it is and others edit first to
// provoke a refusal. The scene tests go through mission_start::setup and a scene load, then
// advance frames and read the outcome from Constants and SceneUIManager. Pointers into a scene
// must be fetched again after the next load.
std::string shipped_table() {
    std::ifstream in(fs::path(SNIPER_CONTENT_DIR) / "levels/desert.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Adds two ways into a level on top of the booted game: start for a level expected to run,
// start_refused for one the builder must turn down. Both call the setup first, because the load
// itself is given only a scene name and the level has to be chosen before it.
struct DesertScene : BootedGame {
    // Loads the level's scene as the menu would; the builder of the loaded scene.
    DesertLevelBuilder* start(int level, const std::string& scene_name = "") {
        std::string scene, error;
        if (!mission_start::setup(engine(), {.mode = "Desert", .level = level}, scene, error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        if (!scene_name.empty()) scene = scene_name;
        if (!engine().load_scene_now(scene, &error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        builder_ = engine().find_component<DesertLevelBuilder>();
        frames(1);
        return builder_.get();
    }
    // Loads the level's scene and keeps the builder's verdict; a refused level leaves for the
    // menu at the end of its first frame.
    void start_refused(int level, const std::string& scene_name, const std::string& expected) {
        std::string scene, error;
        ASSERT_TRUE(
            mission_start::setup(engine(), {.mode = "Desert", .level = level}, scene, error))
            << error;
        ASSERT_TRUE(engine().load_scene_now(scene_name.empty() ? scene : scene_name, &error))
            << error;
        auto* builder = engine().find_component<DesertLevelBuilder>();
        ASSERT_TRUE(builder);
        // The verdict is read before a frame runs: the builder has already decided during the
        // load, and the refused scene is soon replaced.
        EXPECT_FALSE(builder->ok());
        EXPECT_NE(builder->error().find(expected), std::string::npos) << builder->error();
        frames(2);
        EXPECT_EQ(engine().scene().name(), "MainMenu") << "never a mission that cannot end";
    }
    eng::Handle<DesertLevelBuilder> builder_;
};

TEST(DesertTable, EveryLevelIndexHasItsEntryTotalAndAWayToEnd) {
    std::vector<DesertLevel> levels;
    std::string error;
    ASSERT_TRUE(DesertLevelBuilder::parse_levels(shipped_table(), "desert.json", levels, error))
        << error;
    ASSERT_EQ(levels.size(), 30u);
    const int first_totals[] = {2, 2, 3, 4, 4, 4, 5, 6, 6, 5};
    for (int i = 0; i < 30; ++i) {
        const DesertLevel& l = levels[static_cast<size_t>(i)];
        ASSERT_EQ(l.index, i) << "every index has an entry of its own";
        if (i < 10) {
            EXPECT_EQ(l.kills, first_totals[i]) << "level " << i;
        }
        EXPECT_EQ(l.scene, i <= 20 ? "GamePlayDesert" : "GamePlayMilitary") << "level " << i;
        EXPECT_GE(static_cast<int>(l.spawns.size()), l.kills) << "level " << i;
        // Adds up what can raise the kill count. A prisoner brings his guards plus one for his
        // escape, so one with three guards is worth 4. Fewer targets than kills would make a level
        // that cannot be finished.
        int targets = static_cast<int>(l.soldiers.size() + l.vehicles.size());
        for (const DesertPrisoner& p : l.prisoners)
            targets += static_cast<int>(p.guards.size()) + 1; // his guards and his escape
        EXPECT_GE(targets, l.kills) << "level " << i << " has enough targets for its total";
        if (!l.prisoners.empty()) {
            // Freeing him is the task: no spare target can make up for his escape, and no
            // path soldier brings replacements.
            EXPECT_EQ(targets, l.kills) << "level " << i;
            for (const DesertSoldier& s : l.soldiers)
                EXPECT_EQ(s.kind, "npc") << "level " << i;
        }
        // A head shot cannot take the last target: each level keeps a vehicle or a drum.
        EXPECT_TRUE(!l.vehicles.empty() || !l.explosives.empty()) << "level " << i;
    }
    // Both the tag and the "post" floor must match; the right tag on another floor is not enough.
    auto has_volume = [&](int level, const char* tag) {
        for (const DesertVolume& v : levels[static_cast<size_t>(level)].volumes)
            if (v.tag == tag && v.floor == "post") return true;
        return false;
    };
    EXPECT_TRUE(has_volume(10, "Chip")) << "level 10 ends with the chip";
    EXPECT_TRUE(has_volume(11, "ComputerHackTrigger")) << "level 11 ends with the hack";
    EXPECT_EQ(levels[12].prisoners.size(), 1u) << "a prisoner to free in the desert";
    EXPECT_EQ(levels[25].prisoners.size(), 1u) << "and at the base";
}

// One way to spoil the table, with the words its refusal must contain. Besides "drop", the edit
// "no kills" is also a marker and not JSON; it removes the field of that name.
struct BadTable {
    const char* name;
    const char* edit; // a JSON patch of levels[3] (merged), or "drop" to remove entry 3
    const char* expected;
};

class DesertTableRefuses : public ::testing::TestWithParam<BadTable> {};

TEST_P(DesertTableRefuses, NamingFileEntryAndField) {
    const BadTable& c = GetParam();
    nlohmann::json doc = nlohmann::json::parse(shipped_table());
    // Position 3 in the JSON also holds level index 3, which is why removing it leaves a gap at
    // levels[3] further down. Erasing the element ends the life of this reference, so the drop
    // branch must not touch entry afterwards.
    nlohmann::json& entry = doc["levels"][3];
    // A merge patch replaces arrays whole: a patch with one volume leaves the entry with just that
    // volume, so the error path reads volumes[0].
    if (std::string(c.edit) == "drop")
        doc["levels"].erase(3);
    else if (std::string(c.edit) == "no kills")
        entry.erase("kills");
    else
        entry.merge_patch(nlohmann::json::parse(c.edit));
    std::vector<DesertLevel> levels;
    std::string error;
    const bool ok =
        DesertLevelBuilder::parse_levels(doc.dump(), "levels/desert.json", levels, error);
    if (std::string(c.edit) == "drop") {
        // The table itself reads; the scene refuses the level (DesertScene below).
        ASSERT_TRUE(ok) << error;
        // Parsed levels are placed by index, not packed together: the slot of the removed entry
        // remains, and its index of -1 marks it as empty.
        EXPECT_EQ(levels[3].index, -1);
        return;
    }
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("levels/desert.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_TRUE(levels.empty()) << "nothing half-read";
}

// The cases spoil level 3 in different ways. IndexTwice gives it the index 2 that another entry
// already has, IndexOutOfRange uses the first number past 0..29, and the nested cases check that
// the error path leads down to the prisoner or guard. MissingEntry expects no text, because the
// test returns before comparing it.
INSTANTIATE_TEST_SUITE_P(
    Table, DesertTableRefuses,
    ::testing::Values(
        BadTable{"NoKillTotal", "no kills", "levels[3]: field 'kills'"},
        BadTable{"UnknownVolumeTag", R"({"volumes": [{"tag": "LaunchTrigger", "at": [0, 0]}]})",
                 "levels[3].volumes[0]: field 'tag'"},
        BadTable{"IndexTwice", R"({"index": 2})", "level index 2 is given twice"},
        BadTable{"WrongScene", R"({"scene": "GamePlayMilitary"})", "is played in GamePlayDesert"},
        BadTable{"IndexOutOfRange", R"({"index": 30})", "field 'index'"},
        BadTable{"UnknownKey", R"({"enemies": 3})", "enemies"},
        BadTable{"SoldierFarAway", R"({"soldiers": [{"at": [1e9, 0]}]})",
                 "levels[3].soldiers[0]: field 'at'"},
        BadTable{"UnknownLight", R"({"light": "noon"})", "field 'light'"},
        BadTable{"VehicleKind", R"({"vehicles": [{"kind": "Tank", "at": [0, 0]}]})",
                 "field 'kind'"},
        BadTable{
            "LongObjective",
            R"({"objective": "Take every chip, hack every computer, open every door and then walk all the way home"})",
            "field 'objective'"},
        BadTable{"PrisonerWithoutGuards",
                 R"({"prisoners": [{"at": [0, 0], "route": [[5, 5]], "guards": []}]})",
                 "levels[3].prisoners[0]: field 'guards'"},
        BadTable{"PrisonerWithNowhereToRun",
                 R"({"prisoners": [{"at": [0, 0], "guards": [{"at": [2, 0]}]}]})",
                 "levels[3].prisoners[0]: field 'route'"},
        BadTable{
            "GuardOnPatrol",
            R"({"prisoners": [{"at": [0, 0], "route": [[5, 5]], "guards": [{"at": [2, 0], "path": [[3, 3]]}]}]})",
            "levels[3].prisoners[0].guards[0]"},
        BadTable{"MissingEntry", "drop", ""}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(DesertScene, EachSceneHoldsOneScreenAndItsLevelsStart) {
    struct Case {
        int level;
        const char* scene;
    };
    // The picks cover both ends of each scene's range, 0 and 20, then 21 and 29, with the hack
    // level 11 in between.
    for (const Case c :
         {Case{0, "GamePlayDesert"}, Case{11, "GamePlayDesert"}, Case{20, "GamePlayDesert"},
          Case{21, "GamePlayMilitary"}, Case{29, "GamePlayMilitary"}}) {
        DesertLevelBuilder* builder = start(c.level);
        ASSERT_TRUE(builder) << c.level;
        ASSERT_TRUE(builder->ok()) << builder->error();
        EXPECT_EQ(engine().scene().name(), c.scene);
        EXPECT_EQ(engine().find_components<SceneUIManager>(true).size(), 1u) << c.scene;
        const DesertLevel& entry = builder->levels()[static_cast<size_t>(c.level)];
        EXPECT_EQ(Constants::totalEnemies, entry.kills) << "level " << c.level;
        ASSERT_TRUE(builder->group());
        EXPECT_TRUE(builder->group()->active_self()) << "the handler showed the level's group";
        eng::Node* player = engine().find("FPS Player");
        EXPECT_NEAR(player->position().x, entry.start.x, 0.01);
        EXPECT_NEAR(player->position().z, entry.start.z, 0.01);
        // After one frame the player was still at the start point to within 0.01. A second later
        // he may have drifted, so the tolerance widens to 2.5, and the height check shows that he
        // has not fallen from the tower.
        frames(60);
        EXPECT_NEAR(player->position().x, entry.start.x, 2.5) << "the player stands on the tower";
        EXPECT_GT(player->position().y, 10.0f) << "a high position";
        EXPECT_EQ(SceneUIManager::instance->killCounterText->text(),
                  "0/" + std::to_string(entry.kills));
        EXPECT_GE(static_cast<int>(engine().find_all_with_tag("Flesh").size()),
                  static_cast<int>(entry.soldiers.size()));
    }
}

TEST_F(DesertScene, ALevelOfTheOtherSceneIsRefusedAndLeadsToTheMenu) {
    // Level 22 is in the table but belongs to GamePlayMilitary, so forcing the other scene makes
    // the builder reject the index.
    start_refused(22, "GamePlayDesert", "level index 22 is not played in this scene (0..20)");
}

TEST_F(DesertScene, AMissingKillTotalRefusesTheLevelInsteadOfKeepingTheLastOne) {
    // A table without level 3, in a content folder of its own.
    const fs::path content = dir / "content";
    fs::create_directories(content);
    fs::copy(SNIPER_CONTENT_DIR, content, fs::copy_options::recursive);
    nlohmann::json doc = nlohmann::json::parse(shipped_table());
    doc["levels"].erase(3);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the second boot reads it.
    std::ofstream(content / "levels/desert.json") << doc.dump();
    game.reset();
    std::string error;
    game = eng::boot({.seed = 3, .data_dir = dir / "data", .content_dir = content}, error);
    ASSERT_TRUE(game) << error;
    // Level 3 normally has a total of 4. If it started without its entry, it would keep this 6 and
    // end at the wrong count.
    Constants::totalEnemies = 6; // left by an earlier mission
    start_refused(3, "", "levels/desert.json has no entry (and no kill total) for level index 3");
}

// Walks the player into the first volume tagged `tag` of the level's group.
void enter_volume(eng::Engine& engine, const char* tag) {
    eng::Node* volume = nullptr;
    for (eng::Node* n : engine.find_all_with_tag(tag))
        volume = n;
    ASSERT_TRUE(volume) << tag;
    // The player is put straight into the volume, 0.2 above its position, instead of being steered
    // there.
    engine.find("FPS Player")->set_position(volume->position() + eng::Vec3{0, 0.2f, 0});
}

TEST_F(DesertScene, LevelElevenEndsWhenTheComputerHackIsFull) {
    ASSERT_TRUE(start(11));
    ASSERT_TRUE(SceneUIManager::instance);
    enter_volume(engine(), "ComputerHackTrigger");
    // Half a second brings up the bar, six more seconds fill it, and a further three bring the end
    // screen.
    frames(30);
    auto* hack = engine().find("FPS Player")->get_component<TriggerHandler>();
    ASSERT_TRUE(hack);
    EXPECT_TRUE(hack->performComputerHack);
    EXPECT_TRUE(hack->hackProgressPanel->active_self()) << "the bar is on screen";
    EXPECT_EQ(SceneUIManager::instance->objectiveText->text(), "Hack the computer on your tower");
    frames(60 * 6);
    EXPECT_TRUE(Constants::computerHack);
    frames(60 * 3);
    EXPECT_TRUE(SceneUIManager::instance->end_shown());
    EXPECT_EQ(SceneUIManager::instance->outcome(), SceneUIManager::Outcome::Complete);
}

TEST_F(DesertScene, LevelTenNeedsTheChipBesideItsKills) {
    ASSERT_TRUE(start(10));
    EXPECT_FALSE(Constants::haveChip) << "reset at the level's start";
    // Setting the counter directly replaces shooting the targets, which leaves the chip as the
    // only thing missing.
    Constants::killCounter = Constants::totalEnemies; // every target down, no chip yet
    frames(60 * 3);
    EXPECT_FALSE(SceneUIManager::instance->end_shown());
    enter_volume(engine(), "Usable");
    frames(60 * 3);
    EXPECT_TRUE(Constants::haveChip);
    EXPECT_TRUE(SceneUIManager::instance->end_shown()) << "the chip's task check completes it";
}

// Level 12 holds a prisoner kneeling among three guards; its other targets are a patrol and a
// car. The total counts them all and his escape.
struct PrisonerLevel : DesertScene {
    static constexpr int kLevel = 12;
    Prisoner* prisoner = nullptr;
    void SetUp() override {
        DesertScene::SetUp();
        ASSERT_TRUE(start(kLevel));
        ASSERT_TRUE(builder_->ok()) << builder_->error();
        prisoner = engine().find_component<Prisoner>();
        ASSERT_TRUE(prisoner);
        ASSERT_EQ(prisoner->guards.size(), 3u);
    }
    // Delivers 1000 damage in one call, without aiming or firing, so a test can remove one target
    // at an exact moment.
    static void kill(eng::Node* soldier) {
        ASSERT_TRUE(soldier);
        auto* body = soldier->get_component<CharacterDamage>();
        ASSERT_TRUE(body);
        body->ApplyDamage(1000, {0, 0, 1}, {0, 0, 0}, nullptr, true, false, nullptr, 0);
    }
    // Kills the guards at 0 to n - 1, so n may be at most 3 on this level, and 0 leaves them all
    // standing. After kill_guards(2) the survivor is guard 2.
    void kill_guards(size_t n) {
        for (size_t i = 0; i < n; ++i)
            kill(prisoner->guards[i].get());
    }
    // The patrol and the car: what the level holds besides him and his guards.
    void kill_the_rest() {
        // Guards carry CharacterDamage too, so each soldier found is compared with the guard list
        // and skipped on a match.
        for (CharacterDamage* c : engine().find_components<CharacterDamage>()) {
            const bool guard = std::any_of(prisoner->guards.begin(), prisoner->guards.end(),
                                           [&](const auto& g) { return g.get() == c->node(); });
            if (!guard) kill(c->node());
        }
        for (eng::Node* car : engine().find_all_with_tag("Car"))
            car->get_component<ExplosiveObject>()->ApplyDamage(1);
    }
    // Frames until he has escaped (at most 30 s); false if he never does.
    bool run_until_escaped() {
        // The state is tested before each frame, so the loop stops right after the frame of the
        // escape and runs no frame if he has already escaped. The limit is 60 * 30 = 1800 frames.
        for (int i = 0; i < 60 * 30 && prisoner->state() != Prisoner::State::Escaped; ++i)
            frames(1);
        return prisoner->state() == Prisoner::State::Escaped;
    }
};

TEST_F(PrisonerLevel, StaysWhileGuardedRunsWhenFreeAndHisEscapeEndsTheLevelAndHidesHim) {
    EXPECT_EQ(SceneUIManager::instance->objectiveText->text(),
              "Free the prisoner: shoot his guards, never him");
    eng::Node* him = prisoner->node();
    const eng::Vec3 held_at = him->position();
    kill_the_rest();
    kill_guards(2);
    frames(60 * 10);
    EXPECT_EQ(prisoner->state(), Prisoner::State::Held) << "one guard still stands over him";
    EXPECT_LT(glm::distance(him->position(), held_at), 0.01f);

    kill(prisoner->guards[2].get());
    // With the other targets gone, the third guard brings the count to one below the total. If the
    // total left out the escape, the level would already be complete here.
    EXPECT_EQ(Constants::killCounter, Constants::totalEnemies - 1) << "only his escape is left";
    // The checks sample his way out: rising after half a second, running after one and a half, and
    // more than 2 units away after two and a half.
    frames(30);
    EXPECT_EQ(prisoner->state(), Prisoner::State::Rising);
    frames(60);
    EXPECT_EQ(prisoner->state(), Prisoner::State::Running);
    frames(60);
    EXPECT_GT(glm::distance(him->position(), held_at), 2.0f) << "he runs";
    EXPECT_FALSE(SceneUIManager::instance->end_shown());

    ASSERT_TRUE(run_until_escaped());
    EXPECT_EQ(Constants::killCounter, Constants::totalEnemies) << "his escape counts as a kill";
    EXPECT_EQ(SceneUIManager::instance->outcome(), SceneUIManager::Outcome::Complete);
    eng::Node* escape = nullptr;
    for (eng::Node* n : engine().find_all_with_tag("Escape"))
        escape = n;
    ASSERT_TRUE(escape);
    EXPECT_LT(glm::distance(eng::Vec2(him->position().x, him->position().z),
                            eng::Vec2(escape->position().x, escape->position().z)),
              2.5f)
        << "he escaped at the escape point";
    // 60 * 19 / 10 is 114 frames, or 1.9 seconds; the 12 that follow make 126, or 2.1 seconds. The
    // two checks close in on the two-second mark from both sides.
    frames(60 * 19 / 10);
    EXPECT_TRUE(him->active_self()) << "seen for two seconds at the point";
    frames(12);
    EXPECT_FALSE(him->active_self()) << "then hidden";
    frames(60);
    EXPECT_EQ(Constants::killCounter, Constants::totalEnemies) << "counted once";
}

TEST_F(PrisonerLevel, ShotsAtHimLandOnHimAndFailTheMissionUntilHeIsSafe) {
    // He is in the line of fire: a ray from the post toward his middle kneeling, or his head
    // once he runs, meets him first.
    auto ray_meets_him = [&](float height) {
        const eng::Node* cam = engine().find("FPS Player")->find_child("Look/Main Camera");
        const eng::Vec3 at = prisoner->node()->position() + eng::Vec3{0, height, 0};
        auto hit = engine().service<eng::PhysicsSystem>()->line_cast(cam->position(), at);
        // Looking up through the parents accepts a hit on a collider below his node as well as one
        // on the node itself.
        return hit && hit->node && hit->node->get_component_in_parent<Prisoner>() == prisoner;
    };
    EXPECT_TRUE(ray_meets_him(0.7f));

    struct Case {
        const char* when;
        size_t guards_down;
        bool escaped;
        bool fails;
    };
    // The number of guards down decides his state: with none he stays kneeling, with three he gets
    // up and runs, and the last case waits until he is through.
    for (const Case c : {Case{"held", 0, false, true}, Case{"running", 3, false, true},
                         Case{"escaped", 3, true, false}}) {
        SCOPED_TRACE(c.when);
        // SetUp has already loaded the level for the first case. The later ones load it afresh and
        // must fetch the prisoner again, because the old pointer belongs to the previous scene.
        if (std::string(c.when) != "held") {
            ASSERT_TRUE(start(kLevel));
            prisoner = engine().find_component<Prisoner>();
            ASSERT_TRUE(prisoner);
        }
        kill_guards(c.guards_down);
        frames(60 * 2);
        if (c.escaped) {
            ASSERT_TRUE(run_until_escaped());
        }
        // The higher ray needs him standing, so it is tried only while he runs and skipped when he
        // kneels or has escaped.
        if (prisoner->state() == Prisoner::State::Running) {
            EXPECT_TRUE(ray_meets_him(1.75f)) << "his head too, once he stands";
        }
        const int kills = Constants::killCounter;
        // The shot is reported to him directly with an empty hit, so this part tests his reaction
        // and not the aim, which the rays cover.
        prisoner->OnShot(ShotHit{});
        const eng::Vec3 at = prisoner->node()->position();
        frames(60 * 3);
        SceneUIManager* screen = SceneUIManager::instance.get();
        EXPECT_EQ(Constants::killCounter, kills) << "a shot prisoner counts nothing";
        if (!c.fails) {
            // The patrol and the car are still alive here, so None shows that the shot neither
            // fails the mission nor completes it.
            EXPECT_EQ(screen->outcome(), SceneUIManager::Outcome::None);
            continue;
        }
        EXPECT_EQ(prisoner->state(), Prisoner::State::Shot);
        EXPECT_LT(glm::distance(prisoner->node()->position(), at), 0.01f) << "he lies still";
        EXPECT_EQ(screen->outcome(), SceneUIManager::Outcome::Over);
        EXPECT_TRUE(screen->end_shown());
        EXPECT_EQ(screen->taskMessage->text(), Prisoner::kShotMessage) << "told at once";
        const eng::Node* hint = screen->gameOverDialogue->find_child("Panel/Hint");
        ASSERT_TRUE(hint);
        EXPECT_EQ(hint->get_component<eng::Text>()->text(), Prisoner::kShotMessage)
            << "and on the failed dialog";
    }
}

// The bot plays a task level of each scene (walking into the volume on level 11), the prisoner
// level (without a shot at him) and one of the base; what it earned is what the store holds
// afterwards.
TEST(DesertSim, TheBotWinsTaskLevelsAndTheStoreHoldsTheirSums) {
    // mkdtemp overwrites the six X characters in place, so the path is copied into dir only after
    // the call.
    std::string tmpl = (fs::temp_directory_path() / "desert-sim-sums-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    const std::string sim = std::string(SNIPER_BIN_DIR) + "/sniper-sim";
    if (!fs::exists(sim)) GTEST_SKIP() << "sniper-sim is not built";
    // Grows by each run's score. The runs share one data folder, so each must report the sum so
    // far and not just its own score.
    int coins = 0;
    for (int level : {10, 11, 12, 21}) {
        const std::string cmd = sim + " --mode Desert --level " + std::to_string(level) +
                                " --autoplay --seed 2 --data-dir " + dir.string() + " 2>/dev/null";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_TRUE(p);
        std::string out;
        char buf[4096];
        // The output is read to its end before pclose, since a child facing a full pipe would
        // block while the parent waits for it.
        while (fgets(buf, sizeof buf, p))
            out += buf;
        EXPECT_EQ(pclose(p), 0) << out;
        // The text from the last opening brace on is taken as the result, which works as long as
        // that object holds no nested one. With exceptions off, bad JSON comes back as a discarded
        // value, and the ASSERT can then print the output.
        const auto line = nlohmann::json::parse(out.substr(out.rfind('{')), nullptr, false);
        ASSERT_FALSE(line.is_discarded()) << out;
        EXPECT_EQ(line["result"], "complete") << out;
        coins += line["score"].get<int>();
        EXPECT_EQ(line["coins"].get<int>(), coins);
    }
    auto prefs = eng::open_prefs(dir);
    EXPECT_EQ(prefs->get_int("totalCoins", 0), coins);
    // The count starts at 1 and each of the four wins adds 1, giving 5.
    EXPECT_EQ(prefs->get_int("TotalLevels", 0), 1 + 4);
    fs::remove_all(dir);
}

} // namespace
