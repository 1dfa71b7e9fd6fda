// Renderer benchmarks, offscreen (SDL_VIDEODRIVER=offscreen is set when unset).
//
// RenderScene: the same 1,000 separate meshes (boxes and low spheres, each its own vertex
// array) at 1280x720, drawn by our renderer (culling, state sorting, sun, fog, point lights;
// shadows off so both draw each mesh once) against a minimal loop with one shader and one
// vertex array per mesh. Each iteration ends with the GPU finished.
//
//   cmake -S . -B build/h-render-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DSNIPER_BENCH=ON
//   cmake --build build/h-render-rel --target sniper-bench
//   build/h-render-rel/bin/sniper-bench --benchmark_filter=RenderScene
#include "engine/platform/platform.h"
#include "engine/render/gl/reference_loop.h"
#include "engine/render/renderer.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>

namespace {

constexpr int kMeshes = 1000, kWidth = 1280, kHeight = 720;

struct RenderBench {
    std::unique_ptr<eng::Platform> platform;
    std::unique_ptr<eng::Renderer> renderer;
    eng::ReferenceLoop reference;
    std::vector<eng::MeshData> meshes;
    std::vector<eng::Mat4> models;
    eng::Mat4 camera{1};
    std::string error;

    RenderBench() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        platform = eng::make_sdl_platform();
        if (!platform->open_window({.width = kWidth, .height = kHeight, .vsync = false, .hidden = true})) {
            error = "no GL context";
            return;
        }
        renderer = eng::Renderer::create({.api = platform->graphics().api});
        if (!renderer || !reference.init(platform->graphics().api)) {
            error = "renderer did not start";
            return;
        }
        for (int i = 0; i < kMeshes; ++i) {
            const float s = 0.6f + 0.001f * float(i);
            meshes.push_back(i % 2 ? eng::make_box({.size = {s, s, s}})
                                   : eng::make_sphere({.radius = s * 0.5f, .segments = 8, .rings = 5}));
            const int x = i % 40, z = i / 40;
            models.push_back(glm::translate(eng::Mat4(1), eng::Vec3(float(x) * 2 - 39, 0, float(z) * 2)));
            reference.add_mesh(meshes.back());
        }
        camera = glm::translate(eng::Mat4(1), eng::Vec3(0, 22, -22)) *
                 glm::mat4_cast(eng::look_rotation(eng::Vec3(0, -22, 47)));
    }
};

RenderBench& bench() {
    static RenderBench b;
    return b;
}

void RenderScene_Ours(benchmark::State& state) {
    RenderBench& b = bench();
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    eng::Renderer& r = *b.renderer;
    std::vector<eng::MeshId> ids;
    for (const auto& m : b.meshes) ids.push_back(r.create_mesh(m));
    const eng::MaterialId mat = r.create_material({});
    eng::Environment env;
    env.shadows.enabled = false;
    env.sky.kind = eng::SkyKind::Color;
    r.set_environment(env);
    for (auto _ : state) {
        r.begin_frame({.width = kWidth, .height = kHeight});
        r.add_camera({.world = b.camera, .clear = eng::ClearFlags::Color});
        r.add_light({.type = eng::LightType::Directional, .direction = {0.5f, -0.8f, 0.3f}});
        for (int i = 0; i < kMeshes; ++i) r.draw({.mesh = ids[size_t(i)], .material = mat, .world = b.models[size_t(i)]});
        r.end_frame();
        r.finish();
    }
    state.counters["objects"] = r.last_stats().objects;
    for (auto id : ids) r.destroy_mesh(id);
}

void RenderScene_Baseline(benchmark::State& state) {
    RenderBench& b = bench();
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    const eng::Mat4 proj = glm::perspectiveLH_NO(glm::radians(60.0f), float(kWidth) / kHeight, 0.3f, 1000.0f);
    const eng::Mat4 vp = proj * glm::inverse(b.camera);
    for (auto _ : state) b.reference.draw(b.models, vp, kWidth, kHeight);
    state.counters["objects"] = kMeshes;
}

BENCHMARK(RenderScene_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(RenderScene_Baseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
