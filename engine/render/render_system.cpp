#include "engine/render/components.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/internal/ui_draw.h"
#include "engine/ui/ui_service.h"
#include "engine/render/internal/fingerprint.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstring>
#include <typeindex>
#include <unordered_map>

namespace eng {

namespace {

using Hasher = detail::Fingerprint;

// The shape fields of a MeshRenderer, as plain values (for coarser copies of a shape).
struct Shape {
    MeshRenderer::Kind mesh;
    Vec3 size;
    float radius, height;
    int segments, rings, subdivisions;
    RenderAxis axis;
    Vec3 center;
};

Shape shape_of(const MeshRenderer& r) {
    return {r.mesh, r.size, r.radius, r.height, r.segments, r.rings, r.subdivisions, r.axis, r.center};
}

uint64_t shape_hash(const Shape& r) {
    Hasher h;
    h.add(r.mesh);
    switch (r.mesh) {
    case MeshRenderer::Kind::Box: h.add(r.size); break;
    case MeshRenderer::Kind::Sphere: h.add(r.radius).add(r.segments).add(r.rings); break;
    case MeshRenderer::Kind::Capsule: h.add(r.radius).add(r.height).add(r.segments).add(r.rings).add(r.axis); break;
    case MeshRenderer::Kind::Cylinder:
    case MeshRenderer::Kind::Cone: h.add(r.radius).add(r.height).add(r.segments).add(r.axis); break;
    case MeshRenderer::Kind::Plane: h.add(r.size.x).add(r.size.z).add(r.subdivisions); break;
    case MeshRenderer::Kind::Terrain: break;
    }
    return h.add(r.center).h;
}

MaterialDesc material_of(const MeshRenderer& r) {
    MaterialDesc d;
    d.shading = r.shading;
    d.color = r.color;
    d.tint = r.tint;
    d.emission = r.emission;
    d.texture = r.texture;
    d.texture_scale = r.texture_scale;
    d.double_sided = r.double_sided;
    d.receive_shadows = r.receive_shadows;
    return d;
}

uint64_t material_hash(const MaterialDesc& d) {
    return Hasher{}
        .add(d.shading).add(d.color).add(d.tint).add(d.emission).add(d.texture).add(d.texture_scale)
        .add(d.double_sided).add(d.receive_shadows).add(d.outline_width).h;
}

MeshData make_shape(const Shape& r) {
    using K = MeshRenderer::Kind;
    const int seg = std::clamp(r.segments, 3, 128);
    MeshData m;
    switch (r.mesh) {
    case K::Box: m = make_box({.size = glm::max(r.size, Vec3(0))}); break;
    case K::Sphere: m = make_sphere({.radius = r.radius, .segments = seg, .rings = std::clamp(r.rings, 2, 64)}); break;
    case K::Capsule:
        m = make_capsule({.radius = r.radius, .height = r.height, .segments = seg, .cap_rings = std::clamp(r.rings, 1, 32)});
        break;
    case K::Cylinder: m = make_cylinder({.radius = r.radius, .height = r.height, .segments = seg}); break;
    case K::Cone: m = make_cone({.radius = r.radius, .height = r.height, .segments = seg}); break;
    case K::Plane:
        m = make_plane({.size = {r.size.x, r.size.z}, .subdivisions = std::clamp(r.subdivisions, 1, 256)});
        break;
    case K::Terrain: return {};
    }
    Mat4 t = glm::translate(Mat4(1), r.center);
    const bool along = r.mesh == K::Capsule || r.mesh == K::Cylinder || r.mesh == K::Cone;
    if (along && r.axis == RenderAxis::X) t = glm::rotate(t, glm::radians(-90.0f), kForward);
    if (along && r.axis == RenderAxis::Z) t = glm::rotate(t, glm::radians(90.0f), kRight);
    if (t != Mat4(1)) {
        MeshData out;
        append(out, m, t);
        return out;
    }
    return m;
}

enum class Kind : uint8_t { Other, Mesh, Camera, Light, Particles, Terrain, Water, Scatter, Environment };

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

constexpr int kTerrainChunk = 8; // cells per chunk side

} // namespace

struct RenderSystem::Impl {
    std::unordered_map<uint64_t, MeshId> meshes;
    std::unordered_map<uint64_t, MaterialId> materials;
    // Kind per dynamic type: one cast chain per type for the whole run, not per frame.
    std::unordered_map<std::type_index, Kind> kinds;
    MaterialId particle_white;
    MaterialId terrain_material;
    ui_draw::Resources ui;

