#include "engine/render/renderer.h"

#include "engine/core/log.h"
#include "engine/render/font.h"
#include "engine/render/internal/frame.h"
#include "engine/ui/font_metrics.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <future>
#include <system_error>
#include <unordered_map>

namespace eng {

namespace {

// Slots with generations; slot 0 is never handed out so a default id is null.
template <class T> struct Slots {
    struct Entry {
        T value{};
        uint32_t generation = 1;
        bool alive = false;
    };
    std::vector<Entry> entries{Entry{}};
    std::vector<uint32_t> free;

    template <class Id> Id add(T v) {
        uint32_t i;
        if (!free.empty()) {
            i = free.back();
            free.pop_back();
        } else {
            i = uint32_t(entries.size());
            entries.emplace_back();
        }
        entries[i].value = std::move(v);
        entries[i].alive = true;
        return Id{i, entries[i].generation};
    }
    template <class Id> T* get(Id id) {
        if (id.index == 0 || id.index >= entries.size()) return nullptr;
        Entry& e = entries[id.index];
        return e.alive && e.generation == id.generation ? &e.value : nullptr;
    }
    template <class Id> bool remove(Id id) {
        if (!get(id)) return false;
        Entry& e = entries[id.index];
        e.alive = false;
        e.value = T{};
        ++e.generation;
        free.push_back(id.index);
        return true;
    }
};

struct MeshInfo {
    Bounds bounds;
    uint32_t index_count = 0;
    float longest_edge = 0; // of any triangle, in the mesh's own metres
};

float longest_edge(const MeshData& m) {
    float longest = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                   c = m.vertices[m.indices[i + 2]].position;
        longest =
            std::max({longest, glm::distance(a, b), glm::distance(b, c), glm::distance(c, a)});
    }
    return longest;
}

// How far the matrix stretches its longest axis (its longest column): the scale a bounding
// radius or an edge takes under a rotation and scale.
float max_scale(const Mat4& m) {
    return std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
}

class NullBackend final : public RenderBackend {
public:
    bool init(const RendererDesc&, std::string&) override { return true; }
    void upload_mesh(uint32_t, const MeshData&) override {}
    void free_mesh(uint32_t) override {}
    void upload_texture(uint32_t, const Bitmap&, bool) override {}
    void free_texture(uint32_t) override {}
    void render(const Renderer::Frame&, const Environment&) override {}
    Bitmap render_to_image(const Renderer::Frame&, const Environment&, int) override { return {}; }
};

using Planes = std::array<Vec4, 6>;

Planes frustum_planes(const Mat4& vp) {
    const Mat4 m = glm::transpose(vp);
    Planes p = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    for (auto& pl : p)
        pl /= glm::length(Vec3(pl));
    return p;
}

bool sphere_visible(const Planes& planes, Vec3 c, float r) {
    for (const auto& p : planes)
        if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
}

} // namespace

float vertex_fog_error(const FogDesc& fog, Vec3 eye, Vec3 centre, float radius, float edge) {
    if (!fog.enabled) return 0;
    const float d = glm::distance(eye, centre);
    const float nearest = std::max(d - radius, 0.0f), farthest = d + radius, s = edge;
    // The fog at any of the object's points, and any blend of its vertices' fog, lies between
    // the fog at the sphere's nearest and farthest points.
    float span = 0, bound = 0;
    if (fog.end > fog.start) {
        const float k = 1 / (fog.end - fog.start);
        const auto amount = [&](float x) { return std::clamp((x - fog.start) * k, 0.0f, 1.0f); };
        span = amount(farthest) - amount(nearest);
        // A triangle nearer than the start at every vertex is clear all over; one reaching past
        // it has no point nearer than start - s. Across a triangle, blending the vertices'
        // fog misses the bend at the start (or end) by at most a quarter of what they differ
        // by (k s), and the distance, blended, overshoots the true one by at most s^2 / (6 d)
        // at d metres away.
        const float from = std::max(nearest, fog.start - s);
        bound = k * (from > 0 ? std::min(s, s / 4 + s * s / (6 * from)) : s);
    } else {
        // 1 - exp(-(rho d)^2): it bends by at most 2 rho^2 per square metre and climbs by at
        // most 0.86 rho per metre.
        const float rho = fog.density;
        const auto amount = [&](float x) { return 1 - std::exp(-(rho * x) * (rho * x)); };
        span = amount(farthest) - amount(nearest);
        bound = rho * rho * s * s / 4 +
                0.86f * rho * (nearest > 0 ? std::min(s, s * s / (6 * nearest)) : s);
    }
    return std::min(span, bound);
}

