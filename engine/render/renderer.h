// Renderer: draws a frame of meshes, lights, sky, fog, water, particles and the UI through
// cameras, independent of the scene graph.
//
// Resources (meshes, textures, materials) live in the renderer and are named by ids. Each
// frame the caller lists what to draw - cameras, lights, mesh draws, instanced draws,
// particle emitters, UI - between `begin_frame` and `end_frame`; `end_frame` culls, joins
// repeats of one mesh and material into instanced draws, and draws it all. The RenderSystem
// (render_system.h) fills these lists from the scene's components; the benchmarks call it
// directly.
//
// Backends: OpenGL ES 3.0 / GL 3.3 (gl/) on a context the platform made current, or none
// (headless: the frame is still sorted, culled and counted, nothing is drawn). Creating a GL
// renderer compiles every shader up front; a shader that fails is an error with its log and
// `create` returns null, so the app can exit instead of showing a black window.
//
// What it does not do: own the window, load scenes, or decide what a camera sees beyond its
// layer mask and view frustum.
//
//   auto r = Renderer::create({.api = platform.graphics().api});
//   MeshId box = r->create_mesh(make_box());
//   MaterialId red = r->create_material({.color = {0.8f, 0.2f, 0.1f, 1}});
//   r->begin_frame({.width = w, .height = h, .time = t});
//   r->add_camera({.world = cam_matrix});
//   r->add_light({.type = LightType::Directional, .direction = {-0.4f, -1, 0.3f}});
//   r->draw({.mesh = box, .material = red, .world = m});
//   r->end_frame();
#pragma once

#include "engine/core/math.h"
#include "engine/geometry/mesh.h"
#include "engine/platform/platform.h"
#include "engine/render/ids.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/particles.h"
#include "engine/render/ui_batch.h"

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class Font;
class TrueTypeFontMetrics;

enum class ClearFlags {
    Sky,   // colour and depth cleared, the sky drawn behind everything
    Color, // colour and depth cleared to clear_color
    Depth, // only depth cleared: drawn over the cameras before (the weapon view)
    None,
};

struct CameraView {
    Mat4 world{1};                           // the camera's world transform; it looks along its +Z
    float fov_degrees = 60;                  // vertical
    float near_clip = 0.3f, far_clip = 1000; // metres
    int depth = 0;                           // cameras draw in increasing depth
    ClearFlags clear = ClearFlags::Sky;
    Color clear_color{0.19f, 0.30f, 0.47f, 1};
    uint32_t culling_mask = 0xffffffffu; // bit n: layer n is drawn
    Rect viewport{0, 0, 1, 1};           // fraction of the target
};

enum class LightType { Directional, Point, Spot };

struct LightDesc {
    LightType type = LightType::Directional;
    Vec3 position{0};
    Vec3 direction{0, -1, 0}; // where the light travels (directional, spot)
    Color color = Color::white();
    float intensity = 1;
    float range = 10;      // metres (point, spot)
    float spot_angle = 45; // full cone, degrees
    bool shadows = true;   // the first directional light with shadows casts the sun's
};

enum class SkyKind { Day, Night, Color };

struct SkyDesc {
    SkyKind kind = SkyKind::Day;
    Color zenith{0.20f, 0.45f, 0.85f, 1};
    Color horizon{0.72f, 0.84f, 0.95f, 1};
    Color ground{0.35f, 0.38f, 0.36f, 1};
    Color sun{1.0f, 0.95f, 0.82f, 1};
    float sun_size_degrees = 2.2f;
    Vec3 moon_direction{0.3f, 0.55f, 0.75f}; // towards the moon (night)
    float star_density = 1;
};

struct FogDesc {
    bool enabled = true;
    Color color{0.72f, 0.84f, 0.95f, 1};
    float density = 0.0035f;  // exponential squared, per metre (when `end` <= `start`)
    float start = 0, end = 0; // metres: linear fog from clear at `start` to full at `end`
};

struct ShadowDesc {
    bool enabled = true;
    int map_size = 2048;
    float distance = 90; // metres covered around the main camera
};

struct WaterDesc {
    bool enabled = false;
    float height = 0; // world Y of the surface
    Vec2 centre{0};
    float size = 1200; // metres per side
    Color shallow{0.20f, 0.55f, 0.62f, 0.75f};
    Color deep{0.05f, 0.22f, 0.36f, 0.92f};
    float wave_height = 0.12f; // metres
};

struct Environment {
    SkyDesc sky;
    FogDesc fog;
    ShadowDesc shadows;
    WaterDesc water;
    Color ambient_sky{0.42f, 0.50f, 0.62f, 1};    // light from above on shadowed faces
    Color ambient_ground{0.28f, 0.25f, 0.22f, 1}; // from below
};

struct FrameDesc {
    int width = 0, height = 0; // drawable pixels; 0x0 (minimised) draws nothing
    double time = 0;           // seconds, drives water and sky animation
};

struct DrawItem {
    MeshId mesh;
    MaterialId material;
    Mat4 world{1};
    uint32_t layer = 0; // 0..31, checked against each camera's culling mask
    bool cast_shadows = true;
};

struct InstancedDraw {
    MeshId mesh;
    MaterialId material;
    std::span<const Mat4> instances; // copied by the call
    uint32_t layer = 0;
    bool cast_shadows = true;
};

