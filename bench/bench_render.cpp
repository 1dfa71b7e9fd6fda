// Renderer benchmarks, offscreen (SDL_VIDEODRIVER=offscreen is set when unset).
//
// RenderScene: the same 1,000 separate meshes (boxes and low spheres, each its own vertex
// array) at 1280x720, drawn by our renderer (culling, state sorting, sun, fog, point lights;
// shadows off so both draw each mesh once) against a minimal loop with one shader and one
// vertex array per mesh. Each iteration ends with the GPU finished.
//
// MissionFrame: a Mountain mission's view at 1280x720 from the post: the valley's ground (128
// cells over 1,400 m, a draw per region of 32 x 32 cells, every cell at full detail), 900
// pines of four parts and 400 rocks of two, listed as the scene lists them (each part's
// instances a ground cell at a time: about 1,300 listed draws), through our renderer (culling,
// joining repeats into one instanced draw per mesh and material, fog, sun; shadows off so
// both draw each triangle once) against the minimal loop drawing exactly the triangles our
// frame drew, one instanced draw per mesh, in the same order.
//
//   cmake -S . -B build/h-render-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DSNIPER_BENCH=ON
//   cmake --build build/h-render-rel --target sniper-bench
//   build/h-render-rel/bin/sniper-bench --benchmark_filter='RenderScene|MissionFrame'
#include "engine/platform/platform.h"
#include "engine/render/gl/reference_loop.h"
#include "engine/render/internal/frame.h" // the frame's draws, for the baseline to draw the same
#include "engine/render/renderer.h"
#include "engine/render/scatter.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>
#include <map>
#include <random>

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
        if (!platform->open_window(
                {.width = kWidth, .height = kHeight, .vsync = false, .hidden = true})) {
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
            meshes.push_back(
                i % 2 ? eng::make_box({.size = {s, s, s}})
                      : eng::make_sphere({.radius = s * 0.5f, .segments = 8, .rings = 5}));
            const int x = i % 40, z = i / 40;
            models.push_back(
                glm::translate(eng::Mat4(1), eng::Vec3(float(x) * 2 - 39, 0, float(z) * 2)));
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
    for (const auto& m : b.meshes)
        ids.push_back(r.create_mesh(m));
    const eng::MaterialId mat = r.create_material({});
    eng::Environment env;
    env.shadows.enabled = false;
    env.sky.kind = eng::SkyKind::Color;
    r.set_environment(env);
    for (auto _ : state) {
        r.begin_frame({.width = kWidth, .height = kHeight});
        r.add_camera({.world = b.camera, .clear = eng::ClearFlags::Color});
        r.add_light({.type = eng::LightType::Directional, .direction = {0.5f, -0.8f, 0.3f}});
        for (int i = 0; i < kMeshes; ++i)
            r.draw({.mesh = ids[size_t(i)], .material = mat, .world = b.models[size_t(i)]});
        r.end_frame();
        r.finish();
    }
    state.counters["objects"] = r.last_stats().objects;
    for (auto id : ids)
        r.destroy_mesh(id);
}

void RenderScene_Baseline(benchmark::State& state) {
    RenderBench& b = bench();
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    const eng::Mat4 proj =
        glm::perspectiveLH_NO(glm::radians(60.0f), float(kWidth) / kHeight, 0.3f, 1000.0f);
    const eng::Mat4 vp = proj * glm::inverse(b.camera);
    for (auto _ : state)
        b.reference.draw(b.models, vp, kWidth, kHeight);
    state.counters["objects"] = kMeshes;
}