    Kind kind_of(const Component* c) {
        auto [it, fresh] = kinds.try_emplace(std::type_index(typeid(*c)), Kind::Other);
        if (fresh) it->second = classify(c);
        return it->second;
    }
};

RenderSystem::RenderSystem(RenderSystemDesc desc)
    : impl_(std::make_unique<Impl>()), width_(desc.width), height_(desc.height) {
    if (desc.renderer) {
        renderer_ = desc.renderer;
    } else {
        owned_ = Renderer::create({.api = GraphicsApi::None});
        renderer_ = owned_.get();
    }
    impl_->particle_white = renderer_->create_material({.name = "particles", .shading = Shading::Unlit});
    impl_->terrain_material = renderer_->create_material({.name = "terrain"});
}

RenderSystem::~RenderSystem() = default;

RenderSystem* RenderSystem::find(Engine& engine) { return engine.service<RenderSystem>(); }

RenderSystem& RenderSystem::of(Engine& engine) {
    RenderSystem* rs = engine.service<RenderSystem>();
    if (!rs) {
        log_warn("render: no RenderSystem installed; adding a headless one");
        rs = &engine.add_service(std::make_unique<RenderSystem>());
    }
    return *rs;
}

void RenderSystem::set_screen_size(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
}

MeshId RenderSystem::shape_mesh(const MeshRenderer& mr, int segments) {
    Shape r = shape_of(mr);
    if (segments > 0) {
        r.segments = segments;
        r.rings = std::max(2, std::min(r.rings, segments / 2 + 1));
    }
    const uint64_t h = shape_hash(r);
    auto it = impl_->meshes.find(h);
    if (it != impl_->meshes.end()) return it->second;
    const MeshData data = make_shape(r);
    MeshId id = data.empty() ? MeshId{} : renderer_->create_mesh(data);
    impl_->meshes.emplace(h, id);
    return id;
}

MaterialId RenderSystem::shared_material(const MaterialDesc& d) {
    const uint64_t h = material_hash(d);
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

void RenderSystem::end_frame(Engine& engine) {
    Renderer& r = *renderer_;
    ExtractStats st;
    const float dt = engine.time().delta;
    r.begin_frame({.width = width_, .height = height_, .time = engine.time().time});
    const SceneEnvironment* env_comp = nullptr;
    const Water* water = nullptr;
    bool have_sun = false;
    // Distances for levels of detail are from the main camera.
    const Camera* main_cam = Camera::main(engine);
    const bool have_eye = main_cam != nullptr;
    const Vec3 eye = main_cam ? main_cam->node()->position() : Vec3(0);

    engine.for_each_node(false, [&](const Node& cn) {
        Node& n = const_cast<Node&>(cn);
        const uint32_t layer = uint32_t(n.layer() & 31);
        for (const auto& cp : n.components()) {
            Component* c = cp.get();
            if (!c->enabled()) continue;
            switch (impl_->kind_of(c)) {
            case Kind::Other: break;
            case Kind::Mesh: {
                auto* mr = static_cast<MeshRenderer*>(c);
                if (mr->mesh == MeshRenderer::Kind::Terrain) {
                    // Drawn by the node's Terrain, with this renderer's material.
                    if (Terrain* t = n.get_component<Terrain>()) {
                        const MaterialDesc d = material_of(*mr);
                        if (!mr->own_material_) t->material_ = shared_material(d);
                    }
                    break;
                }
                const uint64_t sh = shape_hash(shape_of(*mr));
                if (sh != mr->shape_hash_ || !mr->mesh_id_) {
                    mr->mesh_id_ = shape_mesh(*mr);
                    mr->shape_hash_ = sh;
                    mr->bounds_ = r.mesh_bounds(mr->mesh_id_);
                }
                if (!mr->mesh_id_) break;
                const MaterialDesc d = material_of(*mr);
                const uint64_t mh = material_hash(d);
                if (mr->own_material_) {
                    Hasher own{mh};
                    for (const auto& [name, col] : mr->extra_colors_) own.add(name).add(col);
                    if (!mr->material_owned_ || !r.material(mr->material_)) {
                        mr->material_ = r.create_material(d);
                        mr->material_owned_ = true;
                        mr->material_hash_ = ~own.h;
                    }
                    if (own.h != mr->material_hash_) {
                        sync_material(r, mr->material_, d);
                        if (Material* m = r.material(mr->material_))
                            for (const auto& [name, col] : mr->extra_colors_) m->set_color(name, col);
                        mr->material_hash_ = own.h;
                    }
                } else if (!mr->material_ || mh != mr->material_hash_) {
                    mr->material_ = shared_material(d);
                    mr->material_hash_ = mh;
                }
                r.draw({.mesh = mr->mesh_id_, .material = mr->material_, .world = n.world_matrix(), .layer = layer,
                        .cast_shadows = mr->cast_shadows});
                ++st.mesh_renderers;
                break;
            }
            case Kind::Camera: {
                auto* cam = static_cast<Camera*>(c);
                cam->screen_ = {float(std::max(width_, 1)), float(std::max(height_, 1))};
                const float vw = std::max(cam->viewport.z, 1e-3f), vh = std::max(cam->viewport.w, 1e-3f);
                cam->aspect_ = height_ > 0 ? float(width_) * vw / (float(height_) * vh) : cam->aspect_;
                r.add_camera(cam->view());
                ++st.cameras;
                break;
            }
            case Kind::Light: {
                auto* l = static_cast<Light*>(c);
                if (l->type == LightType::Directional) have_sun = true;
                r.add_light(l->desc());
                ++st.lights;
                break;
            }
            case Kind::Particles: {
                auto* ps = static_cast<ParticleSystem*>(c);
                ParticleEmitter& em = ps->emitter();
                em.update(dt, n.world_matrix());
                if (em.alive() == 0) break;
                MaterialId mat = impl_->particle_white;
                if (ps->color != Color::white()) {
                    if (!ps->material_) ps->material_ = r.create_material({.name = "particles", .shading = Shading::Unlit});
                    if (Material* m = r.material(ps->material_); m && m->desc().tint != ps->color)
                        m->set_color("_TintColor", ps->color);
                    mat = ps->material_;
                }
                r.draw_particles({.emitter = &em, .material = mat, .layer = layer});
                ++st.particle_systems;
                break;
            }
            case Kind::Terrain: {
                auto* t = static_cast<Terrain*>(c);
                const HeightField& f = t->field();
                const uint64_t h = Hasher{}.add(t->field_hash()).add(t->steep_color)
                                       .add(t->steep_degrees).add(t->jitter).h ^
                                   [&] {
                                       Hasher x;
                                       for (const Color& col : t->colors) x.add(col);
                                       for (float v : t->color_heights) x.add(v);
                                       return x.h;
                                   }();
                if (h != t->drawn_hash_) {
                    for (Terrain::Chunk& ch : t->chunks_)
                        for (MeshId m : ch.lod) r.destroy_mesh(m);
                    t->chunks_.clear();
                    for (int z = 0; z < f.cells; z += kTerrainChunk)
                        for (int x = 0; x < f.cells; x += kTerrainChunk) t->chunks_.push_back({x, z, {}, {}});
                    t->drawn_hash_ = h;
                }
                const MaterialId mat = t->material_ ? t->material_ : impl_->terrain_material;
                const Mat4& world = n.world_matrix();
                TerrainLook look;
                bool have_look = false;
                for (Terrain::Chunk& ch : t->chunks_) {
                    int lod = 0;
                    if (t->lod_distance > 0 && have_eye) {
                        const float cell = f.size / float(std::max(f.cells, 1));
                        const Vec3 mid = Vec3(world * Vec4((float(ch.x0) + kTerrainChunk * 0.5f) * cell - f.size / 2, 0,
                                                         (float(ch.z0) + kTerrainChunk * 0.5f) * cell - f.size / 2, 1));
                        const float d = glm::length(Vec2(mid.x - eye.x, mid.z - eye.z));
                        lod = d > t->lod_distance * 2 ? 2 : d > t->lod_distance ? 1 : 0;
                    }
                    if (!ch.lod[lod]) {
                        if (!have_look) look = t->look(), have_look = true;
                        // Coarse chunks hang a skirt from their edges over the cracks to finer
                        // neighbours.
                        MeshData md = make_terrain_mesh(f, look, {.x0 = ch.x0, .z0 = ch.z0, .count = kTerrainChunk,
                                                                  .step = 1 << lod, .skirt = lod > 0 ? 4.0f : 0.0f});
                        if (md.empty()) continue;
                        ch.bounds = md.bounds();
                        ch.lod[lod] = r.create_mesh(md);
                    }
                    r.draw({.mesh = ch.lod[lod], .material = mat, .world = world, .layer = layer,
                            .cast_shadows = t->cast_shadows});
                }
                st.terrain_chunks += int(t->chunks_.size());
                break;
            }
            case Kind::Water: water = static_cast<Water*>(c); break;
            case Kind::Scatter: {
                auto* s = static_cast<Scatter*>(c);
                if (!s->built_) s->build(*this);
                const auto& inst = s->instances();
                if (inst.empty()) break;
                if (s->part_world_.size() != s->parts_.size()) s->group_cells();
                for (const Scatter::Cell& cell : s->cells_) {
                    const bool far = s->lod_distance > 0 && have_eye &&
                                     glm::length(Vec2(cell.centre.x - eye.x, cell.centre.z - eye.z)) > s->lod_distance;
                    for (size_t pi = 0; pi < s->parts_.size(); ++pi) {
                        const Scatter::Part& p = s->parts_[pi];
                        const MeshId mesh = far ? p.far_mesh : p.mesh;
                        if (!mesh) continue;
                        r.draw_instanced({.mesh = mesh, .material = p.material,
                                          .instances = std::span(s->part_world_[pi]).subspan(cell.first, cell.count),
                                          .layer = layer, .cast_shadows = p.cast_shadows && s->cast_shadows});
                    }
                }
                st.scatter_instances += int(inst.size());
                break;
            }
            case Kind::Environment:
                if (!env_comp) env_comp = static_cast<SceneEnvironment*>(c);
                break;
            }
        }
        return true;
    });

    static const SceneEnvironment kDefaults;
    const SceneEnvironment& env = env_comp ? *env_comp : kDefaults;
    Environment e = env.environment();
    if (water) {
        e.water.enabled = true;
        const Vec3 p = water->node()->position();
        e.water.height = p.y;
        e.water.centre = {p.x, p.z};
        e.water.size = water->size;
        e.water.shallow = water->shallow_color;
        e.water.deep = water->deep_color;
        e.water.wave_height = water->wave_height;
    }
    r.set_environment(e);
    if (!have_sun) {
        r.add_light({.type = LightType::Directional,
                     .direction = glm::length(env.sun_direction) > 0 ? glm::normalize(env.sun_direction) : Vec3(0, -1, 0),
                     .color = env.sun_color,
                     .intensity = env.sun_intensity,
                     .shadows = env.shadows});
    }

    if (draw_ui) {
        if (UiService* ui = engine.service<UiService>()) {
            st.ui_commands = int(ui->draw_list().size());
            ui_draw::draw_list(r, impl_->ui, ui->draw_list());
        }
    }
    extract_ = st;
    r.end_frame();
}

// ---------------------------------------------------------------------------------------------
// Scatter's model

void Scatter::group_cells() {
    instances(); // placed in cell order
    cells_.clear();
    for (size_t i = 0; i < instances_.size(); ++i) {
        if (i == 0 || scatter_cell(instances_[i]) != scatter_cell(instances_[i - 1])) cells_.push_back({i, 0, Vec3(0)});
        ++cells_.back().count;
        cells_.back().centre += Vec3(instances_[i][3]);
    }
    for (Cell& c : cells_) c.centre /= float(c.count);
    part_world_.assign(parts_.size(), {});
    for (size_t p = 0; p < parts_.size(); ++p) {
        part_world_[p].reserve(instances_.size());
        for (const Mat4& m : instances_) part_world_[p].push_back(m * parts_[p].local);
    }
}

void Scatter::build(RenderSystem& rs) {
    built_ = true;
    parts_.clear();
    Node* model = nullptr;
    if (prefab) {
        model = engine().instantiate(prefab, node()->position(), node()->rotation(), node());
        if (!model) log_warn("render: scatter on ", node()->path(), " cannot build prefab '", prefab.name, "'");
    }
    const Mat4 inv = glm::inverse(node()->world_matrix());
    std::vector<Node*> roots;
    if (model) roots.push_back(model);
    else
        for (const auto& ch : node()->children()) roots.push_back(ch.get());
    for (Node* root : roots) {
        root->visit(true, [&](const Node& part) {
            for (MeshRenderer* mr : part.get_components<MeshRenderer>()) {
                if (mr->mesh == MeshRenderer::Kind::Terrain) continue;
                MeshId mesh = rs.shape_mesh(*mr);
                if (!mesh) continue;
                const Mat4 local = inv * part.world_matrix();
                const float scale = std::max({glm::length(Vec3(local[0])), glm::length(Vec3(local[1])),
                                              glm::length(Vec3(local[2]))});
                MeshId far;
                if (rs.renderer().mesh_bounds(mesh).radius() * scale >= lod_min_size)
                    far = rs.shape_mesh(*mr, std::max(3, mr->segments / 2));
                parts_.push_back({mesh, far, rs.shared_material(material_of(*mr)), local, mr->cast_shadows});
            }
            return true;
        });
        // The model is a template: only its instances show.
        root->set_active(false);
    }
    if (parts_.empty()) log_warn("render: scatter on ", node()->path(), " has no model (children or prefab)");
}

} // namespace eng