struct Renderer::Tables {
    Slots<MeshInfo> meshes;
    Slots<Vec2> textures; // pixel size
    struct MaterialEntry {
        Material material;
        TextureId texture;
        std::string resolved_name; // the texture name `texture` was resolved for
    };
    Slots<MaterialEntry> materials;
    std::unordered_map<std::string, TextureId> named_textures;
    Font fonts[2];
    bool warned_bad_mesh = false, warned_bad_material = false;
};

struct Renderer::JoinScratch {
    struct Key {
        uint64_t mesh_material;
        uint32_t lights;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<uint64_t>()(k.mesh_material ^
                                         uint64_t(k.lights) * 0x9e3779b97f4a7c15ull);
        }
    };
    std::unordered_map<Key, uint32_t, KeyHash> group_of; // (mesh, material, lights) -> group
    std::vector<uint32_t> group;                         // per entry of the input
    std::vector<uint32_t> first, count;                  // per group: first input entry, entries
    std::vector<uint32_t> start, order;                  // the input entries grouped
};

Renderer::Renderer()
    : t_(std::make_unique<Tables>()), frame_(std::make_unique<Frame>()),
      join_(std::make_unique<JoinScratch>()) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::create(const RendererDesc& desc) {
    std::unique_ptr<Renderer> r(new Renderer());
    if (desc.api == GraphicsApi::None)
        r->backend_ = std::make_unique<NullBackend>();
    else
        r->backend_ = make_gl_backend(desc.api);
    std::string error;
    if (!r->backend_->init(desc, error)) {
        log_error("render: cannot start the renderer: ", error);
        return nullptr;
    }
    r->checker_ = r->create_texture(checker_image(), true);
    std::shared_ptr<const TrueTypeFontMetrics> m;
    if (desc.metrics) {
        // Not owned: the caller keeps the metrics alive as long as the renderer.
        m = std::shared_ptr<const TrueTypeFontMetrics>(desc.metrics,
                                                       [](const TrueTypeFontMetrics*) {});
    } else {
        m = TrueTypeFontMetrics::load(desc.font_path, desc.bold_font_path);
        if (!m)
            log_warn("render: cannot read the fonts ", desc.font_path, ", text is drawn as boxes");
    }
    // The two faces bake at the same time: each is a few hundred glyphs rasterised from its
    // own font data, and the atlases come out the same whichever finishes first.
    std::future<Font> bold;
    try {
        bold = std::async(std::launch::async, [m] { return Font::from_metrics(m, true); });
    } catch (const std::system_error&) {
        bold = std::async(std::launch::deferred, [m] { return Font::from_metrics(m, true); });
    }
    r->t_->fonts[0] = Font::from_metrics(m, false);
    r->t_->fonts[1] = bold.get();
    for (int i = 0; i < 2; ++i)
        r->font_tex_[i] = r->create_texture(r->t_->fonts[i].atlas(), false);
    return r;
}

bool Renderer::headless() const {
    return dynamic_cast<NullBackend*>(backend_.get()) != nullptr;
}

MeshId Renderer::create_mesh(const MeshData& data) {
    MeshId id =
        t_->meshes.add<MeshId>({data.bounds(), uint32_t(data.indices.size()), longest_edge(data)});
    backend_->upload_mesh(id.index, data);
    return id;
}

void Renderer::destroy_mesh(MeshId id) {
    if (t_->meshes.remove(id)) backend_->free_mesh(id.index);
}

bool Renderer::valid(MeshId id) const {
    return t_->meshes.get(id) != nullptr;
}

Bounds Renderer::mesh_bounds(MeshId id) const {
    const MeshInfo* m = t_->meshes.get(id);
    return m ? m->bounds : Bounds{};
}

TextureId Renderer::create_texture(const Bitmap& image, bool repeat) {
    const Bitmap& img = image.empty() ? checker_image() : image;
    TextureId id = t_->textures.add<TextureId>(Vec2(float(img.width), float(img.height)));
    backend_->upload_texture(id.index, img, repeat);
    return id;
}

Vec2 Renderer::texture_size(TextureId id) const {
    const Vec2* s = t_->textures.get(id);
    return s ? *s : Vec2(0);
}

