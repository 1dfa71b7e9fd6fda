// Render components: what a scene shows, as components on its nodes, and the RenderSystem
// service that hands them to the renderer each frame.
//
// What it does: `MeshRenderer` draws a primitive (or the node's terrain) with a material;
// `Camera` looks along its node's +Z; `Light` lights along its node's +Z (directional, spot)
// or from its position (point); `ParticleSystem` runs a billboard emitter at its node;
// `Terrain` draws a seeded height-field (the same description, field for field, as
// engine/physics' TerrainCollider, so what is drawn is what is hit); `Water` draws a water
// plane at its node's height; `Scatter` places seeded instances of a model (its own children,
// or a prefab) on a terrain and draws them instanced; `SceneEnvironment` sets sky, sun, fog
// and ambient light. `RenderSystem` (an eng::Subsystem, add it after the UI service) reads
// every active, enabled component at the end of the frame, from its node's world matrix,
// and draws the frame through a Renderer - a GL one in the game, a headless one in tests
// (everything is still extracted, culled and counted).
//
// What it does not do: animate (engine/anim poses the nodes), own the window (platform), or
// load meshes from files (every shape is generated).
//
// Content fields (snake_case; colours as [r, g, b(, a)] or "#rrggbb"; enums by name):
//
//   MeshRenderer  mesh: Box | Sphere | Capsule | Cylinder | Cone | Plane | Terrain
//                 size [x,y,z] (Box edges; Plane uses x and z), radius, height (Capsule,
//                 Cylinder, Cone: end to end along `axis`), segments (around the axis),
//                 rings (Sphere pole to pole, Capsule per cap), subdivisions (Plane),
//                 axis: X | Y | Z (the long axis; a cone's tip points to +axis),
//                 center [x,y,z] (local offset of the shape).
//                 Terrain: the height-field of the Terrain component on the same node.
//                 Material: shading: Lit | Unlit | Additive | Transparent | Outline,
//                 color ("_Color"), tint ("_TintColor"), emission ("_EmissionColor"),
//                 texture (a registered name or an image path; missing: magenta checker),
//                 texture_scale, double_sided, cast_shadows, receive_shadows.
//                 Renderers with equal material fields share one material (one batch); the
//                 first run-time colour change gives the renderer its own copy.
//   Camera        fov (vertical degrees), near_clip, far_clip (metres), depth (cameras draw
//                 in increasing depth), clear_flags: Sky | Color | Depth | None, clear_color,
//                 culling_mask (bit n draws layer n; -1 all), viewport [x, y, w, h] (0..1).
//   Light         light_type: Directional | Point | Spot, color, intensity, range (metres),
//                 spot_angle (full cone, degrees), shadows (the first directional light with
//                 shadows is the sun that casts them).
//   ParticleSystem preset: None | MuzzleFlash | Smoke | Dust | Blood | Sparks | Fire |
//                 Explosion; the fields below override the preset where set (a negative
//                 number or an empty list keeps the preset's value): emission_rate (per
//                 second), max_particles, lifetime, speed, spread (half-angle degrees),
//                 start_size, end_size (metres), start_color, end_color (when `use_colors`),
//                 gravity [x,y,z], drag, duration (seconds; 0 runs until stopped), additive
//                 (-1 preset, 0 alpha blend, 1 added light), color (tint over the particles,
//                 "_TintColor"), play_on_awake, loop (false: stops after `duration`, or after
//                 one second when that is 0), seed. Operations: play, stop, clear, emit (int).
//   Terrain       cells, size, height, seed, octaves, feature_size, flatten_radius (as
//                 TerrainCollider), colors (list, lowest band first) with color_heights (the
//                 top of each band as a fraction 0..1 of the height range), steep_color,
//                 steep_degrees, jitter (per-face brightness variation), cast_shadows,
//                 lod_distance (metres: chunks farther from the main camera are drawn with
//                 half, beyond twice that a quarter of their cells; 0 never).
//   Water         size (metres per side), shallow_color, deep_color, wave_height (metres);
//                 the surface is at the node's world Y, centred on its X/Z.
//   Scatter       terrain (path to the node with the Terrain; empty: this node or a parent),
//                 prefab (a prefab name as the model; empty: this node's children are the
//                 model, hidden themselves), count, seed, min_radius, max_radius (metres from
//                 the terrain's centre), min_scale, max_scale, max_slope (degrees),
//                 min_height, max_height (fractions 0..1 of the height range), sink (metres
//                 pushed into the ground), random_yaw, cast_shadows, lod_distance (metres:
//                 farther cells draw a coarser model; 0 never), lod_min_size (parts smaller
//                 than this bounding radius are left out of the coarse model).
//   SceneEnvironment sky: Day | Night | Color, zenith_color, horizon_color, ground_color,
//                 sun_direction [x,y,z] (the way sunlight travels), sun_color, sun_intensity
//                 (used when no directional Light is in the scene), sun_size (degrees),
//                 moon_direction, star_density, fog (bool), fog_color, fog_start, fog_end
//                 (metres: linear fog), ambient_sky, ambient_ground, shadows (bool),
//                 shadow_distance (metres), shadow_map_size (pixels).
//
// Use:
//   engine.add_service(std::make_unique<RenderSystem>(RenderSystemDesc{}));   // headless
//   Node* box = scene.create_node("Crate");
//   auto* mr = box->add_component<MeshRenderer>();
//   mr->size = {1, 1, 1};  mr->color = {0.6f, 0.4f, 0.2f, 1};
//   mr->set_color("_Color", Color{1, 0, 0, 1});  // this renderer only
//   Camera* cam = Camera::main(engine);
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/core/subsystem.h"
#include "engine/render/renderer.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Engine;
class Terrain;
class RenderSystem;