BENCHMARK(RenderScene_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(RenderScene_Baseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The mission's scenery, made once on the RenderScene window: meshes in our renderer and the
// same meshes in the reference loop (after RenderScene's thousand).
struct MissionScene {
    struct Part {
        eng::MeshId mesh;
        eng::MaterialId material;
        std::vector<eng::Mat4> world;        // every instance's matrix, in ground-cell order
        size_t cell_begin = 0, cell_end = 0; // its model's ground cells
    };
    std::vector<eng::MeshId> ground;
    eng::MaterialId ground_material;
    std::vector<Part> parts;
    std::vector<std::pair<size_t, size_t>> cells; // first instance of a model's, count
    std::map<uint32_t, size_t> reference_mesh;    // our mesh slot -> the reference loop's mesh
    eng::Mat4 camera{1};

    explicit MissionScene(RenderBench& b) {
        eng::Renderer& r = *b.renderer;
        const eng::HeightField field = eng::make_height_field({.cells = 128,
                                                               .size = 1400,
                                                               .height = 70,
                                                               .seed = 7,
                                                               .octaves = 5,
                                                               .feature_size = 300});
        const auto add = [&](const eng::MeshData& m) {
            const eng::MeshId id = r.create_mesh(m);
            reference_mesh[id.index] = b.meshes.size() + reference_mesh.size();
            b.reference.add_mesh(m);
            return id;
        };
        for (int z = 0; z < field.cells; z += 32)
            for (int x = 0; x < field.cells; x += 32)
                ground.push_back(
                    add(eng::make_terrain_mesh(field, {}, {.x0 = x, .z0 = z, .count = 32})));
        ground_material = r.create_material({});
        const auto at = [](eng::Vec3 p, eng::Vec3 s = eng::Vec3(1)) {
            return glm::scale(glm::translate(eng::Mat4(1), p), s);
        };
        struct Shape {
            eng::MeshData mesh;
            eng::Color color;
        };
        const auto place = [&](const std::vector<Shape>& model, int count, float r0, float r1,
                               float s0, float s1, float max_slope_degrees, uint32_t seed) {
            std::mt19937 rnd(seed);
            std::uniform_real_distribution<float> u(0, 1);
            std::vector<eng::Mat4> inst;
            const float min_up = std::cos(glm::radians(max_slope_degrees));
            while (int(inst.size()) < count) {
                const float rad = std::sqrt(r0 * r0 + u(rnd) * (r1 * r1 - r0 * r0)),
                            a = u(rnd) * 6.2831853f;
                eng::Vec3 p(std::cos(a) * rad, 0, std::sin(a) * rad);
                if (field.normal(p.x, p.z).y < min_up) continue;
                p.y = field.sample(p.x, p.z) - 0.3f;
                const float s = s0 + u(rnd) * (s1 - s0);
                inst.push_back(glm::rotate(at(p, eng::Vec3(s)), u(rnd) * 6.2831853f, eng::kUp));
            }
            std::stable_sort(inst.begin(), inst.end(), [](const eng::Mat4& x, const eng::Mat4& y) {
                return eng::scatter_cell(x) < eng::scatter_cell(y);
            });
            const size_t first_cell = cells.size();
            for (size_t i = 0; i < inst.size(); ++i) {
                if (i == 0 || eng::scatter_cell(inst[i]) != eng::scatter_cell(inst[i - 1]))
                    cells.push_back({i, 0});
                ++cells.back().second;
            }
            for (const Shape& sh : model)
                parts.push_back({add(sh.mesh), r.create_material({.color = sh.color}), inst,
                                 first_cell, cells.size()});
        };
        const auto moved = [](eng::MeshData m, const eng::Mat4& t) {
            eng::MeshData out;
            eng::append(out, m, t);
            return out;
        };
        // The mission's pine and rock prefabs, part for part.
        place(
            {{moved(eng::make_cylinder({.radius = 0.35f, .height = 3, .segments = 6}),
                    at({0, 1.5f, 0})),
              {0.36f, 0.23f, 0.14f, 1}},
             {moved(eng::make_cone({.radius = 2.6f, .height = 4, .segments = 7}), at({0, 4.2f, 0})),
              {0.18f, 0.42f, 0.23f, 1}},
             {moved(eng::make_cone({.radius = 2.0f, .height = 3.4f, .segments = 7}),
                    at({0, 5.9f, 0})),
              {0.16f, 0.38f, 0.21f, 1}},
             {moved(eng::make_cone({.radius = 1.4f, .height = 2.8f, .segments = 7}),
                    at({0, 7.4f, 0})),
              {0.15f, 0.35f, 0.18f, 1}}},
            900, 30, 680, 0.8f, 1.7f, 30, 11);
        place({{moved(eng::make_sphere({.radius = 1, .segments = 6, .rings = 4}),
                      at({0, 0, 0}, {1.6f, 0.9f, 1.2f})),
                {0.48f, 0.49f, 0.5f, 1}},
               {moved(eng::make_sphere({.radius = 1, .segments = 5, .rings = 3}),
                      at({1.2f, -0.2f, 0.5f}, {0.8f, 0.6f, 0.7f})),
                {0.42f, 0.43f, 0.44f, 1}}},
              400, 20, 690, 0.6f, 2.8f, 60, 23);
        // The post's view: 1.8 m above the ground at the centre, looking along the valley.
        camera = glm::translate(eng::Mat4(1), eng::Vec3(0, field.sample(0, 0) + 1.8f, 0)) *
                 glm::mat4_cast(eng::look_rotation(eng::Vec3(0.3f, -0.06f, 1)));
    }

    // One frame as the render system lists it: the ground's regions, then each part's
    // instances a ground cell at a time.
    void submit(eng::Renderer& r) const {
        r.begin_frame({.width = kWidth, .height = kHeight});
        r.add_camera({.world = camera, .far_clip = 1000, .clear = eng::ClearFlags::Color});
        r.add_light({.type = eng::LightType::Directional, .direction = {0.5f, -0.8f, 0.3f}});
        for (eng::MeshId g : ground)
            r.draw({.mesh = g, .material = ground_material});
        for (const Part& p : parts)
            for (size_t c = p.cell_begin; c < p.cell_end; ++c)
                r.draw_instanced(
                    {.mesh = p.mesh,
                     .material = p.material,
                     .instances = std::span(p.world).subspan(cells[c].first, cells[c].second)});
        r.end_frame();
    }
};

MissionScene& mission() {
    static MissionScene m(bench());
    return m;
}

// The scene with the renderer set for it; null (the run skipped) without a GL context.
const MissionScene* mission_ready(benchmark::State& state) {
    RenderBench& b = bench();
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return nullptr;
    }
    eng::Environment env;
    env.shadows.enabled = false;
    env.sky.kind = eng::SkyKind::Color;
    env.fog.start = 200;
    env.fog.end = 950;
    b.renderer->set_environment(env);
    return &mission();
}

void MissionFrame_Ours(benchmark::State& state) {
    const MissionScene* scene = mission_ready(state);
    if (!scene) return;
    const MissionScene& m = *scene;
    eng::Renderer& r = *bench().renderer;
    for (auto _ : state) {
        m.submit(r);
        r.finish();
    }
    state.counters["draws"] = r.last_stats().draw_calls;
    state.counters["triangles"] = double(r.last_stats().triangles);
}

void MissionFrame_Baseline(benchmark::State& state) {
    const MissionScene* scene = mission_ready(state);
    if (!scene) return;
    const MissionScene& m = *scene;
    RenderBench& b = bench();
    eng::Renderer& r = *b.renderer;
    m.submit(r);
    // Exactly what our frame drew, one instanced draw per entry.
    const auto& f = r.frame();
    std::vector<eng::ReferenceLoop::Instanced> draws;
    size_t triangles = 0;
    for (uint32_t i : f.draws[0]) {
        const auto& it = f.items[i];
        eng::ReferenceLoop::Instanced d{.mesh = m.reference_mesh.at(it.mesh)};
        if (it.instance_count)
            d.instances.assign(f.instances.begin() + it.instance_first,
                               f.instances.begin() + it.instance_first + it.instance_count);
        else
            d.instances.push_back(it.world);
        triangles += it.index_count / 3 * d.instances.size();
        draws.push_back(std::move(d));
    }
    const eng::Mat4 proj =
        glm::perspectiveLH_NO(glm::radians(60.0f), float(kWidth) / kHeight, 0.3f, 1000.0f);
    const eng::Mat4 vp = proj * glm::inverse(m.camera);
    for (auto _ : state)
        b.reference.draw_instanced(draws, vp, kWidth, kHeight);
    state.counters["draws"] = double(draws.size());
    state.counters["triangles"] = double(triangles);
}

BENCHMARK(MissionFrame_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(MissionFrame_Baseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