void Renderer::name_texture(const std::string& name, TextureId id) {
    t_->named_textures[name] = id;
}

TextureId Renderer::texture(const std::string& name) {
    if (name.empty()) return {};
    auto it = t_->named_textures.find(name);
    if (it != t_->named_textures.end() && t_->textures.get(it->second)) return it->second;
    bool ok = false;
    Bitmap img = load_image(name, &ok); // logs what could not be read
    if (!ok) {
        // Remembered as the checker, so the log says it once per name, not once per frame.
        t_->named_textures[name] = checker_;
        return checker_;
    }
    TextureId id = create_texture(img, true);
    t_->named_textures[name] = id;
    return id;
}

MaterialId Renderer::create_material(const MaterialDesc& desc) {
    return t_->materials.add<MaterialId>({Material(desc), {}, {}});
}

MaterialId Renderer::clone_material(MaterialId id) {
    Tables::MaterialEntry* e = t_->materials.get(id);
    if (!e) return {};
    Tables::MaterialEntry copy = *e;
    return t_->materials.add<MaterialId>(std::move(copy));
}

void Renderer::destroy_material(MaterialId id) {
    t_->materials.remove(id);
}

Material* Renderer::material(MaterialId id) {
    Tables::MaterialEntry* e = t_->materials.get(id);
    return e ? &e->material : nullptr;
}

const Font& Renderer::font(bool bold) const {
    return t_->fonts[bold ? 1 : 0];
}

void Renderer::begin_frame(const FrameDesc& f) {
    Frame& fr = *frame_;
    fr.desc = f;
    fr.cameras.clear();
    fr.lights.clear();
    fr.items.clear();
    fr.instances.clear();
    fr.particle_batches.clear();
    fr.particles.clear();
    fr.shadow_casters.clear();
    ui_.begin(f.width, f.height);
    ui_.set_fonts(&t_->fonts[0], font_tex_[0], &t_->fonts[1], font_tex_[1]);
}

void Renderer::add_camera(const CameraView& c) {
    frame_->cameras.push_back(c);
}
void Renderer::add_light(const LightDesc& l) {
    frame_->lights.push_back(l);
}

namespace {

DrawMaterial draw_material(const Material* m, TextureId tex, uint32_t slot) {
    DrawMaterial d;
    if (!m) return d;
    const MaterialDesc& md = m->desc();
    d.shading = md.shading;
    d.color = Vec4(md.color.r * md.tint.r, md.color.g * md.tint.g, md.color.b * md.tint.b,
                   md.color.a * md.tint.a);
    d.emission = Vec3(md.emission.r, md.emission.g, md.emission.b);
    d.texture = tex.index;
    d.texture_scale = md.texture_scale;
    d.double_sided = md.double_sided;
    d.receive_shadows = md.receive_shadows;
    d.outline_width = md.outline_width;
    d.material_slot = slot;
    return d;
}

} // namespace

void Renderer::draw(const DrawItem& d) {
    const MeshInfo* mesh = t_->meshes.get(d.mesh);
    if (!mesh) {
        if (!t_->warned_bad_mesh) log_warn("render: draw of an unknown or destroyed mesh skipped");
        t_->warned_bad_mesh = true;
        return;
    }
    Tables::MaterialEntry* me = t_->materials.get(d.material);
    if (d.material && !me && !t_->warned_bad_material) {
        log_warn("render: unknown or destroyed material, drawing plain white");
        t_->warned_bad_material = true;
    }
    if (me && me->resolved_name != me->material.desc().texture) {
        me->texture = texture(me->material.desc().texture);
        me->resolved_name = me->material.desc().texture;
    }
    Frame::Item it;
    it.mesh = d.mesh.index;
    it.index_count = mesh->index_count;
    it.material = draw_material(me ? &me->material : nullptr, me ? me->texture : TextureId{},
                                d.material.index);
    it.world = d.world;
    it.layer = d.layer;
    it.cast_shadows = d.cast_shadows;
    const float scale = max_scale(d.world);
    it.centre = Vec3(d.world * Vec4(mesh->bounds.center(), 1));
    it.radius = mesh->bounds.radius() * scale;
    it.edge = mesh->longest_edge * scale;
    frame_->items.push_back(it);
}

