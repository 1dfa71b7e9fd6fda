// Mission benchmarks:
// - LevelBuild: building a level's group of animals from the level table (parse, start
//   points, ground heights, the sight-line search that keeps every animal visible from the
//   post, paths and charge set-up) against instantiating the same prefabs at the same spots
//   directly. The ratio is the price of the data-driven, checked level builder.
// - GamePlayLoad: loading the mission scene whole and running its first frame (where the
//   level's group is built), measured against its goal alone.
// - ZombieLoad: the zombie scene the same way, at its largest level.
// - DesertLoad, MilitaryLoad: the soldier scenes loaded whole and their first frame run (the
//   level table read and checked, the level's group built and shown), beside a bare read and
//   parse of the same scene file: the share of the load that is more than reading the file.
//
// Whole-run figures come from the simulator (Release):
//   sniper-sim --mode Desert --all-levels --autoplay --seed 1..3
//   GamePlayDesert / GamePlayMilitary loads 0.02-0.05 s; 30 missions, 570-590 s of game time
//   at 222-278x (169-252x with the machine at load 25-40; bench/RESULTS.md)
//   DesertLoad_Ours 11.3 ms vs 0.91 ms, MilitaryLoad_Ours 12.1 ms vs 1.36 ms (median of 3)
//   sniper-sim --mode Mountain --all-levels --autoplay --seed 1..3
//   GamePlay load 0.01-0.02 s; 30 missions, 1130-1170 s of game time at 344-352x (slowest
//   mission 286x)
//
// Last figures (level index 20: 8 animals, Release, median of 3):
//   LevelBuild_Ours 1726 us, LevelBuild_Baseline 1176 us, ratio 1.47
//   build/h-mission-rel/bin/sniper-bench --benchmark_filter=LevelBuild --benchmark_repetitions=3
#include "app/common/boot.h"
#include "engine/render/components.h"
#include "game/mission/LevelBuilder.h"
#include "game/mission/LevelHandler.h"
#include "game/state/constants.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

constexpr int kLevel = 20;

struct World {
    std::unique_ptr<eng::Game> game;
    std::vector<LevelEntry> levels;
    World() {
        std::string error;
        const auto dir = std::filesystem::temp_directory_path() / "sniper-bench-mission";
        game = eng::boot({.seed = 1, .data_dir = dir, .content_dir = SNIPER_CONTENT_DIR}, error);
        std::ifstream in(std::filesystem::path(SNIPER_CONTENT_DIR) / "levels/mountain.json");
        std::stringstream text;
        text << in.rdbuf();
        LevelBuilder::parse_levels(text.str(), "mountain.json", levels, error);
    }
};

World& world() {
    static World w;
    return w;
}

// The scene's terrain, as GamePlay.json has it.
eng::Terrain* make_terrain(eng::Scene& s) {
    auto* t = s.create_node("Terrain")->add_component<eng::Terrain>();
    t->cells = 128;
    t->size = 1400;
    t->height = 70;
    t->seed = 7;
    t->feature_size = 300;
    t->height_at({0, 0, 0}); // the height-field is built outside the timed part
    return t;
}

void LevelBuild_Ours(benchmark::State& state) {
    eng::Engine& engine = *world().game->engine;
    Constants::modeSelected = "Mountain";
    Constants::levelSelected = kLevel;
    for (auto _ : state) {
        state.PauseTiming();
        eng::Scene& s = engine.new_scene("GamePlay");
        eng::Terrain* terrain = make_terrain(s);
        eng::Node* level = s.create_node("Level");
        level->set_active(false);
        auto* handler = level->add_component<LevelHandler>();
        auto* builder = level->add_component<LevelBuilder>();
        builder->terrain = terrain;
        builder->levelHandler = handler;
        builder->groupsRoot = level;
        state.ResumeTiming();
        level->set_active(true); // reads and checks the table, makes the start points
        builder->on_start();     // the group, as at mission start
        benchmark::DoNotOptimize(builder->group());
    }
}

void LevelBuild_Baseline(benchmark::State& state) {
    eng::Engine& engine = *world().game->engine;
    const LevelEntry& entry = world().levels.at(kLevel);
    for (auto _ : state) {
        state.PauseTiming();
        eng::Scene& s = engine.new_scene("GamePlay");
        eng::Terrain* terrain = make_terrain(s);
        state.ResumeTiming();
        eng::Node* group = s.create_node("Group");
        for (const LevelAnimal& a : entry.animals) {
            const eng::Vec3 at{a.at.x, terrain->height_at(a.at), a.at.z};
            benchmark::DoNotOptimize(engine.instantiate(eng::PrefabRef{"animals/" + a.kind}, at,
                                                        eng::quat_from_euler({0, a.yaw, 0}),
                                                        group));
        }
    }
}

BENCHMARK(LevelBuild_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(LevelBuild_Baseline)->Unit(benchmark::kMicrosecond);

// A mission scene as Play loads it (file, check, build, prefabs, level group, go live).
void scene_load(benchmark::State& state, const char* scene, const char* mode, int level) {
    eng::Engine& engine = *world().game->engine;
    Constants::modeSelected = mode;
    Constants::levelSelected = level;
    Constants::desertLevelSelected = level;
    Constants::zombieLevelSelected = level;
    std::string error;
    for (auto _ : state) {
        if (!engine.load_scene_now(scene, &error)) state.SkipWithError(error.c_str());
        engine.frame(1.0 / 60); // the starts: the level's group is built or shown here
        benchmark::DoNotOptimize(engine.scene().roots().size());
    }
}

void scene_parse(benchmark::State& state, const char* scene) {
    const auto path =
        std::filesystem::path(SNIPER_CONTENT_DIR) / "scenes" / (std::string(scene) + ".json");
    for (auto _ : state) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        benchmark::DoNotOptimize(nlohmann::json::parse(text.str()));
    }
}

// The Mountain scene: a row of its own, against its goal (under 0.25 s): no plain program does
// the same work, and beside a bare parse of the file the ratio would say nothing.
void GamePlayLoad(benchmark::State& state) {
    scene_load(state, "GamePlay", "Mountain", kLevel);
}

BENCHMARK(GamePlayLoad)->Unit(benchmark::kMillisecond);

// The soldier scenes: the compound (level index 12) and the base (level index 25), with the
// level table read, checked and the level's group built at load.
void DesertLoad_Ours(benchmark::State& state) {
    scene_load(state, "GamePlayDesert", "Desert", 12);
}
void DesertLoad_Baseline(benchmark::State& state) {
    scene_parse(state, "GamePlayDesert");
}
void MilitaryLoad_Ours(benchmark::State& state) {
    scene_load(state, "GamePlayMilitary", "Desert", 25);
}
void MilitaryLoad_Baseline(benchmark::State& state) {
    scene_parse(state, "GamePlayMilitary");
}

BENCHMARK(DesertLoad_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(DesertLoad_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(MilitaryLoad_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(MilitaryLoad_Baseline)->Unit(benchmark::kMillisecond);

// The zombie scene at its largest level (index 19: ten zombies in four cover groups), the
// level table read and checked and the layout built at load.
void ZombieLoad_Ours(benchmark::State& state) {
    scene_load(state, "GamePlayZombie", "Zombie", 19);
}
void ZombieLoad_Baseline(benchmark::State& state) {
    scene_parse(state, "GamePlayZombie");
}

BENCHMARK(ZombieLoad_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(ZombieLoad_Baseline)->Unit(benchmark::kMillisecond);

} // namespace
