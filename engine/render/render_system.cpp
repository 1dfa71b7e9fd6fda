/*
 * Reads the scene's components at the end of each frame and hands the renderer its cameras,
 * lights, draws and environment. end_frame walks the nodes and sends each enabled component to the
 * extract overload for its kind; an Extraction carries the frame's shared findings, which
 * set_environment uses after the walk. Meshes and materials are cached by content hash, so equal
 * shapes and equal materials share one id, and components keep the hash last applied to notice
 * changed fields without setters.
 */
#include "engine/render/render_system.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/render/internal/fingerprint.h"
#include "engine/render/internal/shape.h"
#include "engine/render/internal/ui_draw.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/scatter.h"
#include "engine/render/scene_environment.h"
#include "engine/render/terrain.h"
#include "engine/render/water.h"
#include "engine/ui/ui_service.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <typeindex>
#include <unordered_map>

namespace eng {

namespace {

using Hasher = detail::Fingerprint;

enum class Kind : uint8_t {
    Other,
    Mesh,
    Camera,
    Light,
    Particles,
    Terrain,
    Water,
    Scatter,
    Environment
};

// The first cast that succeeds decides, so a class derived from one of these types is handled as
// its base.
Kind classify(const Component* c) {
    if (dynamic_cast<const MeshRenderer*>(c)) return Kind::Mesh;
    if (dynamic_cast<const Camera*>(c)) return Kind::Camera;
    if (dynamic_cast<const Light*>(c)) return Kind::Light;
    if (dynamic_cast<const ParticleSystem*>(c)) return Kind::Particles;
    if (dynamic_cast<const Terrain*>(c)) return Kind::Terrain;
    if (dynamic_cast<const Water*>(c)) return Kind::Water;
    if (dynamic_cast<const Scatter*>(c)) return Kind::Scatter;
    if (dynamic_cast<const SceneEnvironment*>(c)) return Kind::Environment;
    return Kind::Other;
}

// A region is 8 * 4 = 32 cells wide and holds up to 16 chunks. extract packs two bits of detail
// level per chunk into a uint64_t, which leaves room for 32 chunks; 8 chunks per side would not
// fit.
constexpr int kTerrainChunk = 8;  // cells per chunk side: the unit of levels of detail
constexpr int kTerrainRegion = 4; // chunks per region side: the unit of drawing

} // namespace

// State that outlives a frame. Entries in meshes and materials are not removed when a component
// goes away, as other components may hold the same id.
struct RenderSystem::Impl {
    std::unordered_map<uint64_t, MeshId> meshes;
    std::unordered_map<uint64_t, MaterialId> materials;
    // Kind per dynamic type: one cast chain per type for the whole run, not per frame.
    std::unordered_map<std::type_index, Kind> kinds;
    MaterialId particle_white;
    MaterialId terrain_material;
    ui_draw::Resources ui;