struct ParticleDraw {
    const ParticleEmitter* emitter = nullptr; // read by the call
    MaterialId material;                      // its colour and tint multiply; null: white
    uint32_t layer = 0;
};

struct RendererDesc {
    GraphicsApi api = GraphicsApi::None; // None: headless
    // The UI's font metrics: text is drawn from their atlas with their advances and kerning.
    // Null: the two files below are read.
    const TrueTypeFontMetrics* metrics = nullptr;
    std::string font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string bold_font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    // For tests of the failure path: extra text put into the mesh shader.
    std::string inject_shader_error;
};

struct FrameStats {
    int cameras = 0;
    int draw_calls = 0; // meshes, instanced batches, particle systems, UI batches, sky, water,
                        // shadow casters (repeats joined count once)
    int objects = 0;    // mesh draws and instances that passed culling, over all cameras
    int culled = 0;     // dropped by layer mask or frustum
    int particles = 0;
    int shadow_casters = 0;
    bool shadow_reused = false; // nothing the sun's map shows moved: last frame's map served
    size_t triangles = 0;
};

class RenderBackend;

class Renderer {
public:
    // Null when the GL backend cannot start (a shader failed, logged with its log).
    static std::unique_ptr<Renderer> create(const RendererDesc& desc);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool headless() const;

    // --- resources ---
    MeshId create_mesh(const MeshData& data);
    void destroy_mesh(MeshId id);
    bool valid(MeshId id) const;
    // Local bounds of a mesh (zero for an unknown id).
    Bounds mesh_bounds(MeshId id) const;

    TextureId create_texture(const Bitmap& image, bool repeat = true);
    // A texture by name: registered with `name_texture`, else loaded from a file path; a
    // texture that cannot be found is logged once and answered with the magenta checker.
    TextureId texture(const std::string& name_or_path);
    void name_texture(const std::string& name, TextureId id);
    // Pixel size of a texture (zero for an unknown id).
    Vec2 texture_size(TextureId id) const;
    TextureId checker_texture() const { return checker_; }

    MaterialId create_material(const MaterialDesc& desc);
    // A copy that can change without touching the original (per-object material).
    MaterialId clone_material(MaterialId id);
    void destroy_material(MaterialId id);
    // Null for an unknown id.
    Material* material(MaterialId id);

    const Font& font(bool bold) const;

    // --- the frame ---
    Environment& environment() { return env_; }
    void set_environment(const Environment& e) { env_ = e; }

    void begin_frame(const FrameDesc& f);
    void add_camera(const CameraView& c);
    void add_light(const LightDesc& l);
    void draw(const DrawItem& d);
    void draw_instanced(const InstancedDraw& d);
    void draw_particles(const ParticleDraw& d);
    UiBatch& ui() { return ui_; }
    // Draws everything listed since begin_frame to the window.
    FrameStats end_frame();
    // Waits until the GPU has finished the frames drawn so far (benchmarks, timing).
    void finish();

    // Draws the last frame again at `scale` times its size and returns the picture (empty
    // headless or when the size is too large for the GPU, logged).
    Bitmap capture(int scale = 1);
    // capture + write_png. False (logged) on failure.
    bool screenshot(const std::string& path, int scale = 1);
    // The next end_frame draws into a picture at `scale` times the frame's size instead of the
    // window: a screenshot of that frame without drawing it twice. `take_capture` hands the
    // picture out (empty when no frame was drawn since, headless, or too large, logged).
    void capture_next_frame(int scale = 1);
    Bitmap take_capture();

    // What the last frame held (after culling), for tests and the demo's overlay.
    const FrameStats& last_stats() const { return stats_; }

    // Repeats drawn as one (on by default): after culling, each camera's opaque draws of one
    // mesh with one material - plain draws and instanced ones alike - become one instanced
    // draw, and the sun's shadow casters of one mesh one depth draw. The picture is the same;
    // off draws every item as listed (to check the picture against, and to time).
    void set_instancing(bool on) { instancing_ = on; }
    bool instancing() const { return instancing_; }

    // Internal: the frame lists, read by the backend.
    struct Frame;
    const Frame& frame() const { return *frame_; }

private:
    Renderer();
    struct Tables;
    FrameStats cull_and_sort();
    // `out` is `in` with its repeats joined (see set_instancing), their instances near to far
    // from `eye`; without an eye the material does not matter and the order neither (the
    // shadow pass).
    void join_repeats(const std::vector<uint32_t>& in, std::vector<uint32_t>& out, const Vec3* eye);

    std::unique_ptr<Tables> t_;
    std::unique_ptr<Frame> frame_;
    std::unique_ptr<RenderBackend> backend_;
    Environment env_;
    UiBatch ui_;
    TextureId checker_, font_tex_[2];
    FrameStats stats_;
    std::vector<std::pair<uint64_t, uint32_t>> sort_scratch_;
    int capture_scale_ = 0; // > 0: the next frame goes into `captured_`
    Bitmap captured_;
    uint64_t shadow_hash_ = 0;
    bool shadow_hash_valid_ = false;
    bool instancing_ = true;
    // Lists the frame's local lights and marks each item with those that reach it.
    void find_local_lights();
    struct JoinScratch;
    std::unique_ptr<JoinScratch> join_;
};

} // namespace eng
