// Mixing 32 voices: our Mixer::render (each voice at its own pitch, resampled by linear
// interpolation, with volume and pan) against a plain loop summing 32 ready-made buffers into
// the same stereo block with a gain each. The difference is what resampling, per-voice
// parameters and the end/loop checks cost. `realtime_x` is seconds of audio mixed per second
// of wall time (the goal: at least 100).
//
//   cmake -S . -B build/h-audio-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DSNIPER_BENCH=ON
//   cmake --build build/h-audio-rel --target sniper-bench
//   build/h-audio-rel/bin/sniper-bench --benchmark_filter='Mix32|SoundSynthesis'
//
// Last figures (Release, 512-frame blocks, median of 3; the machine was shared):
//   Mix32_Ours       11.4 us   realtime_x 934    (32 voices, each resampled at its own pitch)
//   Mix32_Baseline    5.8 us   realtime_x 1864   ratio 1.99 (goal: at most 3)
//   SoundSynthesis_AllRecipes  130 ms wall for 34 sounds (goal: under 300 ms)
#include "engine/audio/mixer.h"
#include "engine/audio/sound_library.h"
#include "engine/core/log.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr size_t kBlock = 512; // frames per render call, a typical device buffer
constexpr int kVoices = 32;

std::vector<float> test_signal(size_t frames, int seed) {
    std::vector<float> x(frames);
    for (size_t i = 0; i < frames; ++i)
        x[i] =
            0.05f * std::sin(float(i) * (0.01f + 0.003f * float(seed))) + 0.01f * float(seed % 3);
    return x;
}

void set_realtime(benchmark::State& state) {
    state.counters["realtime_x"] =
        benchmark::Counter(double(kBlock) / 48000.0, benchmark::Counter::kIsIterationInvariantRate);
}

void Mix32_Ours(benchmark::State& state) {
    eng::Mixer mixer({.voices = 64, .sources = 64});
    std::vector<eng::AudioClip> clips;
    for (int v = 0; v < kVoices; ++v) {
        clips.push_back(eng::make_clip("voice", test_signal(48000, v)));
        eng::MixerCommand p;
        p.kind = eng::MixerCommand::Kind::Params;
        p.index = uint32_t(v);
        p.params.pitch = 0.8f + 0.0137f * float(v); // every voice resamples
        p.params.volume = 0.3f + 0.02f * float(v);
        p.params.pan = -0.5f + float(v) / kVoices;
        p.params.loop = true;
        mixer.push(p);
        eng::MixerCommand c;
        c.kind = eng::MixerCommand::Kind::Play;
        c.index = uint32_t(v);
        c.source = uint32_t(v);
        c.clip = clips.back().get();
        c.main = true;
        mixer.push(c);
    }
    std::vector<float> out(2 * kBlock);
    for (auto _ : state) {
        mixer.render(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    set_realtime(state);
}
BENCHMARK(Mix32_Ours);

void Mix32_Baseline(benchmark::State& state) {
    std::vector<std::vector<float>> buffers;
    std::vector<float> gl, gr;
    for (int v = 0; v < kVoices; ++v) {
        buffers.push_back(test_signal(kBlock, v));
        const float vol = 0.3f + 0.02f * float(v), pan = -0.5f + float(v) / kVoices;
        gl.push_back(vol * std::min(1.0f, 1 - pan));
        gr.push_back(vol * std::min(1.0f, 1 + pan));
    }
    std::vector<float> out(2 * kBlock);
    for (auto _ : state) {
        std::fill(out.begin(), out.end(), 0.0f);
        for (int v = 0; v < kVoices; ++v) {
            const float* b = buffers[size_t(v)].data();
            const float l = gl[size_t(v)], r = gr[size_t(v)];
            for (size_t i = 0; i < kBlock; ++i) {
                out[2 * i] += b[i] * l;
                out[2 * i + 1] += b[i] * r;
            }
        }
        for (float& s : out)
            s = std::clamp(s, -1.0f, 1.0f);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    set_realtime(state);
}
BENCHMARK(Mix32_Baseline);

// Start-up cost of the game's sounds: every recipe in content/sounds rendered.
void SoundSynthesis_AllRecipes(benchmark::State& state) {
    eng::log_set_level(eng::LogLevel::Error);
    size_t clips = 0;
    for (auto _ : state) {
        eng::SoundLibrary lib;
        lib.load_folder(std::string(SNIPER_CONTENT_DIR) + "/sounds");
        clips = lib.clips().size();
        benchmark::DoNotOptimize(clips);
    }
    state.counters["clips"] = double(clips);
    eng::log_set_level(eng::LogLevel::Info);
}
BENCHMARK(SoundSynthesis_AllRecipes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