enum class RenderAxis { X, Y, Z };

class MeshRenderer : public Component {
public:
    enum class Kind { Box, Sphere, Capsule, Cylinder, Cone, Plane, Terrain };

    // Shape
    Kind mesh = Kind::Box;
    Vec3 size{1, 1, 1};
    float radius = 0.5f;
    float height = 1.0f;
    // Content limits: segments 3..kMaxSegments, rings 2..kMaxRings, subdivisions
    // 1..kMaxSubdivisions.
    static constexpr int kMaxSegments = 256, kMaxRings = 128, kMaxSubdivisions = 256;
    int segments = 12;
    int rings = 8;
    int subdivisions = 1;
    RenderAxis axis = RenderAxis::Y;
    Vec3 center{0};

    // Material
    Shading shading = Shading::Lit;
    Color color = Color::white();
    Color tint = Color::white();
    Color emission = Color::black();
    std::string texture;
    float texture_scale = 1;
    bool double_sided = false;
    bool cast_shadows = true;
    bool receive_shadows = true;

    // Colour by property name ("_Color", "_TintColor", "_EmissionColor"); reads the fields
    // until the renderer has its own material copy, then that copy.
    Color get_color(std::string_view property) const;
    bool has_color(std::string_view property) const;
    // Changes this renderer's material only (it gets its own copy on the first change).
    void set_color(std::string_view property, Color c);

    // The material this renderer draws with (null before its first frame or headless-less).
    MaterialId material_id() const { return material_; }
    MeshId mesh_id() const { return mesh_id_; }
    // Local bounds of the shape (offset included); zero before the mesh is built.
    Bounds local_bounds() const { return bounds_; }

    void on_destroy() override;

private:
    friend class RenderSystem;
    MeshId mesh_id_;
    MaterialId material_;
    bool own_material_ = false;   // set_color was called: draw with an own copy
    bool material_owned_ = false; // material_ is that copy
    uint64_t shape_hash_ = 0, material_hash_ = 0;
    Bounds bounds_;
    std::vector<std::pair<std::string, Color>> extra_colors_;
};

class Camera : public Component {
public:
    float fov = 60;
    float near_clip = 0.3f;
    float far_clip = 1000;
    int depth = 0;
    ClearFlags clear_flags = ClearFlags::Sky;
    Color clear_color{0.19f, 0.30f, 0.47f, 1};
    int culling_mask = -1;
    Vec4 viewport{0, 0, 1, 1};

