// RenderSystem: the service that hands a scene's render components to the renderer each
// frame. An eng::Subsystem; add it after the UI service. At the end of every frame it reads
// every active, enabled render component from its node's world matrix, one extractor per
// component kind, and draws the frame through a Renderer - a GL one in the game, a headless
// one in tests (everything is still extracted, culled and counted).
//
// It also keeps the resources renderers share: one mesh per distinct shape and one material
// per distinct description, for the whole run.
//
// What it does not do: animate (engine/anim poses the nodes) or own the window (platform).
//
//   engine.add_service(std::make_unique<RenderSystem>(RenderSystemDesc{}));   // headless
//   engine.frame(1 / 60.0);
//   int drawn = RenderSystem::of(engine).extract_stats().mesh_renderers;
#pragma once

#include "engine/core/subsystem.h"
#include "engine/render/renderer.h"

#include <memory>

namespace eng {

class Camera;
class Engine;
class Light;
class MeshRenderer;
class Node;
class ParticleSystem;
class Scatter;
class SceneEnvironment;
class Terrain;
class Water;

struct RenderSystemDesc {
    // Null: a headless renderer is made. The system does not own a renderer it is given.
    Renderer* renderer = nullptr;
    int width = 1280, height = 720; // drawable pixels
    // Scattered models drawn as meshes baked a few ground cells at a time rather than as
    // instanced draws: for a renderer that runs each instance as a draw of its own (software
    // WebGL does), where the draw count, not the triangle count, bounds the frame.
    bool bake_scatter = false;
};

// Counts of the last frame's extraction, for tests.
struct ExtractStats {
    int mesh_renderers = 0; // drawn by the system (before per-camera culling)
    int terrain_chunks = 0;
    int scatter_instances = 0;
    int particle_systems = 0;
    int lights = 0;
    int cameras = 0;
    int ui_commands = 0;
};

class RenderSystem final : public Subsystem {
public:
    explicit RenderSystem(RenderSystemDesc desc = {});
    ~RenderSystem() override;

    static RenderSystem& of(Engine& engine);
    static RenderSystem* find(Engine& engine);

    Renderer& renderer() { return *renderer_; }
    void set_screen_size(int width, int height);
    Vec2 screen_size() const { return {float(width_), float(height_)}; }

    // The renderer's draw of the UI service's draw list (on by default).
    bool draw_ui = true;

    void end_frame(Engine& engine) override;
    void scene_unloaded(Engine& engine) override;

    const ExtractStats& extract_stats() const { return extract_; }
    const FrameStats& frame_stats() const { return renderer_->last_stats(); }

    // --- shared resources (components call these) ---
    // One mesh per distinct shape, kept for the run; `segments` > 0 overrides the renderer's
    // (a coarser copy for the distance).
    MeshId shape_mesh(const MeshRenderer& r, int segments = 0);
    // The same shape's vertices and triangles, made anew (for meshes baked from it).
    MeshData shape_data(const MeshRenderer& r, int segments = 0) const;
    bool bake_scatter() const { return bake_scatter_; }
    // One material per distinct description, shared until a renderer asks for its own.
    MaterialId shared_material(const MaterialDesc& d);

private:
    struct Impl;
    // What one frame's extraction gathers besides the draws.
    struct Extraction;
    void extract(MeshRenderer& mr, const Node& n, Extraction& x);
    void extract(Camera& cam, Extraction& x);
    void extract(Light& l, Extraction& x);
    void extract(ParticleSystem& ps, const Node& n, Extraction& x);
    void extract(Terrain& t, const Node& n, Extraction& x);
    void extract(Scatter& s, const Node& n, Extraction& x);
    void set_environment(const Extraction& x);

    std::unique_ptr<Impl> impl_;
    std::unique_ptr<Renderer> owned_;
    Renderer* renderer_ = nullptr;
    int width_, height_;
    bool bake_scatter_ = false;
    ExtractStats extract_;
};

} // namespace eng
