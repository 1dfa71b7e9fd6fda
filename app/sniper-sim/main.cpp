// sniper-sim: the game headless, frame by frame with a fixed step.
//
//   sniper-sim --scene NAME [--frames N] [--seed S] [--data-dir D]
//   sniper-sim --analytics [--data-dir D]     (prints the stored analytics events)
//
// Prints, as its last stdout line, one JSON object describing the run. Exit codes: 0 the run
// ended normally, 1 it failed, 2 bad arguments.
#include "app/common/boot.h"
#include "app/sniper-sim/analytics_dump.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

namespace {

constexpr double kStep = 1.0 / 60.0;

struct Args {
    std::string scene;
    long frames = 600;
    uint64_t seed = 1;
    std::string data_dir;
};

int usage_error(const std::string& what) {
    std::fprintf(stderr, "sniper-sim: %s (usage: sniper-sim --scene NAME [--frames N] [--seed S] [--data-dir D])\n",
                 what.c_str());
    return 2;
}

bool parse_number(std::string_view s, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const std::string copy(s);
    out = std::strtol(copy.c_str(), &end, 10);
    return end && *end == '\0';
}

} // namespace

int main(int argc, char** argv) {
    if (int code = 0; run_analytics_dump_if_asked(argc, argv, code)) return code;
    Args args;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        long n = 0;
        if (a == "--scene") {
            if (!value(args.scene)) return usage_error("--scene needs a name");
        } else if (a == "--frames") {
            if (!value(v) || !parse_number(v, n) || n < 0) return usage_error("--frames needs a count");
            args.frames = n;
        } else if (a == "--seed") {
            if (!value(v) || !parse_number(v, n) || n < 0) return usage_error("--seed needs a number");
            args.seed = static_cast<uint64_t>(n);
        } else if (a == "--data-dir") {
            if (!value(args.data_dir)) return usage_error("--data-dir needs a folder");
        } else {
            return usage_error("unknown argument '" + std::string(a) + "'");
        }
    }
    if (args.scene.empty()) return usage_error("no scene given");

    std::string error;
    auto game = eng::boot({.seed = args.seed, .data_dir = args.data_dir}, error);
    if (!game) {
        std::fprintf(stderr, "sniper-sim: %s\n", error.c_str());
        return 1;
    }
    eng::Engine& engine = *game->engine;
    if (game->content->scene_index(args.scene) < 0) return usage_error("unknown scene '" + args.scene + "'");
    if (!engine.load_scene_now(args.scene, &error)) {
        std::fprintf(stderr, "sniper-sim: %s\n", error.c_str());
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    long frames = 0;
    for (; frames < args.frames && !engine.quit_requested(); ++frames) engine.frame(kStep);
    engine.send_quit();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    nlohmann::json out = {
        {"scene", engine.scene().name()},
        {"frames", frames},
        {"sim_seconds", engine.time().time},
        {"wall_seconds", wall},
        {"seed", args.seed},
    };
    std::cout << out.dump() << std::endl;
    return 0;
}
