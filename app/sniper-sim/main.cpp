// sniper-sim: the game headless, frame by frame with a fixed step.
//
//   sniper-sim --scene NAME [--frames N] [--seed S] [--data-dir D]
//   sniper-sim --scene Range --autoplay [--seed S] ...  (the range bot tries every weapon;
//              exit 0 when each fired and hit, 1 otherwise)
//   sniper-sim --mode M --level N [--weapon K] [--autoplay] [--seed S] [--data-dir D]
//              [--frames N]                  (a mission, set up as the menu would; "Desert"
//                                             without --weapon plays the sniper rifle)
//   sniper-sim --mode M --all-levels [--autoplay] ...   (levels 0..last, one after another)
//   sniper-sim --mode M --level N --autoplay --then-next ...  (the level, then its Next: one
//                                             more line, {"next_scene", "mode", "level"})
//   sniper-sim --analytics [--data-dir D]     (prints the stored analytics events)
//
// A scene run prints, as its last stdout line, one JSON object describing the run. A mission
// prints one JSON line per mission played (mode, level, result "complete" / "over" /
// "timeout", kills, target, headshots, score, coins, unlocked, frames, sim_seconds,
// wall_seconds). With `--autoplay` the bot plays through the input service; with
// `--all-levels` it moves on by pressing the end dialog's Next (Restart after a loss is not
// tried: the run moves to the next level as the menu would). Exit codes: 0 the run ended
// normally / every mission played was completed, 1 a mission was lost or timed out or the run
// failed, 2 bad arguments.
#include "app/common/args.h"
#include "app/common/boot.h"
#include "app/common/bot.h"
#include "app/sniper-sim/analytics_dump.h"
#include "app/sniper-sim/flow.h"
#include "app/sniper-sim/range_bot.h"
#include "game/mission/DesertLevelBuilder.h"
#include "game/mission/LevelBuilder.h"
#include "game/mission/SceneUIManager.h"
#include "game/mission/ZombiesHandler.h"
#include "game/mission/mission_start.h"
#include "game/state/constants.h"
#include "game/state/saved_prefs.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr double kStep = 1.0 / 60.0;
constexpr long kMissionFrames = 60L * 60 * 5; // 5 minutes of game time per mission at most
constexpr long kLeaveFrames = 60L * 8;        // the end dialog's Next must land within this
constexpr int kDesertWeapon = 1;              // the sniper rifle

struct Args {
    std::string scene;
    std::string mode;
    std::optional<int> level;
    int weapon = -1;
    bool autoplay = false;
    bool all_levels = false;
    bool then_next = false; // after the (won) level, press Next and report where it led
    long frames = -1;
    uint64_t seed = 1;
    std::string data_dir;
};

int usage_error(const std::string& what) {
    std::fprintf(stderr,
                 "sniper-sim: %s (usage: sniper-sim --scene NAME | --mode M (--level N "
                 "[--then-next] | --all-levels) "
                 "[--weapon K] [--autoplay] [--frames N] [--seed S] [--data-dir D])\n",
                 what.c_str());
    return 2;
}

int run_scene(eng::Engine& engine, eng::ContentLibrary& content, const Args& args) {
    std::string error;
    if (content.scene_index(args.scene) < 0)
        return usage_error("unknown scene '" + args.scene + "'");
    if (!engine.load_scene_now(args.scene, &error)) {
        std::fprintf(stderr, "sniper-sim: %s\n", error.c_str());
        return 1;
    }
    const long limit = args.frames < 0 ? 600 : args.frames;
    const auto start = std::chrono::steady_clock::now();
    long frames = 0;
    for (; frames < limit && !engine.quit_requested(); ++frames)
        engine.frame(kStep);
    engine.send_quit();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    nlohmann::json out = {
        {"scene", engine.scene().name()}, {"frames", frames},  {"sim_seconds", engine.time().time},
        {"wall_seconds", wall},           {"seed", args.seed},
    };
    std::cout << out.dump() << std::endl;
    return 0;
}

struct MissionResult {
    std::string result = "timeout";
    bool ok = false;
};