    // The enabled camera on an active node tagged "MainCamera", else the first enabled camera
    // of the scene; null when there is none.
    static Camera* main(Engine& engine);
    // The view the renderer is given (world matrix without scale).
    CameraView view() const;
    // Aspect of the last frame drawn (width / height; 16:9 before the first).
    float aspect() const { return aspect_; }
    // A world point to window pixels (origin top-left); z is the distance along the view
    // (negative: behind the camera).
    Vec3 world_to_screen(Vec3 world) const;
    // The world ray through a window pixel: origin and unit direction.
    std::pair<Vec3, Vec3> screen_ray(Vec2 pixel) const;

private:
    friend class RenderSystem;
    float aspect_ = 16.0f / 9.0f;
    Vec2 screen_{1280, 720};
};

class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1;
    float range = 10;
    float spot_angle = 45;
    bool shadows = true;

    LightDesc desc() const;
};

class ParticleSystem : public Component {
public:
    enum class Preset { None, MuzzleFlash, Smoke, Dust, Blood, Sparks, Fire, Explosion };

    Preset preset = Preset::None;
    float emission_rate = -1;
    int max_particles = -1; // -1: the preset's; content: at most kMaxParticles
    static constexpr int kMaxParticles = 100000;
    float lifetime = -1;
    float speed = -1;
    float spread = -1;
    float start_size = -1, end_size = -1;
    bool use_colors = false;
    Color start_color = Color::white();
    Color end_color{1, 1, 1, 0};
    Vec3 gravity{0};
    bool use_gravity = false; // `gravity` replaces the preset's
    float drag = -1;
    float duration = -1;
    int additive = -1;
    Color color = Color::white(); // "_TintColor" over every particle
    bool play_on_awake = true;
    bool loop = true;
    int seed = 1;

    void play();
    void stop();
    void clear();       // stops and removes every live particle
    void emit(int count);
    void set_emission_rate(float per_second);
    float get_emission_rate() const;
    bool is_playing() const;
    size_t particle_count() const;
    Color get_color(std::string_view property) const;
    void set_color(std::string_view property, Color c);

    // The emitter (built on first use from the fields).
    ParticleEmitter& emitter();
    const ParticleEmitter* emitter_if_built() const { return emitter_.get(); }

    void on_start() override;
    void on_destroy() override;

private:
    friend class RenderSystem;
    ParticleDesc resolved_desc() const;
    std::unique_ptr<ParticleEmitter> emitter_;
    float played_for_ = 0;
    MaterialId material_;
};

class Terrain : public Component {
public:
    // Content limits (a count sizes memory and draw work).
    static constexpr int kMaxCells = 1024, kMaxOctaves = 12;
    int cells = 96;  // quads per side, 1..kMaxCells
    float size = 600;
    float height = 60;
    int seed = 1;
    int octaves = 5; // 0..kMaxOctaves
    float feature_size = 180;
    float flatten_radius = 0;
    std::vector<Color> colors;        // empty: grass, dark grass, rock, snow
    std::vector<float> color_heights; // the top of each band, fractions 0..1
    Color steep_color{0.46f, 0.43f, 0.40f, 1};
    float steep_degrees = 32;
    float jitter = 0.08f;
    bool cast_shadows = true;
    float lod_distance = 140;

    // The height-field the fields describe (built on first use, rebuilt when they change).
    const HeightField& field() const;
    // World height of the ground under a world X/Z (the node's transform applied; its
    // rotation is ignored, terrains lie flat).
    float height_at(Vec3 world) const;
    Vec3 normal_at(Vec3 world) const;
    TerrainLook look() const;

    void on_destroy() override;

private:
    friend class RenderSystem;
    friend class Scatter;
    struct Cache;
    uint64_t field_hash() const; // of the fields the height-field comes from
    std::shared_ptr<Cache> cache_;
    uint64_t drawn_hash_ = 0;
    struct Chunk {
        int x0 = 0, z0 = 0;
        MeshId lod[3]; // every cell, every second, every fourth (built when first needed)
        Bounds bounds; // local
    };
    std::vector<Chunk> chunks_;
    MaterialId material_;
};

class Water : public Component {
public:
    float size = 1200;
    Color shallow_color{0.20f, 0.55f, 0.62f, 0.75f};
    Color deep_color{0.05f, 0.22f, 0.36f, 0.92f};
    float wave_height = 0.12f;
};