void Renderer::draw_instanced(const InstancedDraw& d) {
    if (d.instances.empty()) return;
    DrawItem one{d.mesh, d.material, Mat4(1), d.layer, d.cast_shadows};
    const size_t before = frame_->items.size();
    draw(one);
    if (frame_->items.size() == before) return;
    Frame::Item& it = frame_->items.back();
    it.instance_first = uint32_t(frame_->instances.size());
    it.instance_count = uint32_t(d.instances.size());
    frame_->instances.insert(frame_->instances.end(), d.instances.begin(), d.instances.end());
    // One sphere around every instance's sphere.
    const float r0 = it.radius;
    const Vec3 c0 = it.centre;
    Vec3 lo(1e30f), hi(-1e30f);
    float smax = 0;
    for (const Mat4& m : d.instances) {
        const Vec3 c = Vec3(m * Vec4(c0, 1));
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
        smax = std::max(smax, max_scale(m));
    }
    it.centre = (lo + hi) * 0.5f;
    it.radius = glm::length(hi - lo) * 0.5f + r0 * smax;
    it.edge *= smax;
}

void Renderer::draw_particles(const ParticleDraw& d) {
    if (!d.emitter || d.emitter->particles().empty()) return;
    Frame::ParticleBatch b;
    b.first = uint32_t(frame_->particles.size());
    b.count = uint32_t(d.emitter->particles().size());
    Tables::MaterialEntry* me = t_->materials.get(d.material);
    b.material = draw_material(me ? &me->material : nullptr, {}, d.material.index);
    b.additive = d.emitter->desc().additive;
    b.layer = d.layer;
    Vec3 sum(0);
    for (const Particle& p : d.emitter->particles()) {
        frame_->particles.push_back(
            {p.position, p.size, Vec4(p.color.r, p.color.g, p.color.b, p.color.a), p.rotation});
        sum += p.position;
    }
    b.centre = sum / float(b.count);
    frame_->particle_batches.push_back(b);
}

namespace {

bool same_look(const DrawMaterial& a, const DrawMaterial& b) {
    return a.shading == b.shading && a.color == b.color && a.emission == b.emission &&
           a.texture == b.texture && a.texture_scale == b.texture_scale &&
           a.double_sided == b.double_sided && a.receive_shadows == b.receive_shadows &&
           a.outline_width == b.outline_width;
}

} // namespace

void Renderer::join_repeats(const std::vector<uint32_t>& in, std::vector<uint32_t>& out,
                            const Vec3* eye) {
    const bool depth_only = eye == nullptr;
    Frame& f = *frame_;
    out.clear();
    if (!instancing_) {
        out = in;
        return;
    }
    JoinScratch& j = *join_;
    j.group_of.clear();
    j.group.assign(in.size(), 0);
    j.first.clear();
    j.count.clear();
    // Group the entries: opaque items by mesh, material and the local lights that reach them
    // (so a light shades only the members in its reach; blended ones keep their own place in
    // the back-to-front order, outlines their two passes), casters by mesh alone.
    for (size_t e = 0; e < in.size(); ++e) {
        const Frame::Item& it = f.items[in[e]];
        const Shading sh = it.material.shading;
        const bool joins = depth_only || sh == Shading::Lit || sh == Shading::Unlit;
        uint32_t g = uint32_t(j.first.size());
        if (joins) {
            const JoinScratch::Key key{uint64_t(it.mesh) << 32 |
                                           (depth_only ? 0u : it.material.material_slot),
                                       depth_only ? 0u : it.lights};
            auto [found, fresh] = j.group_of.try_emplace(key, g);
            // One material changed between two draws of a frame: the later ones keep their own.
            if (!fresh && (depth_only ||
                           same_look(f.items[in[j.first[found->second]]].material, it.material)))
                g = found->second;
        }
        if (g == j.first.size()) {
            j.first.push_back(uint32_t(e));
            j.count.push_back(0);
        }
        j.group[e] = g;
        ++j.count[g];
    }
    // The entries of each group together, in their order.
    j.start.assign(j.first.size() + 1, 0);
    for (size_t g = 0; g < j.first.size(); ++g)
        j.start[g + 1] = j.start[g] + j.count[g];
    j.order.assign(in.size(), 0);
    {
        std::vector<uint32_t>& fill = j.count; // reused as the next free place per group
        for (size_t g = 0; g < j.first.size(); ++g)
            fill[g] = j.start[g];
        for (size_t e = 0; e < in.size(); ++e)
            j.order[fill[j.group[e]]++] = uint32_t(e);
    }
    // A group of one is drawn as listed; a larger one becomes one instanced item at the place
    // of its first entry, bounded by a sphere around its members' (which is what picks the
    // shader variant: one that covers more gives the same pixels where it is not needed).
    for (size_t g = 0; g < j.first.size(); ++g) {
        const uint32_t b = j.start[g], n = j.start[g + 1] - b;
        if (n == 1) {
            out.push_back(in[j.order[b]]);
            continue;
        }
        Frame::Item joined = f.items[in[j.order[b]]];
        joined.world = Mat4(1);
        joined.instance_first = uint32_t(f.instances.size());
        Vec3 lo(1e30f), hi(-1e30f);
        for (uint32_t k = b; k < b + n; ++k) {
            const Frame::Item& it = f.items[in[j.order[k]]];
            if (it.instance_count) {
                for (uint32_t m = it.instance_first; m < it.instance_first + it.instance_count;
                     ++m) {
                    const Mat4 copy = f.instances[m];
                    f.instances.push_back(copy);
                }
            } else {
                f.instances.push_back(it.world);
            }
            lo = glm::min(lo, it.centre - Vec3(it.radius));
            hi = glm::max(hi, it.centre + Vec3(it.radius));
            joined.edge = std::max(joined.edge, it.edge);
        }
        joined.instance_count = uint32_t(f.instances.size()) - joined.instance_first;
        if (eye) {
            // Near to far, as separate draws would have gone: the depth test then rejects
            // what the near ones hide before it is shaded.
            const auto first = f.instances.begin() + joined.instance_first;
            std::sort(first, f.instances.end(), [&](const Mat4& a, const Mat4& c) {
                const Vec3 da = Vec3(a[3]) - *eye, dc = Vec3(c[3]) - *eye;
                return glm::dot(da, da) < glm::dot(dc, dc);
            });
        }
        joined.centre = (lo + hi) * 0.5f;
        joined.radius = glm::length(hi - lo) * 0.5f;
        out.push_back(uint32_t(f.items.size()));
        f.items.push_back(joined);
    }
}

