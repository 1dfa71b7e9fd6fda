// Internal to engine/render: the frame lists the renderer builds and a backend draws, and the
// backend interface. Not for game code.
#pragma once

#include "engine/render/renderer.h"

#include <string>
#include <vector>

namespace eng {

// What a backend needs of a material, copied at submission so later changes in the frame
// cannot reach a draw already listed.
struct DrawMaterial {
    Shading shading = Shading::Lit;
    Vec4 color{1}; // _Color * _TintColor
    Vec3 emission{0};
    uint32_t texture = 0; // texture slot; 0: none
    float texture_scale = 1;
    bool double_sided = false;
    bool receive_shadows = true;
    float outline_width = 0.03f;
    uint32_t material_slot = 0; // for sorting
};

struct ParticleInstance {
    Vec3 position{0};
    float size = 0;
    Vec4 color{1};
    float rotation_degrees = 0;
};

struct Renderer::Frame {
    FrameDesc desc;
    std::vector<CameraView> cameras; // in drawing order (depth, then submission)
    std::vector<LightDesc> lights;
    // The point and spot lights that light anything: indices into `lights`, those nearest the
    // main camera first (their range counted), at most kMaxLocalLights.
    static constexpr size_t kMaxLocalLights = 32;
    std::vector<uint32_t> local_lights;

    struct Item {
        uint32_t mesh = 0; // mesh slot
        uint32_t index_count = 0;
        DrawMaterial material;
        Mat4 world{1};
        uint32_t layer = 0;
        bool cast_shadows = true;
        uint32_t instance_first = 0, instance_count = 0; // 0: a single draw of `world`
        Vec3 centre{0};                                  // world bounding sphere
        float radius = 0;
        float edge = 0; // its longest triangle edge, in world metres
        // Lit and transparent items: bit i set when local_lights[i] reaches the sphere.
        uint32_t lights = 0;
    };
    std::vector<Item> items;
    std::vector<Mat4> instances;

    struct ParticleBatch {
        uint32_t first = 0, count = 0; // into `particles`
        DrawMaterial material;
        bool additive = false;
        uint32_t layer = 0;
        Vec3 centre{0};
    };
    std::vector<ParticleBatch> particle_batches;
    std::vector<ParticleInstance> particles;

    // Per camera, after culling: item indices in drawing order (opaque sorted by state,
    // blended back to front), and particle batch indices back to front.
    std::vector<std::vector<uint32_t>> visible;
    std::vector<std::vector<uint32_t>> visible_particles;
    // Per camera, what the backend draws: `visible` with the opaque items of one mesh, one
    // material and one set of local lights joined into one instanced item (appended to
    // `items`, its instances to `instances`), at the place of the first of them. The same as
    // `visible` with instancing off.
    std::vector<std::vector<uint32_t>> draws;

    // The sun and its shadow map.
    bool has_sun = false;
    Vec3 sun_direction{0, -1, 0}; // where the light travels
    Color sun_color = Color::white();
    float sun_intensity = 1;
    bool shadows = false;
    Mat4 shadow_matrix{1}; // world to the sun's clip space
    std::vector<uint32_t> shadow_casters;
    std::vector<uint32_t> shadow_draws; // the casters with those of one mesh joined, as `draws`
    bool shadow_map_current = false; // the map drawn last frame shows exactly this frame's casters

    const UiBatch* ui = nullptr;
};

// How far fog worked out at an object's vertices and blended across its faces can be from fog
// worked out at each of its pixels, as an amount of fog (0 none, 1 the fog colour), seen from
// `eye`: the object lies within the sphere (centre, radius), and none of its triangles has an
// edge longer than `edge` metres. Small where the fog changes little across a triangle; 0 where
// the whole sphere is clear of fog or all in it.
float vertex_fog_error(const FogDesc& fog, Vec3 eye, Vec3 centre, float radius, float edge);

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Compiles shaders and makes the fixed resources. False with a message on failure.
    virtual bool init(const RendererDesc& desc, std::string& error) = 0;
    virtual void upload_mesh(uint32_t slot, const MeshData& data) = 0;
    virtual void free_mesh(uint32_t slot) = 0;
    virtual void upload_texture(uint32_t slot, const Bitmap& image, bool repeat) = 0;
    virtual void free_texture(uint32_t slot) = 0;
    // Draws the frame to the window (scale 1) or into an offscreen target `scale` times the
    // frame's size whose pixels are returned.
    virtual void render(const Renderer::Frame& f, const Environment& env) = 0;
    virtual Bitmap render_to_image(const Renderer::Frame& f, const Environment& env, int scale) = 0;
    virtual void finish() {}
};

std::unique_ptr<RenderBackend> make_gl_backend(GraphicsApi api);

} // namespace eng
