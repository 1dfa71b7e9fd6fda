// Core and content benchmarks: the frame loop against a plain virtual-call loop over
// components allocated fresh, at 10,000 and 100,000 components, and scene loading against a
// bare JSON parse of the same file.
#include "engine/content/content.h"
#include "engine/core/engine.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

namespace {

struct Ticker : eng::Component {
    float value = 0;
    void on_update() override { value += time().delta; }
};

// Frames of a scene made after another one of the same size was played: its objects destroyed
// in play order, not the order they were made in, as a mission's are.
void ComponentUpdate_Ours(benchmark::State& state) {
    eng::Engine engine;
    const auto count = state.range(0);
    {
        eng::Scene& before = engine.new_scene("Before");
        std::vector<eng::Node*> nodes;
        for (int64_t i = 0; i < count; ++i) {
            nodes.push_back(before.create_node("N"));
            nodes.back()->add_component<Ticker>();
        }
        std::shuffle(nodes.begin(), nodes.end(), std::mt19937(3));
        for (eng::Node* n : nodes)
            engine.destroy(n);
        engine.frame(1 / 60.0);
    }
    eng::Scene& s = engine.new_scene("Bench");
    for (int64_t i = 0; i < count; ++i)
        s.create_node("N")->add_component<Ticker>();
    engine.frame(1 / 60.0); // starts
    for (auto _ : state)
        engine.frame(1 / 60.0);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(ComponentUpdate_Ours)->Arg(10000)->Arg(100000);

} // namespace

// The baseline types have external linkage and the file is built without speculative
// devirtualisation (bench/core.cmake): otherwise the compiler sees the only subclass and
// inlines the call, and the baseline would no longer be a loop of virtual calls.
namespace bench_baseline {
struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void update(float dt) = 0;
};
struct PlainTicker : PlainBase {
    float value = 0;
    void update(float dt) override;
};
void PlainTicker::update(float dt) {
    value += dt;
}
} // namespace bench_baseline

namespace {
using bench_baseline::PlainBase;
using bench_baseline::PlainTicker;

void ComponentUpdate_Baseline(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> v;
    const auto count = state.range(0);
    for (int64_t i = 0; i < count; ++i)
        v.push_back(std::make_unique<PlainTicker>());
    float dt = 1 / 60.0f;
    for (auto _ : state) {
        for (auto& p : v)
            p->update(dt);
        benchmark::DoNotOptimize(dt);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(ComponentUpdate_Baseline)->Arg(10000)->Arg(100000);

// ---- SceneLoad: a generated scene of 5,000 nodes.

struct Marker : eng::Component {
    int hitPoints = 0;
    float speed = 0;
    std::string label;
    eng::Vec3 offset{0};
};

struct SceneFiles {
    std::filesystem::path root;
    std::string scene_text;
    SceneFiles() {
        root =
            std::filesystem::temp_directory_path() / ("sniper-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "scenes");
        std::ofstream(root / "settings.json") << R"({"scenes": [{"name": "Big", "index": 0}]})";
        nlohmann::json nodes = nlohmann::json::array();
        for (int g = 0; g < 50; ++g) {
            nlohmann::json group = {{"name", "Group " + std::to_string(g)},
                                    {"children", nlohmann::json::array()}};
            for (int i = 0; i < 99; ++i) {
                group["children"].push_back({{"name", "Node " + std::to_string(i)},
                                             {"position", {g * 2.0, 0.5, i * 1.5}},
                                             {"rotation", {0, i * 3.0, 0}},
                                             {"components",
                                              {{{"type", "Marker"},
                                                {"hitPoints", i},
                                                {"speed", 1.5},
                                                {"label", "n"},
                                                {"offset", {1, 2, 3}}}}}});
            }
            nodes.push_back(group);
        }
        scene_text = nlohmann::json{{"nodes", nodes}}.dump(1);
        std::ofstream(root / "scenes" / "Big.json") << scene_text;
    }
    ~SceneFiles() { std::filesystem::remove_all(root); }
};

SceneFiles& files() {
    static SceneFiles f;
    return f;
}

std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void SceneLoad_Ours(benchmark::State& state) {
    eng::Engine engine;
    engine.types()
        .add<Marker>("Marker")
        .field("hitPoints", &Marker::hitPoints)
        .field("speed", &Marker::speed)
        .field("label", &Marker::label)
        .field("offset", &Marker::offset);
    eng::ContentLibrary lib(files().root, engine.types());
    engine.set_content(&lib);
    for (auto _ : state) {
        if (!engine.load_scene_now("Big")) state.SkipWithError("load failed");
        state.PauseTiming();
        engine.new_scene("Empty"); // the teardown of the loaded scene is not part of a load
        state.ResumeTiming();
    }
}
BENCHMARK(SceneLoad_Ours)->Unit(benchmark::kMillisecond);

void SceneLoad_Baseline(benchmark::State& state) {
    const auto path = files().root / "scenes" / "Big.json";
    for (auto _ : state) {
        nlohmann::json j = nlohmann::json::parse(read_all(path));
        benchmark::DoNotOptimize(j);
    }
}
BENCHMARK(SceneLoad_Baseline)->Unit(benchmark::kMillisecond);

} // namespace