void Renderer::find_local_lights() {
    Frame& f = *frame_;
    f.local_lights.clear();
    for (uint32_t i = 0; i < f.lights.size(); ++i)
        if (f.lights[i].type != LightType::Directional && f.lights[i].intensity > 0)
            f.local_lights.push_back(i);
    const auto main = std::find_if(f.cameras.begin(), f.cameras.end(), [](const CameraView& c) {
        return c.clear == ClearFlags::Sky || c.clear == ClearFlags::Color;
    });
    if (main != f.cameras.end()) {
        const Vec3 eye(main->world[3]);
        std::stable_sort(f.local_lights.begin(), f.local_lights.end(), [&](uint32_t a, uint32_t b) {
            return glm::distance(f.lights[a].position, eye) - f.lights[a].range <
                   glm::distance(f.lights[b].position, eye) - f.lights[b].range;
        });
    }
    if (f.local_lights.size() > Frame::kMaxLocalLights)
        f.local_lights.resize(Frame::kMaxLocalLights);
    for (Frame::Item& it : f.items) {
        it.lights = 0;
        if (it.material.shading != Shading::Lit && it.material.shading != Shading::Transparent)
            continue;
        for (size_t k = 0; k < f.local_lights.size(); ++k) {
            const LightDesc& l = f.lights[f.local_lights[k]];
            if (glm::distance(l.position, it.centre) < std::max(l.range, 0.01f) + it.radius)
                it.lights |= 1u << k;
        }
    }
}