// The ground cell (64 m a side) a scattered instance falls in: (row along Z, column along X).
std::pair<int, int> scatter_cell(const Mat4& instance);

class Scatter : public Component {
public:
    Handle<Node> terrain;
    PrefabRef prefab;
    int count = 100; // instances, 0..kMaxCount in content
    static constexpr int kMaxCount = 100000;
    int seed = 1;
    float min_radius = 0;
    float max_radius = 250;
    float min_scale = 0.8f, max_scale = 1.3f;
    float max_slope = 30;
    float min_height = 0, max_height = 1;
    float sink = 0.1f;
    bool random_yaw = true;
    bool cast_shadows = true;
    // Beyond this many metres from the main camera a cell draws each part with half its
    // segments and leaves out parts smaller than `lod_min_size` (metres of bounding radius).
    // 0: always the full model.
    float lod_distance = 120;
    float lod_min_size = 1.2f;

    // Instance transforms in world space (built on first use).
    const std::vector<Mat4>& instances();

    void on_start() override;
    void on_destroy() override;

private:
    friend class RenderSystem;
    struct Part {
        MeshId mesh;
        MeshId far_mesh; // null: the part is left out beyond lod_distance
        MaterialId material;
        Mat4 local{1};
        bool cast_shadows = true;
    };
    // Instances grouped by ground cell, so each camera and the shadow pass cull a cell at a
    // time rather than the whole field.
    struct Cell {
        size_t first = 0, count = 0;
        Vec3 centre{0}; // of its instances, world
    };
    Terrain* find_terrain() const;
    void build(RenderSystem& rs);
    void group_cells();
    std::vector<Mat4> instances_;
    std::vector<Cell> cells_;
    std::vector<std::vector<Mat4>> part_world_; // per part: every instance's matrix times the part's
    std::vector<Part> parts_;
    bool built_ = false;
    bool placed_ = false;
};

class SceneEnvironment : public Component {
public:
    SkyKind sky = SkyKind::Day;
    Color zenith_color{0.20f, 0.45f, 0.85f, 1};
    Color horizon_color{0.72f, 0.84f, 0.95f, 1};
    Color ground_color{0.35f, 0.38f, 0.36f, 1};
    Vec3 sun_direction{-0.4f, -0.8f, 0.45f};
    Color sun_color{1.0f, 0.95f, 0.82f, 1};
    float sun_intensity = 1.1f;
    float sun_size = 2.2f;
    Vec3 moon_direction{0.3f, 0.55f, 0.75f};
    float star_density = 1;
    bool fog = true;
    Color fog_color{0.72f, 0.84f, 0.95f, 1};
    float fog_start = 60;
    float fog_end = 700;
    Color ambient_sky{0.42f, 0.50f, 0.62f, 1};
    Color ambient_ground{0.28f, 0.25f, 0.22f, 1};
    bool shadows = true;
    float shadow_distance = 80;
    int shadow_map_size = 1024; // texels a side; content: 16..kMaxShadowMapSize
    static constexpr int kMaxShadowMapSize = 8192;

    // Day and night sky by operation (the Zombie mode's night).
    void set_day() { sky = SkyKind::Day; }
    void set_night() { sky = SkyKind::Night; }

    // The renderer environment these fields describe (water left off).
    Environment environment() const;
};

struct RenderSystemDesc {
    // Null: a headless renderer is made. The system does not own a renderer it is given.
    Renderer* renderer = nullptr;
    int width = 1280, height = 720; // drawable pixels
};

// Counts of the last frame's extraction, for tests.
struct ExtractStats {
    int mesh_renderers = 0;  // drawn by the system (before per-camera culling)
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
    // One material per distinct description, shared until a renderer asks for its own.
    MaterialId shared_material(const MaterialDesc& d);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<Renderer> owned_;
    Renderer* renderer_ = nullptr;
    int width_, height_;
    ExtractStats extract_;
};

// Registers MeshRenderer, Camera, Light, ParticleSystem, Terrain, Water, Scatter and
// SceneEnvironment with their content fields and operations.
void register_render_types(TypeRegistry& reg);

} // namespace eng
