// Animation benchmark: advancing and posing many players (fades, layers, cue checks and
// channel blending included) against a plain loop that samples the same clips and writes
// the rotations straight to the nodes. The ratio is the price of the player's features.
//
// Last figures (200 rigs x 10 rotation tracks, Release, median of 3):
//   AnimPose_Ours 186 us, AnimPose_Baseline 101 us, ratio 1.85
//   build/h-anim-rel/bin/sniper-bench --benchmark_filter=AnimPose --benchmark_repetitions=3
#include "engine/anim/animation.h"
#include "engine/anim/animation_system.h"
#include "engine/core/engine.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRigs = 200;
constexpr int kParts = 10; // one rotation track per part
constexpr int kKeys = 8;
constexpr float kDt = 1 / 60.0f;

eng::ClipPtr make_clip() {
    std::ostringstream json;
    json << R"({"name": "Walk", "wrap": "loop", "tracks": [)";
    for (int p = 0; p < kParts; ++p) {
        json << (p ? "," : "") << R"({"path": "P)" << p
             << R"(", "property": "rotation", "keys": [)";
        for (int k = 0; k < kKeys; ++k)
            json << (k ? "," : "") << "[" << k * 0.125f << ", [" << k * 7 + p << ", " << k * 11
                 << ", 0]]";
        json << "]}";
    }
    json << "]}";
    return eng::parse_clips(json.str(), "bench").at(0);
}

struct Rigs {
    eng::Engine engine;
    std::vector<eng::Animation*> players;
    std::vector<std::vector<eng::Node*>> parts;
    eng::ClipPtr clip = make_clip();

    Rigs() {
        eng::install_animation(engine);
        for (int r = 0; r < kRigs; ++r) {
            eng::Node* root = engine.scene().create_node("Rig");
            parts.emplace_back();
            for (int p = 0; p < kParts; ++p)
                parts.back().push_back(engine.scene().create_node(eng::str("P", p), root));
            auto* a = root->add_component<eng::Animation>();
            a->add_clip(clip);
            a->play("Walk");
            a->state("Walk").set_time(0.01f * r);
            players.push_back(a);
        }
    }
};

void AnimPose_Ours(benchmark::State& state) {
    Rigs rigs;
    for (auto _ : state)
        for (eng::Animation* a : rigs.players)
            a->advance(kDt);
    state.SetItemsProcessed(state.iterations() * kRigs * kParts);
}
BENCHMARK(AnimPose_Ours);

void AnimPose_Baseline(benchmark::State& state) {
    Rigs rigs;
    std::vector<float> times(kRigs);
    for (int r = 0; r < kRigs; ++r)
        times[r] = 0.01f * r;
    const eng::AnimationClip& clip = *rigs.clip;
    for (auto _ : state) {
        for (int r = 0; r < kRigs; ++r) {
            float& t = times[r];
            t += kDt;
            if (t >= clip.length) t -= clip.length;
            for (int p = 0; p < kParts; ++p) {
                const auto& keys = clip.tracks[p].keys;
                size_t i = 0;
                while (i + 2 < keys.size() && keys[i + 1].time <= t)
                    ++i;
                const float u = (t - keys[i].time) / (keys[i + 1].time - keys[i].time);
                rigs.parts[r][p]->set_local_rotation(glm::slerp(keys[i].rot, keys[i + 1].rot, u));
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kRigs * kParts);
}
BENCHMARK(AnimPose_Baseline);

} // namespace