    // typeid of the dereferenced pointer yields the dynamic type, so c must not be null. The entry
    // goes in as Other, and only a newly inserted one runs the casts.
    Kind kind_of(const Component* c) {
        auto [it, fresh] = kinds.try_emplace(std::type_index(typeid(*c)), Kind::Other);
        if (fresh) it->second = classify(c);
        return it->second;
    }
};

// Lives for one end_frame call. The walk fills it in, and the fields about sun, environment and
// water are complete only once every node has been visited.
struct RenderSystem::Extraction {
    Renderer& r;
    ExtractStats stats;
    float dt = 0;       // seconds since the last frame (particles)
    uint32_t layer = 0; // of the node being read
    // Distances for levels of detail are from the main camera.
    bool have_eye = false;
    Vec3 eye{0};
    bool have_sun = false;                         // a directional Light was listed
    const SceneEnvironment* environment = nullptr; // the first found
    const Water* water = nullptr;                  // the last found
};

RenderSystem::RenderSystem(RenderSystemDesc desc)
    : impl_(std::make_unique<Impl>()), width_(desc.width), height_(desc.height),
      bake_scatter_(desc.bake_scatter) {
    // A renderer passed in stays the caller's; without one the system creates and owns one with no
    // graphics API. renderer_ must be set before the two default materials are created through it.
    if (desc.renderer) {
        renderer_ = desc.renderer;
    } else {
        owned_ = Renderer::create({.api = GraphicsApi::None});
        renderer_ = owned_.get();
    }
    impl_->particle_white =
        renderer_->create_material({.name = "particles", .shading = Shading::Unlit});
    impl_->terrain_material = renderer_->create_material({.name = "terrain"});
}

// Defaulted here because destroying impl_ needs the complete Impl.
RenderSystem::~RenderSystem() = default;

// May return null. Component teardown uses this rather than of(), so destroying a component does
// not install a new service.
RenderSystem* RenderSystem::find(Engine& engine) {
    return engine.service<RenderSystem>();
}

RenderSystem& RenderSystem::of(Engine& engine) {
    RenderSystem* rs = engine.service<RenderSystem>();
    if (!rs) {
        log_warn("render: no RenderSystem installed; adding a headless one");
        rs = &engine.add_service(std::make_unique<RenderSystem>());
    }
    return *rs;
}

// Zero is allowed; the camera extraction guards its divisions against it.
void RenderSystem::set_screen_size(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
}

namespace {
// A positive segments overrides the renderer's own, and rings come down with it but are not raised
// above the renderer's count, save for the floor of 2. Rings 8 with 6 segments gives min(8, 4) =
// 4.
detail::Shape shape_with(const MeshRenderer& mr, int segments) {
    detail::Shape r = detail::shape_of(mr);
    if (segments > 0) {
        r.segments = segments;
        r.rings = std::max(2, std::min(r.rings, segments / 2 + 1));
    }
    return r;
}
} // namespace

// Builds fresh data on each call and leaves the mesh cache alone.
MeshData RenderSystem::shape_data(const MeshRenderer& mr, int segments) const {
    return detail::make_shape(shape_with(mr, segments));
}

MeshId RenderSystem::shape_mesh(const MeshRenderer& mr, int segments) {
    const detail::Shape r = shape_with(mr, segments);
    const uint64_t h = detail::shape_hash(r);
    auto it = impl_->meshes.find(h);
    if (it != impl_->meshes.end()) return it->second;
    const MeshData data = detail::make_shape(r);
    MeshId id = data.empty() ? MeshId{} : renderer_->create_mesh(data);
    // The null id of an empty shape is cached too, so asking again each frame costs a lookup and
    // no rebuild.
    impl_->meshes.emplace(h, id);
    return id;
}

// The result may be in use by many renderers, so it must not be edited in place. A renderer whose
// fields change asks for another material; one with its own colours gets a copy in extract.
MaterialId RenderSystem::shared_material(const MaterialDesc& d) {
    const uint64_t h = detail::material_hash(d);
    auto it = impl_->materials.find(h);
    if (it != impl_->materials.end()) return it->second;
    MaterialId id = renderer_->create_material(d);
    impl_->materials.emplace(h, id);
    return id;
}

void RenderSystem::scene_unloaded(Engine&) {
    // Shapes and shared materials stay for the next scene (most are the same primitives);
    // per-object copies went with their renderers.
}

namespace {

// Brings an own copy in line with the renderer's fields. Colours go through set_color only when
// they differ; the other values are written straight into the live description. An unknown id is
// ignored.
void sync_material(Renderer& r, MaterialId id, const MaterialDesc& d) {
    if (Material* m = r.material(id)) {
        MaterialDesc& cur = m->desc();
        if (cur.color != d.color) m->set_color("_Color", d.color);
        if (cur.tint != d.tint) m->set_color("_TintColor", d.tint);
        if (cur.emission != d.emission) m->set_color("_EmissionColor", d.emission);
        cur.shading = d.shading;
        cur.texture = d.texture;
        cur.texture_scale = d.texture_scale;
        cur.double_sided = d.double_sided;
        cur.receive_shadows = d.receive_shadows;
    }
}

} // namespace

// Order matters: begin_frame opens the frame, the walk gathers, the environment follows from what
// was found, the UI is drawn after the scene, and end_frame closes.
void RenderSystem::end_frame(Engine& engine) {
    Renderer& r = *renderer_;
    r.begin_frame({.width = width_, .height = height_, .time = engine.time().time});
    const Camera* main_cam = Camera::main(engine);
    // Without a main camera have_eye is false, and terrain and scatter then use full detail
    // whatever eye holds.
    Extraction x{.r = r,
                 .dt = engine.time().delta,
                 .have_eye = main_cam != nullptr,
                 .eye = main_cam ? main_cam->node()->position() : Vec3(0)};

    engine.for_each_node(false, [&](const Node& n) {
        // Keeps the layer within 0 to 31, so layer 33 becomes 1.
        x.layer = uint32_t(n.layer() & 31);
        for (const auto& cp : n.components()) {
            Component* c = cp.get();
            // A disabled component is not read at all, which also means a disabled ParticleSystem
            // stops ageing its particles.
            if (!c->enabled()) continue;
            // The static casts below rely on kind_of having proved the type with a dynamic_cast.
            switch (impl_->kind_of(c)) {
            case Kind::Other:
                break;
            case Kind::Mesh:
                extract(*static_cast<MeshRenderer*>(c), n, x);
                break;
            case Kind::Camera:
                extract(*static_cast<Camera*>(c), x);
                break;
            case Kind::Light:
                extract(*static_cast<Light*>(c), x);
                break;
            case Kind::Particles:
                extract(*static_cast<ParticleSystem*>(c), n, x);
                break;
            case Kind::Terrain:
                extract(*static_cast<Terrain*>(c), n, x);
                break;
            case Kind::Water:
                x.water = static_cast<Water*>(c);
                break;
            case Kind::Scatter:
                extract(*static_cast<Scatter*>(c), n, x);
                break;
            case Kind::Environment:
                if (!x.environment) x.environment = static_cast<SceneEnvironment*>(c);
                break;
            }
        }
        return true;
    });
    // Must wait for the whole walk: a directional light, water or environment may sit on the last
    // node.
    set_environment(x);

    if (draw_ui) {
        if (UiService* ui = engine.service<UiService>()) {
            x.stats.ui_commands = int(ui->draw_list().size());
            ui_draw::draw_list(r, impl_->ui, ui->draw_list());
        }
    }
    // Published in one go, so extract_ holds the previous frame's complete counts until here.
    extract_ = x.stats;
    r.end_frame();
}

void RenderSystem::extract(MeshRenderer& mr, const Node& n, Extraction& x) {
    Renderer& r = x.r;
    // Nothing is drawn or counted for this kind; the Terrain extraction uses the material stored
    // on it.
    if (mr.mesh == MeshRenderer::Kind::Terrain) {
        // Drawn by the node's Terrain, with this renderer's material.
        if (Terrain* t = n.get_component<Terrain>()) {
            if (!mr.own_material_) t->material_ = shared_material(detail::material_of(mr));
        }
        return;
    }
    // Hashing the shape fields every frame is what lets plain writes to them take effect. Mesh and
    // bounds are replaced together, so the bounds match the mesh drawn.
    const uint64_t sh = detail::shape_hash(detail::shape_of(mr));
    if (sh != mr.shape_hash_ || !mr.mesh_id_) {
        mr.mesh_id_ = shape_mesh(mr);
        mr.shape_hash_ = sh;
        mr.bounds_ = r.mesh_bounds(mr.mesh_id_);
    }
    // An empty shape has no mesh; leaving here also avoids creating a material for it.
    if (!mr.mesh_id_) return;
    const MaterialDesc d = detail::material_of(mr);
    const uint64_t mh = detail::material_hash(d);
    if (mr.own_material_) {
        // The own hash continues from the material hash with the extra colours, so a change in
        // either triggers a sync.
        Hasher own{mh};
        for (const auto& [name, col] : mr.extra_colors_)
            own.add(name).add(col);
        // Makes the copy on first need, and again if the renderer no longer knows the id.
        if (!mr.material_owned_ || !r.material(mr.material_)) {
            mr.material_ = r.create_material(d);
            mr.material_owned_ = true;
            // The complement can't equal own.h, so the sync below runs in this same frame. It has
            // to, because the description given to create_material does not contain the extra
            // colours.
            mr.material_hash_ = ~own.h;
        }
        if (own.h != mr.material_hash_) {
            sync_material(r, mr.material_, d);
            if (Material* m = r.material(mr.material_))
                for (const auto& [name, col] : mr.extra_colors_)
                    m->set_color(name, col);
            mr.material_hash_ = own.h;
        }
    } else if (!mr.material_ || mh != mr.material_hash_) {
        mr.material_ = shared_material(d);
        mr.material_hash_ = mh;
    }
    r.draw({.mesh = mr.mesh_id_,
            .material = mr.material_,
            .world = n.world_matrix(),
            .layer = x.layer,
            .cast_shadows = mr.cast_shadows});
    ++x.stats.mesh_renderers;
}

void RenderSystem::extract(Camera& cam, Extraction& x) {
    cam.screen_ = {float(std::max(width_, 1)), float(std::max(height_, 1))};
    // Tiny minimums keep a zero-sized viewport from dividing by zero. A 1920 by 1080 screen with a
    // viewport 0.5 wide and 1 high gives 960 / 1080, about 0.89. At height 0 the last aspect
    // stays.
    const float vw = std::max(cam.viewport.z, 1e-3f), vh = std::max(cam.viewport.w, 1e-3f);
    cam.aspect_ = height_ > 0 ? float(width_) * vw / (float(height_) * vh) : cam.aspect_;
    x.r.add_camera(cam.view());
    ++x.stats.cameras;
}

void RenderSystem::extract(Light& l, Extraction& x) {
    // Tells set_environment to leave out its fallback sun.
    if (l.type == LightType::Directional) x.have_sun = true;
    x.r.add_light(l.desc());
    ++x.stats.lights;
}

void RenderSystem::extract(ParticleSystem& ps, const Node& n, Extraction& x) {
    Renderer& r = x.r;
    ParticleEmitter& em = ps.emitter();
    // Advanced before the early return, since this update may spawn the first particles of an
    // empty emitter.
    em.update(x.dt, n.world_matrix());
    if (em.alive() == 0) return;
    MaterialId mat = impl_->particle_white;
    // White systems share one material. The first other colour creates a material for this system,
    // which is kept for reuse even if the colour returns to white.
    if (ps.color != Color::white()) {
        if (!ps.material_)
            ps.material_ = r.create_material({.name = "particles", .shading = Shading::Unlit});
        if (Material* m = r.material(ps.material_); m && m->desc().tint != ps.color)
            m->set_color("_TintColor", ps.color);
        mat = ps.material_;
    }
    r.draw_particles({.emitter = &em, .material = mat, .layer = x.layer});
    ++x.stats.particle_systems;
}

void RenderSystem::extract(Terrain& t, const Node& n, Extraction& x) {
    Renderer& r = x.r;
    const HeightField& f = t.field();
    // Covers the height field and the look, so a change in either discards every region mesh.
    // Detail levels are tracked per region further down.
    const uint64_t h =
        Hasher{}.add(t.field_hash()).add(t.steep_color).add(t.steep_degrees).add(t.jitter).h ^ [&] {
            Hasher c;
            for (const Color& col : t.colors)
                c.add(col);
            for (float v : t.color_heights)
                c.add(v);
            return c.h;
        }();
    if (h != t.drawn_hash_) {
        // The regions hold ids only, so both cached meshes of each must be destroyed before the
        // list is cleared.
        for (Terrain::Region& reg : t.regions_)
            for (Terrain::Region::Built& b : reg.built)
                r.destroy_mesh(b.mesh);
        t.chunks_.clear();
        t.regions_.clear();
        // With 100 cells and a span of 32, regions start at 0, 32, 64 and 96 on each side: 16
        // regions and 13 * 13 = 169 chunks, the last ones starting at cell 96.
        const int span = kTerrainChunk * kTerrainRegion;
        for (int rz = 0; rz < f.cells; rz += span)
            for (int rx = 0; rx < f.cells; rx += span) {
                Terrain::Region& reg = t.regions_.emplace_back();
                for (int z = rz; z < std::min(rz + span, f.cells); z += kTerrainChunk)
                    for (int cx = rx; cx < std::min(rx + span, f.cells); cx += kTerrainChunk) {
                        reg.chunks.push_back(uint32_t(t.chunks_.size()));
                        t.chunks_.push_back({cx, z});
                    }
            }
        t.drawn_hash_ = h;
    }
    // Null until a MeshRenderer of kind Terrain on the node supplies one.
    const MaterialId mat = t.material_ ? t.material_ : impl_->terrain_material;
    const Mat4& world = n.world_matrix();
    const float cell = f.size / float(std::max(f.cells, 1));
    // Measures from the eye to the chunk's centre on the ground plane, ignoring height. The grid
    // is centred on the node, hence the minus half size. With lod_distance 50, a chunk at 40 is
    // level 0, at 80 level 1 and at 120 level 2.
    const auto level_of = [&](const Terrain::Chunk& ch) {
        if (t.lod_distance <= 0 || !x.have_eye) return 0;
        const Vec3 mid =
            Vec3(world * Vec4((float(ch.x0) + kTerrainChunk * 0.5f) * cell - f.size / 2, 0,
                              (float(ch.z0) + kTerrainChunk * 0.5f) * cell - f.size / 2, 1));
        const float d = glm::length(Vec2(mid.x - x.eye.x, mid.z - x.eye.z));
        return d > t.lod_distance * 2 ? 2 : d > t.lod_distance ? 1 : 0;
    };
    TerrainLook look;
    bool have_look = false;
    for (Terrain::Region& reg : t.regions_) {
        uint64_t levels = 0;
        // Two bits per chunk in list order: levels 1 and 2 for the first two chunks give 1 + 8 =
        // 9.
        for (size_t k = 0; k < reg.chunks.size(); ++k)
            levels |= uint64_t(level_of(t.chunks_[reg.chunks[k]])) << (2 * k);
        // Slot 0 is drawn and slot 1 keeps the mesh before it. A camera moving back and forth over
        // one threshold just swaps them instead of rebuilding.
        if (reg.built[0].levels != levels) {
            if (reg.built[1].levels == levels) {
                std::swap(reg.built[0], reg.built[1]);
            } else {
                // The look is fetched once at most per terrain and frame, and only if some region
                // needs building.
                if (!have_look) look = t.look(), have_look = true;
                MeshData md;
                for (uint32_t ci : reg.chunks) {
                    const Terrain::Chunk& ch = t.chunks_[ci];
                    // Steps of 1, 2 or 4 cells all divide the chunk's 8, so a coarser chunk still
                    // ends on its border.
                    const int lod = level_of(ch);
                    // Coarse chunks hang a skirt from their edges over the cracks to finer
                    // neighbours.
                    append(md, make_terrain_mesh(f, look,
                                                 {.x0 = ch.x0,
                                                  .z0 = ch.z0,
                                                  .count = kTerrainChunk,
                                                  .step = 1 << lod,
                                                  .skirt = lod > 0 ? 4.0f : 0.0f}));
                }
                // The older mesh must be destroyed before its slot is overwritten, or its id would
                // be lost.
                r.destroy_mesh(reg.built[1].mesh);
                reg.built[1] = reg.built[0];
                reg.built[0] = {levels, md.empty() ? MeshId{} : r.create_mesh(md)};
            }
        }
        if (!reg.built[0].mesh) continue;
        r.draw({.mesh = reg.built[0].mesh,
                .material = mat,
                .world = world,
                .layer = x.layer,
                .cast_shadows = t.cast_shadows});
    }
    x.stats.terrain_chunks += int(t.chunks_.size());
}

void RenderSystem::extract(Scatter& s, const Node&, Extraction& x) {
    if (!s.built_) s.build(*this);
    const auto& inst = s.instances();
    if (inst.empty()) return;
    // Regroups when the per-part matrix lists don't match the parts; the instanced path below
    // indexes those lists by part.
    if (s.part_world_.size() != s.parts_.size()) s.group_cells();
    x.stats.scatter_instances += int(inst.size());
    // Without a camera or with lod_distance at 0 or less, every cell counts as near.
    const auto far = [&](const Scatter::Cell& cell) {
        return s.lod_distance > 0 && x.have_eye &&
               glm::length(Vec2(cell.centre.x - x.eye.x, cell.centre.z - x.eye.z)) > s.lod_distance;
    };
    if (bake_scatter_) {
        for (Scatter::Group& g : s.groups_) {
            // One bit per cell of the group, so a group may hold at most 32. Cells 0 and 2 far
            // away give 5, and baked returns one mesh per part for that combination.
            uint32_t far_cells = 0;
            for (size_t k = 0; k < g.cells.size(); ++k)
                if (far(s.cells_[g.cells[k]])) far_cells |= 1u << k;
            const std::vector<MeshId>& meshes = s.baked(g, far_cells, x.r);
            for (size_t pi = 0; pi < s.parts_.size(); ++pi) {
                const MeshId mesh = meshes[pi];
                if (!mesh) continue;
                const Scatter::Part& p = s.parts_[pi];
                x.r.draw({.mesh = mesh,
                          .material = p.material,
                          .layer = x.layer,
                          .cast_shadows = p.cast_shadows && s.cast_shadows});
            }
        }
        return;
    }
    // Each cell names one range, first and count, that is applied to every part's matrix list, so
    // all the lists must keep the same instance order.
    for (const Scatter::Cell& cell : s.cells_) {
        const bool is_far = far(cell);
        for (size_t pi = 0; pi < s.parts_.size(); ++pi) {
            const Scatter::Part& p = s.parts_[pi];
            const MeshId mesh = is_far ? p.far_mesh : p.mesh;
            // A part without a mesh for this distance is simply left out, so a null far_mesh makes
            // it vanish beyond lod_distance.
            if (!mesh) continue;
            x.r.draw_instanced(
                {.mesh = mesh,
                 .material = p.material,
                 .instances = std::span(s.part_world_[pi]).subspan(cell.first, cell.count),
                 .layer = x.layer,
                 .cast_shadows = p.cast_shadows && s.cast_shadows});
        }
    }
}

// A scene without a SceneEnvironment gets a default one, so the renderer receives an environment
// every frame. Water is written into the local copy and leaves the component unchanged.
void RenderSystem::set_environment(const Extraction& x) {
    static const SceneEnvironment kDefaults;
    const SceneEnvironment& env = x.environment ? *x.environment : kDefaults;
    Environment e = env.environment();
    if (const Water* water = x.water) {
        e.water.enabled = true;
        const Vec3 p = water->node()->position();
        e.water.height = p.y;
        e.water.centre = {p.x, p.z};
        e.water.size = water->size;
        e.water.shallow = water->shallow_color;
        e.water.deep = water->deep_color;
        e.water.wave_height = water->wave_height;
    }
    x.r.set_environment(e);
    // Lights a scene that lists no enabled directional light. This sun is not counted in the light
    // statistics, and a zero direction falls back to straight down, as it can't be normalised.
    if (!x.have_sun) {
        x.r.add_light({.type = LightType::Directional,
                       .direction = glm::length(env.sun_direction) > 0
                                        ? glm::normalize(env.sun_direction)
                                        : Vec3(0, -1, 0),
                       .color = env.sun_color,
                       .intensity = env.sun_intensity,
                       .shadows = env.shadows});
    }
}

} // namespace eng
