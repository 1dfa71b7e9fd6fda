#include "app/common/boot.h"
#include "app/sniper-sim/range_bot.h"
#include "engine/core/engine.h"
#include "game/range/RangeTarget.h"
#include "game/weapon/PlayerWeapons.h"
#include "game/weapon/WeaponBehavior.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <set>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct RangeBotTest : ::testing::Test {
    fs::path data = fs::temp_directory_path() / ("sniper-rangebot-" + std::to_string(::getpid()));
    std::unique_ptr<eng::Game> game;

    void TearDown() override {
        game.reset();
        fs::remove_all(data);
    }
    eng::Engine& start(const std::string& scene, uint64_t seed = 1) {
        std::string error;
        game =
            eng::boot({.seed = seed, .data_dir = data, .content_dir = SNIPER_CONTENT_DIR}, error);
        EXPECT_TRUE(game) << error;
        EXPECT_TRUE(game->engine->load_scene_now(scene, &error)) << error;
        return *game->engine;
    }
};

// Rounds the rig's weapons hold, magazine and reserve, in weapon order.
std::vector<int> rounds_held(const eng::Engine& e) {
    std::vector<int> out;
    const PlayerWeapons* pw = e.find_component<PlayerWeapons>(true);
    for (int i = 0; pw && i < pw->weapon_count(); ++i) {
        const WeaponBehavior* w = pw->weapon_at(i);
        out.push_back(w ? w->bulletsLeft + w->ammo : -1);
    }
    return out;
}

int target_hits(const eng::Engine& e) {
    int n = 0;
    for (const RangeTarget* t : e.find_components<RangeTarget>(true))
        n += t->hits;
    return n;
}

// The walk down the line, out to 100 m (scoped from 50 m, the wheel zoomed in at 100 m):
// every weapon of the rig comes up with its number key, fires and knocks a target down,
// within a bounded number of fixed steps.
TEST_F(RangeBotTest, EveryWeaponOfTheRigFiresAndHitsOnTheRange) {
    eng::Engine& e = start("Range");
    const std::vector<int> before = rounds_held(e);
    ASSERT_EQ(before.size(), 6u);
    eng::Node* player = e.find("FPS Player");
    ASSERT_NE(player, nullptr);
    const eng::Vec3 start_at = player->position();

    constexpr long kCap = 60L * 135; // the plan takes about 2 minutes of game time
    const RangeRun run =
        run_range_bot(e, 7, kCap, {.farthest_metres = 100, .wheel_zoom_metres = 100});
    EXPECT_TRUE(run.error.empty()) << run.error;
    EXPECT_TRUE(run.ok) << run.json_line();
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_LE(run.frames, kCap);
    ASSERT_EQ(run.weapons.size(), 6u);
    EXPECT_EQ(run.weapons_fired, 6);
    EXPECT_EQ(run.weapons_hit, 6);

    // Shots are what the HUD showed leaving the magazines: exactly the rounds the weapons
    // no longer hold (the stations keep clear of the ammunition table).
    const std::vector<int> after = rounds_held(e);
    for (size_t i = 0; i < run.weapons.size(); ++i) {
        SCOPED_TRACE(run.weapons[i].name);
        EXPECT_TRUE(run.weapons[i].selected);
        EXPECT_EQ(run.weapons[i].shots, before[i] - after[i]);
        EXPECT_GT(run.weapons[i].hits, 0);
        EXPECT_LE(run.weapons[i].hits, run.weapons[i].shots * 8); // at most one per pellet
    }
    // A knock-down is a registered hit on a standing target, so never more than the targets
    // counted themselves.
    EXPECT_LE(run.hits, target_hits(e));

    // The trigger kinds the rig offers were all recognised, and a scoped shot landed far out.
    std::set<std::string> modes;
    float farthest = 0;
    for (const auto& w : run.weapons) {
        modes.insert(w.modes.begin(), w.modes.end());
        farthest = std::max(farthest, w.farthest_hit);
    }
    EXPECT_EQ(modes, (std::set<std::string>{"automatic", "burst", "single"}));
    EXPECT_GE(farthest, 95.0f);

    // It walked between stations, and ended its last one off the starting spot.
    EXPECT_GT(glm::length(player->position() - start_at), 0.5f);

    // The report sniper-sim prints.
    const nlohmann::json j = nlohmann::json::parse(run.json_line());
    EXPECT_EQ(j["scene"], "Range");
    EXPECT_EQ(j["frames"], run.frames);
    EXPECT_EQ(j["weapons"], 6);
    EXPECT_EQ(j["shots"], run.shots);
    EXPECT_EQ(j["hits"], run.hits);
    EXPECT_NEAR(j["sim_seconds"].get<double>(), run.frames / 60.0, 0.1);
    EXPECT_TRUE(j.contains("wall_seconds"));
    EXPECT_FALSE(j.contains("error"));
}

// A scene without the player rig is a clean failure that says what is missing, and an unknown
// scene is a bad argument.
TEST_F(RangeBotTest, SceneWithoutTheRigFailsSayingSo) {
    eng::Engine& e = start("Test");
    const RangeRun run = run_range_bot(e, 1, 600);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.exit_code(), 1);
    EXPECT_NE(run.error.find("no player rig"), std::string::npos) << run.error;
    EXPECT_LT(run.frames, 600);
    EXPECT_EQ(nlohmann::json::parse(run.json_line())["error"], run.error);

    EXPECT_EQ(run_range_autoplay(e, *game->content, "No Such Scene", 10, 1), 2);
}

} // namespace