// Plays the mission of the current scene until it ends (and, when `leave_by_next`, until the
// bot's Next has loaded the next scene). Prints its JSON line.
MissionResult play_mission(eng::Engine& engine, Bot* bot, const Args& args, int level,
                           bool leave_by_next, double load_seconds) {
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    const double sim_start = engine.time().time;
    const long limit = args.frames < 0 ? kMissionFrames : args.frames;
    MissionResult r;
    long frames = 0;
    int score = 0;
    eng::Handle<SceneUIManager> screen;
    bool seen_screen = false;
    if (auto* builder = engine.find_component<LevelBuilder>(); builder && !builder->ok())
        error = builder->error();
    if (auto* builder = engine.find_component<DesertLevelBuilder>(); builder && !builder->ok())
        error = builder->error();
    if (auto* zombies = engine.find_component<ZombiesHandler>(); zombies && !zombies->ok())
        error = zombies->error();
    if (bot) bot->reset();
    const int shots_before = bot ? bot->shots() : 0; // the bot counts across missions
    long ended_at = -1;
    bool pressed_next = false;
    for (; frames < limit + kLeaveFrames && !engine.quit_requested(); ++frames) {
        if (!error.empty()) break;
        if (!seen_screen && SceneUIManager::instance) {
            screen = SceneUIManager::instance;
            seen_screen = true;
        }
        SceneUIManager* s = screen.get();
        if (seen_screen && !s) break; // the scene was replaced (Next)
        if (!s && frames > 2) {
            error = "the scene has no gameplay screen (SceneUIManager)";
            break;
        }
        if (s && s->end_shown() && ended_at < 0) {
            ended_at = frames;
            r.result = s->outcome() == SceneUIManager::Outcome::Complete ? "complete" : "over";
            r.ok = s->outcome() == SceneUIManager::Outcome::Complete;
            score = s->totalscore;
            if (!leave_by_next || !r.ok || !bot) break;
        }
        if (ended_at < 0 && frames >= limit) break;
        // A dialog over the end screen (the rate-us question) is answered "no" first.
        if (ended_at >= 0 && !pressed_next && frames > ended_at + 30 &&
            !bot->press_ui(engine, "No"))
            pressed_next = bot->press_ui(engine, "Next");
        if (bot) bot->think(engine, kStep);
        engine.frame(kStep);
    }
    if (leave_by_next && r.ok && screen)
        r.ok = false, error = "the Next button did not lead to the next level";

    eng::Prefs& prefs = saved::game_prefs(engine);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    nlohmann::json out = {
        {"mode", Constants::modeSelected},
        {"level", level},
        {"result", r.result},
        {"kills", Constants::killCounter},
        {"target", Constants::totalEnemies},
        {"headshots", Constants::headShotCounter},
        {"score", score},
        {"coins", saved::read_coins(prefs)},
        {"unlocked", saved::read_unlock_counter(prefs)},
        {"frames", frames},
        {"sim_seconds", engine.time().time - sim_start},
        {"wall_seconds", wall},
        {"seed", args.seed},
        {"shots", bot ? bot->shots() - shots_before : 0},
    };
    if (load_seconds >= 0) out["load_seconds"] = load_seconds;
    if (!error.empty()) out["error"] = error;
    std::cout << out.dump() << std::endl;
    return r;
}

