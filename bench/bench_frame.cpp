// WaveFrame: one whole game frame in a 1280x720 window (offscreen GL: the engine's update and
// the picture, finished on the GPU) of Zombie level 19 with its wave out of cover and walking
// in, against a Mountain mission's frame (level 0 from its post) as the baseline. The goal: the
// Zombie frame no slower than the Mountain one (ratio <= 1).
//
// Each run loads its mission as Play does, presses the objective dialog's OK as a player would,
// and plays the first seconds without drawing (the wave leaves cover); then it times frames of
// 1/60 s of game time. The same seed gives the same wave every run.
//
//   build/release/bin/sniper-bench --benchmark_filter=WaveFrame --benchmark_repetitions=3
#include "app/common/boot.h"
#include "app/common/bot.h"
#include "engine/platform/platform.h"
#include "engine/render/components.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr double kStep = 1.0 / 60;

struct WindowedGame {
    std::unique_ptr<eng::Platform> platform;
    std::unique_ptr<eng::Game> game;
    std::string error;

    WindowedGame() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        platform = eng::make_sdl_platform();
        if (!platform->open_window(
                {.width = kWidth, .height = kHeight, .vsync = false, .hidden = true})) {
            error = "no GL context";
            return;
        }
        const auto dir = std::filesystem::temp_directory_path() / "sniper-bench-frame";
        game = eng::boot({.seed = 1,
                          .data_dir = dir,
                          .content_dir = SNIPER_CONTENT_DIR,
                          .headless = false,
                          .platform = platform.get(),
                          .audio_device = false},
                         error);
    }
};

// Made on first use and kept to the process's end without a tear-down: the engine's object
// registry is a static of its own, which may be gone before a static game would go.
WindowedGame& windowed() {
    static auto* g = new WindowedGame;
    return *g;
}

void mission_frames(benchmark::State& state, const eng::MissionStart& start, double lead_in) {
    WindowedGame& w = windowed();
    if (!w.game) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    eng::Engine& engine = *w.game->engine;
    std::string scene, error;
    if (!eng::mission_start_hook()(engine, start, scene, error) ||
        !engine.load_scene_now(scene, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    eng::RenderSystem& render = eng::RenderSystem::of(engine);
    render.set_screen_size(0, 0); // the lead-in draws nothing
    Bot bot(1);
    for (int i = 0; i < 3; ++i)
        engine.frame(kStep);
    for (int i = 0; i < 4 && !bot.press_ui(engine, "Ok"); ++i)
        engine.frame(kStep);
    for (double t = 0; t < lead_in; t += kStep)
        engine.frame(kStep);
    render.set_screen_size(kWidth, kHeight);
    engine.frame(kStep);
    for (auto _ : state) {
        engine.frame(kStep);
        render.renderer().finish();
    }
    const eng::FrameStats& st = render.frame_stats();
    state.counters["draws"] = st.draw_calls;
    state.counters["triangles"] = double(st.triangles);
    state.counters["shadow_casters"] = st.shadow_casters;
}

void WaveFrame_Ours(benchmark::State& state) {
    mission_frames(state, {.mode = "Zombie", .level = 19, .weapon = 1}, 8);
}

void WaveFrame_Baseline(benchmark::State& state) {
    mission_frames(state, {.mode = "Mountain", .level = 0}, 3);
}

BENCHMARK(WaveFrame_Ours)->Unit(benchmark::kMillisecond)->Iterations(120);
BENCHMARK(WaveFrame_Baseline)->Unit(benchmark::kMillisecond)->Iterations(120);

} // namespace