FrameStats Renderer::cull_and_sort() {
    Frame& f = *frame_;
    // Joined items are appended to `items`; culling and the casters read only those listed.
    const uint32_t listed = uint32_t(f.items.size());
    FrameStats st;
    std::stable_sort(f.cameras.begin(), f.cameras.end(),
                     [](const CameraView& a, const CameraView& b) { return a.depth < b.depth; });
    st.cameras = int(f.cameras.size());

    // The sun: the first directional light (the brightest wins among several).
    f.has_sun = false;
    for (const LightDesc& l : f.lights) {
        if (l.type != LightType::Directional) continue;
        if (!f.has_sun || l.intensity > f.sun_intensity) {
            f.has_sun = true;
            f.sun_direction =
                glm::length(l.direction) > 0 ? glm::normalize(l.direction) : Vec3(0, -1, 0);
            f.sun_color = l.color;
            f.sun_intensity = l.intensity;
            f.shadows = l.shadows;
        }
    }

    find_local_lights();

    f.visible.assign(f.cameras.size(), {});
    f.visible_particles.assign(f.cameras.size(), {});
    f.draws.assign(f.cameras.size(), {});
    const float aspect_base = f.desc.height > 0 ? float(f.desc.width) / float(f.desc.height) : 1;
    const CameraView* main_cam = nullptr;
    for (size_t ci = 0; ci < f.cameras.size(); ++ci) {
        const CameraView& cam = f.cameras[ci];
        if (!main_cam && (cam.clear == ClearFlags::Sky || cam.clear == ClearFlags::Color))
            main_cam = &cam;
        const float aspect =
            aspect_base * (cam.viewport.h > 0 ? cam.viewport.w / cam.viewport.h : 1);
        const Mat4 proj = glm::perspectiveLH_NO(glm::radians(cam.fov_degrees), aspect,
                                                cam.near_clip, cam.far_clip);
        const Planes planes = frustum_planes(proj * glm::inverse(cam.world));
        const Vec3 eye(cam.world[3]);
        auto& vis = f.visible[ci];
        for (uint32_t i = 0; i < listed; ++i) {
            const Frame::Item& it = f.items[i];
            if (!(cam.culling_mask & (1u << (it.layer & 31))) ||
                !sphere_visible(planes, it.centre, it.radius)) {
                ++st.culled;
                continue;
            }
            vis.push_back(i);
            const uint32_t n = it.instance_count ? it.instance_count : 1;
            st.objects += int(n);
            st.triangles += size_t(it.index_count / 3) * n;
        }
        // One 64-bit key per visible item, sorted once: opaque first by shading and texture,
        // then near to far in doubling bands of distance (the depth test then rejects hidden
        // pixels before they are shaded), then mesh and material; blended items after, back to
        // front; outlines last.
        auto& keys = sort_scratch_;
        keys.clear();
        for (uint32_t i : vis) {
            const Frame::Item& it = f.items[i];
            const Shading sh = it.material.shading;
            const uint64_t group = sh == Shading::Outline                                    ? 2
                                   : (sh == Shading::Transparent || sh == Shading::Additive) ? 1
                                                                                             : 0;
            const float d = glm::length(it.centre - eye);
            uint64_t key = group << 62;
            if (group == 1) {
                // Farther first: the distance, inverted, in 32 bits.
                key |= uint64_t(0xffffffffu - uint32_t(std::min(d * 1024.0f, 4.0e9f)));
            } else {
                const uint64_t band =
                    uint64_t(std::clamp(int(std::log2(std::max(d - it.radius, 1.0f))), 0, 31));
                key |= uint64_t(sh) << 58 | uint64_t(it.material.texture & 0xffff) << 42 |
                       band << 37 | uint64_t(it.mesh & 0x1fffff) << 16 |
                       uint64_t(it.material.material_slot & 0xffff);
            }
            keys.emplace_back(key, i);
        }
        std::sort(keys.begin(), keys.end());
        for (size_t k = 0; k < keys.size(); ++k)
            vis[k] = keys[k].second;
        join_repeats(vis, f.draws[ci], &eye);
        auto& pv = f.visible_particles[ci];
        for (uint32_t i = 0; i < f.particle_batches.size(); ++i) {
            if (cam.culling_mask & (1u << (f.particle_batches[i].layer & 31))) {
                pv.push_back(i);
                st.particles += int(f.particle_batches[i].count);
            }
        }
        std::stable_sort(pv.begin(), pv.end(), [&](uint32_t a, uint32_t b) {
            const Vec3 da = f.particle_batches[a].centre - eye,
                       db = f.particle_batches[b].centre - eye;
            return glm::dot(da, da) > glm::dot(db, db);
        });
    }

    // Shadow map around what the main camera looks at, snapped to whole texels so it does not
    // shimmer as the camera moves.
    f.shadows = f.shadows && f.has_sun && env_.shadows.enabled && main_cam;
    f.shadow_map_current = false;
    if (!f.shadows) shadow_hash_valid_ = false;
    if (f.shadows) {
        const float r = env_.shadows.distance * 0.6f;
        const Vec3 eye(main_cam->world[3]);
        const Vec3 fwd = glm::normalize(Vec3(main_cam->world[2]));
        Vec3 focus = eye + fwd * (env_.shadows.distance * 0.4f);
        const Vec3 d = f.sun_direction;
        const Vec3 up_hint = std::abs(d.y) > 0.99f ? kForward : kUp;
        const Vec3 right = glm::normalize(glm::cross(up_hint, d));
        const Vec3 up = glm::cross(d, right);
        const float texel = 2 * r / float(std::max(env_.shadows.map_size, 16));
        const float fx = std::round(glm::dot(focus, right) / texel) * texel;
        const float fy = std::round(glm::dot(focus, up) / texel) * texel;
        focus = right * fx + up * fy + d * glm::dot(focus, d);
        const Mat4 view = glm::lookAtLH(focus - d * (r * 4), focus, up);
        const Mat4 proj = glm::orthoLH_NO(-r, r, -r, r, 0.1f, r * 8);
        f.shadow_matrix = proj * view;
        const uint32_t mask = main_cam->culling_mask;
        const Planes planes = frustum_planes(f.shadow_matrix);
        for (uint32_t i = 0; i < listed; ++i) {
            const Frame::Item& it = f.items[i];
            if (!it.cast_shadows || !(mask & (1u << (it.layer & 31)))) continue;
            if (it.material.shading != Shading::Lit && it.material.shading != Shading::Unlit)
                continue;
            if (!sphere_visible(planes, it.centre, it.radius)) continue;
            f.shadow_casters.push_back(i);
        }
        std::sort(f.shadow_casters.begin(), f.shadow_casters.end(),
                  [&](uint32_t a, uint32_t b) { return f.items[a].mesh < f.items[b].mesh; });
        st.shadow_casters = int(f.shadow_casters.size());
        // The map is drawn again only when what it shows changed: the sun's view or any
        // caster (mesh, matrix, instances). A still scene keeps last frame's map.
        uint64_t h = 1469598103934665603ull;
        const auto mix = [&h](const void* p, size_t n) {
            const auto* b = static_cast<const unsigned char*>(p);
            for (size_t i = 0; i < n; ++i)
                h = (h ^ b[i]) * 1099511628211ull;
        };
        mix(&f.shadow_matrix, sizeof f.shadow_matrix);
        mix(&env_.shadows.map_size, sizeof env_.shadows.map_size);
        for (uint32_t i : f.shadow_casters) {
            const Frame::Item& it = f.items[i];
            mix(&it.mesh, sizeof it.mesh);
            if (it.instance_count)
                mix(f.instances.data() + it.instance_first, sizeof(Mat4) * it.instance_count);
            else
                mix(&it.world, sizeof it.world);
        }
        f.shadow_map_current = h == shadow_hash_ && shadow_hash_valid_;
        shadow_hash_ = h;
        shadow_hash_valid_ = true;
        st.shadow_reused = f.shadow_map_current;
    }
    join_repeats(f.shadow_casters, f.shadow_draws, nullptr);
    f.ui = &ui_;
    for (size_t ci = 0; ci < f.cameras.size(); ++ci)
        st.draw_calls += int(f.draws[ci].size() + f.visible_particles[ci].size()) +
                         (f.cameras[ci].clear == ClearFlags::Sky ? 1 : 0) +
                         (env_.water.enabled ? 1 : 0);
    st.draw_calls += int(ui_.batches().size() + (f.shadow_map_current ? 0 : f.shadow_draws.size()));
    return st;
}

FrameStats Renderer::end_frame() {
    stats_ = cull_and_sort();
    if (frame_->desc.width > 0 && frame_->desc.height > 0) {
        if (capture_scale_ > 0)
            captured_ = backend_->render_to_image(*frame_, env_, capture_scale_);
        else
            backend_->render(*frame_, env_);
    }
    capture_scale_ = 0;
    return stats_;
}

void Renderer::capture_next_frame(int scale) {
    capture_scale_ = std::max(scale, 1);
    captured_ = {};
}

Bitmap Renderer::take_capture() {
    return std::exchange(captured_, {});
}

void Renderer::finish() {
    backend_->finish();
}

Bitmap Renderer::capture(int scale) {
    if (frame_->desc.width <= 0 || frame_->desc.height <= 0) return {};
    return backend_->render_to_image(*frame_, env_, std::max(scale, 1));
}

bool Renderer::screenshot(const std::string& path, int scale) {
    Bitmap img = capture(scale);
    if (img.empty()) {
        log_error("render: no picture for the screenshot ", path);
        return false;
    }
    return write_png(img, path);
}

} // namespace eng