int run_missions(eng::Engine& engine, const Args& args) {
    const int last = mission_start::last_level(args.mode);
    if (last < 0) return usage_error("unknown mode '" + args.mode + "'");
    const int first = args.all_levels ? 0 : *args.level;
    const int end = args.all_levels ? last : first;
    Bot bot(args.seed);
    Bot* player = args.autoplay ? &bot : nullptr;
    bool all_ok = true;
    bool scene_loaded = false;
    double load_seconds = -1; // of a scene the simulator loaded itself (not one Next loaded)
    for (int level = first; level <= end; ++level) {
        std::string error, scene;
        // The first mission starts as the menu would start it; later ones arrive through the
        // end dialog's Next when the previous one was won.
        if (!scene_loaded) {
            // The bot's choice on the rifle panel of "Desert", unless told otherwise: the sniper
            // rifle (the panel's first entry is the pistol, no weapon for a tower).
            const int weapon =
                args.weapon >= 0 || args.mode != mode::Desert ? args.weapon : kDesertWeapon;
            if (!mission_start::setup(engine, {.mode = args.mode, .level = level, .weapon = weapon},
                                      scene, error))
                return usage_error(error);
            const auto t0 = std::chrono::steady_clock::now();
            if (!engine.load_scene_now(scene, &error)) {
                std::fprintf(stderr, "sniper-sim: %s\n", error.c_str());
                return 1;
            }
            load_seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        const bool by_next = (args.all_levels && level < end) || args.then_next;
        MissionResult r = play_mission(engine, player, args, level, by_next, load_seconds);
        if (args.then_next && level == end) {
            // Where the won mission's Next led: the scene now live, its mode and level.
            std::cout << nlohmann::json{{"next_scene", engine.scene().name()},
                                        {"mode", Constants::modeSelected},
                                        {"level", Constants::levelSelected}}
                             .dump()
                      << std::endl;
            all_ok = all_ok && r.ok;
            break;
        }
        load_seconds = -1;
        all_ok = all_ok && r.ok;
        // After Next the new scene is already live, set up by the game itself for the next level.
        scene_loaded = by_next && r.ok && Constants::levelSelected == level + 1;
        if (by_next && r.ok && !scene_loaded) all_ok = false;
    }
    engine.send_quit();
    return all_ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (int code = 0; run_analytics_dump_if_asked(argc, argv, code)) return code;
    if (int code = 0; run_flow_if_asked(argc, argv, code)) return code;
    Args args;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        // A number flag's value, refused (with the flag and the range named) when not in lo..hi.
        auto number = [&](auto lo, auto hi, auto& out) {
            if (!value(v)) v.clear();
            return eng::parse_arg_int(v, lo, hi, out);
        };
        auto bad_number = [&](auto lo, auto hi) {
            return usage_error(std::string(a) + " needs " + eng::arg_range_text(lo, hi, v));
        };
        if (a == "--scene") {
            if (!value(args.scene)) return usage_error("--scene needs a name");
        } else if (a == "--mode") {
            if (!value(args.mode)) return usage_error("--mode needs Mountain, Desert or Zombie");
        } else if (a == "--level") {
            int level = 0;
            if (!number(0, eng::kMaxLevelArg, level)) return bad_number(0, eng::kMaxLevelArg);
            args.level = level;
        } else if (a == "--weapon") {
            if (!number(0, eng::kMaxWeaponArg, args.weapon))
                return bad_number(0, eng::kMaxWeaponArg);
        } else if (a == "--autoplay") {
            args.autoplay = true;
        } else if (a == "--all-levels") {
            args.all_levels = true;
        } else if (a == "--then-next") {
            args.then_next = true;
        } else if (a == "--frames") {
            if (!number(0L, eng::kMaxFramesArg, args.frames))
                return bad_number(0L, eng::kMaxFramesArg);
        } else if (a == "--seed") {
            long long seed = 0;
            if (!number(0LL, eng::kMaxSeedArg, seed)) return bad_number(0LL, eng::kMaxSeedArg);
            args.seed = static_cast<uint64_t>(seed);
        } else if (a == "--data-dir") {
            if (!value(args.data_dir)) return usage_error("--data-dir needs a folder");
        } else {
            return usage_error("unknown argument '" + std::string(a) + "'");
        }
    }
    const bool mission = !args.mode.empty();
    if (!mission && args.scene.empty()) return usage_error("no scene or mode given");
    if (mission && !args.scene.empty()) return usage_error("--scene and --mode exclude each other");
    if (mission && args.all_levels == args.level.has_value())
        return usage_error("--mode needs --level N or --all-levels");
    if (!mission && (args.all_levels || args.level || args.weapon >= 0))
        return usage_error("--level, --weapon and --all-levels need --mode");

    std::string error;
    auto game = eng::boot({.seed = args.seed, .data_dir = args.data_dir}, error);
    if (!game) {
        std::fprintf(stderr, "sniper-sim: %s\n", error.c_str());
        return 1;
    }
    // A scene with the player rig (the Range) is played by the range bot.
    if (!mission && args.autoplay)
        return run_range_autoplay(*game->engine, *game->content, args.scene, args.frames,
                                  args.seed);
    if (!mission) return run_scene(*game->engine, *game->content, args);
    return run_missions(*game->engine, args);
}
