/*
 * Holds the scene-side half of the render components: each turns its plain fields and its node's
 * pose into the descriptions and handles the renderer works with. Descriptions for cameras,
 * lights, particles, terrain looks and the environment are computed from the fields on each call.
 * Costlier results are kept instead: the particle emitter is created on first use, the height
 * field is rebuilt when a hash of its shape fields changes, and scatter placement runs once and
 * reads that height field. Materials and meshes belong to the renderer, so on_destroy hands them
 * back through the RenderSystem, if one can still be found.
 */
#include "engine/render/components.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/internal/fingerprint.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

using detail::Fingerprint;

Mat4 rigid_matrix(const Node& n) {
    return glm::translate(Mat4(1), n.position()) * glm::mat4_cast(n.rotation());
}

// Maps the three built-in property names to an index that the callers use to pick color, tint or
// emission. On false, `which` is left untouched and the caller searches the extra colours.
bool color_property(std::string_view p, int& which) {
    if (p == "_Color") which = 0;
    else if (p == "_TintColor") which = 1;
    else if (p == "_EmissionColor") which = 2;
    else return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// MeshRenderer

Color MeshRenderer::get_color(std::string_view property) const {
    int which = 0;
    if (color_property(property, which)) return which == 0 ? color : which == 1 ? tint : emission;
    for (const auto& [name, c] : extra_colors_)
        if (name == property) return c;
    // An unknown property reads as white, the same as one set to white; has_color tells the two
    // apart.
    return Color::white();
}

bool MeshRenderer::has_color(std::string_view property) const {
    int which = 0;
    if (color_property(property, which)) return true;
    for (const auto& e : extra_colors_)
        if (e.first == property) return true;
    return false;
}

void MeshRenderer::set_color(std::string_view property, Color c) {
    // The fields are the truth; the system gives this renderer its own material copy on the
    // next frame and keeps it in step with them.
    own_material_ = true;
    int which = 0;
    if (color_property(property, which)) {
        (which == 0 ? color : which == 1 ? tint : emission) = c;
        return;
    }
    // Overwriting an existing entry keeps one entry per name, which the lookups rely on because
    // they stop at the first match.
    for (auto& [name, value] : extra_colors_) {
        if (name == property) {
            value = c;
            return;
        }
    }
    extra_colors_.emplace_back(std::string(property), c);
}

void MeshRenderer::on_destroy() {
    // Only a material this renderer owns is destroyed, since others may still be drawn with a
    // shared one. The handle is cleared in both cases, so a second call has nothing to free.
    if (material_owned_ && material_) {
        if (RenderSystem* rs = RenderSystem::find(engine())) rs->renderer().destroy_material(material_);
    }
    material_ = {};
}

// ---------------------------------------------------------------------------------------------
// Camera

Camera* Camera::main(Engine& engine) {
    // Remembers the first enabled camera while the search goes on for a tagged one, so a tagged
    // camera wins wherever it stands in the list.
    Camera* first = nullptr;
    for (Camera* c : engine.find_components<Camera>()) {
        if (!c->enabled()) continue;
        if (c->node()->compare_tag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

CameraView Camera::view() const {
    CameraView v;
    v.world = rigid_matrix(*node());
    v.fov_degrees = fov;
    v.near_clip = near_clip;
    v.far_clip = far_clip;
    v.depth = depth;
    v.clear = clear_flags;
    v.clear_color = clear_color;
    v.culling_mask = uint32_t(culling_mask);
    v.viewport = {viewport.x, viewport.y, viewport.z, viewport.w};
    return v;
}

namespace {
Mat4 view_projection(const Camera& c, float aspect) {
    const Mat4 proj = glm::perspectiveLH_NO(glm::radians(std::clamp(c.fov, 1.0f, 179.0f)), aspect,
                                            std::max(c.near_clip, 1e-4f), std::max(c.far_clip, c.near_clip + 1e-3f));
    return proj * glm::inverse(rigid_matrix(*c.node()));
}
} // namespace

Vec3 Camera::world_to_screen(Vec3 world) const {
    const Vec4 clip = view_projection(*this, aspect_) * Vec4(world, 1);
    const float depth_along = glm::dot(world - node()->position(), node()->forward());
    if (std::abs(clip.w) < 1e-6f) return {0, 0, depth_along};
    // Normalized coordinates run from -1 to 1 with y up, while pixels run down from the top. In a
    // 1280 by 720 window, (0, 0) becomes (640, 360) and (-1, 1) becomes (0, 0).
    const Vec3 ndc = Vec3(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * screen_.x, (0.5f - ndc.y * 0.5f) * screen_.y, depth_along};
}

std::pair<Vec3, Vec3> Camera::screen_ray(Vec2 pixel) const {
    // The inverse path of world_to_screen: pixel 960 of a width of 1280 gives x = 0.5. The lower
    // bound of 1 on the window size prevents a division by zero.
    const Mat4 inv = glm::inverse(view_projection(*this, aspect_));
    const float x = pixel.x / std::max(screen_.x, 1.0f) * 2 - 1;
    const float y = 1 - pixel.y / std::max(screen_.y, 1.0f) * 2;
    // One pixel is taken back to the world at both ends of the depth range; the division by w
    // undoes the perspective, and the line between the two points is the ray.
    Vec4 a = inv * Vec4(x, y, -1, 1), b = inv * Vec4(x, y, 1, 1);
    a /= a.w;
    b /= b.w;
    return {Vec3(a), glm::normalize(Vec3(b) - Vec3(a))};
}

// ---------------------------------------------------------------------------------------------
// Light

LightDesc Light::desc() const {
    // A snapshot: position and direction come from the node at the time of the call, so a moving
    // light needs a new description.
    LightDesc d;
    d.type = type;
    d.position = node()->position();
    d.direction = node()->forward();
    d.color = color;
    d.intensity = intensity;
    d.range = range;
    d.spot_angle = spot_angle;
    d.shadows = shadows;
    return d;
}

// ---------------------------------------------------------------------------------------------
// ParticleSystem

ParticleDesc ParticleSystem::resolved_desc() const {
    // Preset has None in front, hence the shift by one. From here on a negative field means "keep
    // the preset's value", so 0 is a real override.
    ParticleDesc d = preset == Preset::None ? ParticleDesc{} : particle_preset(ParticlePreset(int(preset) - 1));
    if (emission_rate >= 0) d.rate = emission_rate;
    if (max_particles >= 0) d.max_particles = max_particles;
    // One number becomes a band around it: a lifetime of 2 gives 1.6 to 2.4, and a speed of 10
    // gives 7 to 13.
    if (lifetime >= 0) d.lifetime_min = lifetime * 0.8f, d.lifetime_max = lifetime * 1.2f;
    if (speed >= 0) d.speed_min = speed * 0.7f, d.speed_max = speed * 1.3f;
    if (spread >= 0) d.spread_degrees = spread;
    // Overriding just one end still replaces the whole curve with a straight line; the other end
    // is sampled from the preset's curve first, so it keeps its value.
    if (start_size >= 0 || end_size >= 0) {
        const float s0 = start_size >= 0 ? start_size : evaluate(d.size_over_life, 0);
        const float s1 = end_size >= 0 ? end_size : evaluate(d.size_over_life, 1);
        d.size_over_life = {{0, s0}, {1, s1}};
    }
    if (use_colors) d.color_over_life = {{0, start_color}, {1, end_color}};
    if (use_gravity) d.gravity = gravity;
    if (drag >= 0) d.drag = drag;
    if (additive >= 0) d.additive = additive != 0;
    // A duration of 0 stands for looping, so a system that does not loop must end up above 0: its
    // own duration, else the preset's, else one second.
    if (loop) d.duration = 0;
    else d.duration = duration > 0 ? duration : (d.duration > 0 ? d.duration : 1.0f);
    d.play_on_start = false; // the component decides, from play_on_awake
    return d;
}

// Creates the emitter on first use from the fields as they are then. Later edits to the fields do
// not reach an existing emitter through here; set_emission_rate passes its value on itself.
ParticleEmitter& ParticleSystem::emitter() {
    if (!emitter_) {
        emitter_ = std::make_unique<ParticleEmitter>(resolved_desc(), uint64_t(seed));
        // Bursts before the first frame start where the node is.
        if (node()) emitter_->update(0, node()->world_matrix());
    }
    return *emitter_;
}

void ParticleSystem::on_start() {
    if (play_on_awake) emitter().play();
}

void ParticleSystem::on_destroy() {
    if (material_) {
        if (RenderSystem* rs = RenderSystem::find(engine())) rs->renderer().destroy_material(material_);
    }
    material_ = {};
}

void ParticleSystem::play() { emitter().play(); }
void ParticleSystem::stop() { emitter().stop(false); }
void ParticleSystem::clear() { emitter().stop(true); }
void ParticleSystem::emit(int count) {
    if (count <= 0) return;
    // A zero-length update moves the emitter to the node's present place, so a burst does not
    // start where the node was at the last update.
    if (node()) emitter().update(0, node()->world_matrix());
    emitter().emit(count);
}
void ParticleSystem::set_emission_rate(float per_second) {
    // Clamped because a negative rate means "use the preset" in resolved_desc. The field is
    // written as well, so it agrees with the emitter.
    emission_rate = std::max(per_second, 0.0f);
    emitter().set_rate(emission_rate);
}
float ParticleSystem::get_emission_rate() const {
    // The getters never create the emitter; before it exists the rate is worked out from the
    // fields, and nothing counts as playing or alive.
    return emitter_ ? emitter_->desc().rate : resolved_desc().rate;
}
bool ParticleSystem::is_playing() const { return emitter_ && emitter_->playing(); }
size_t ParticleSystem::particle_count() const { return emitter_ ? emitter_->alive() : 0; }
Color ParticleSystem::get_color(std::string_view property) const {
    return property == "_TintColor" || property == "_Color" ? color : Color::white();
}
void ParticleSystem::set_color(std::string_view property, Color c) {
    if (property == "_TintColor" || property == "_Color") color = c;
}

// ---------------------------------------------------------------------------------------------
// Terrain

struct Terrain::Cache {
    uint64_t hash = 0;
    HeightField field;
};

namespace {
// Covers the same fields that field() passes to make_height_field. A new shape field must be added
// in both places, or edits to it would leave a stale height field in use.
uint64_t terrain_shape_hash(const Terrain& t) {
    return Fingerprint{}
        .add(t.cells).add(t.size).add(t.height).add(t.seed).add(t.octaves).add(t.feature_size)
        .add(t.flatten_radius).h;
}
} // namespace

uint64_t Terrain::field_hash() const { return terrain_shape_hash(*this); }

const HeightField& Terrain::field() const {
    const uint64_t h = terrain_shape_hash(*this);
    auto* self = const_cast<Terrain*>(this);
    // A changed shape gets a new cache object, so a reference returned earlier should not be held
    // across an edit of the shape fields. A terrain without cells or size is cached too, as an
    // empty field, which limits the warning to once per shape.
    if (!cache_ || cache_->hash != h) {
        auto c = std::make_shared<Cache>();
        c->hash = h;
        if (cells > 0 && size > 0) {
            // Exactly what TerrainCollider builds from the same fields.
            c->field = make_height_field({.cells = cells, .size = size, .height = height, .seed = uint64_t(seed),
                                          .octaves = octaves, .feature_size = feature_size,
                                          .flatten_radius = flatten_radius});
        } else {
            log_warn("render: terrain on ", node() ? node()->path() : std::string("?"), " has no cells or size");
        }
        self->cache_ = std::move(c);
    }
    return cache_->field;
}

float Terrain::height_at(Vec3 world) const {
    const HeightField& f = field();
    if (f.heights.empty()) return node()->position().y;
    const Vec3 origin = node()->position();
    const Vec3 s = node()->lossy_scale();
    // The point is taken into the field's unscaled space and the height scaled back: with a scale
    // of 2 on every axis, a point 10 from the origin samples at 5, and a height of 3 there adds 6.
    // The floor on the divisor covers a zero scale.
    return origin.y + f.sample((world.x - origin.x) / std::max(s.x, 1e-6f), (world.z - origin.z) / std::max(s.z, 1e-6f)) * s.y;
}

Vec3 Terrain::normal_at(Vec3 world) const {
    const HeightField& f = field();
    if (f.heights.empty()) return kUp;
    const Vec3 origin = node()->position();
    return f.normal(world.x - origin.x, world.z - origin.z);
}

void Terrain::on_destroy() {
    if (RenderSystem* rs = RenderSystem::find(engine()))
        for (Chunk& ch : chunks_)
            for (MeshId m : ch.lod) rs->renderer().destroy_mesh(m);
    chunks_.clear();
}

TerrainLook Terrain::look() const {
    TerrainLook l;
    // With no colours given, the default bands of TerrainLook stay.
    if (!colors.empty()) {
        l.bands.clear();
        for (size_t i = 0; i < colors.size(); ++i) {
            // Colours without a height are spaced evenly: four of them end at 0.25, 0.5, 0.75 and
            // 1. The last band is raised to at least 1 so that it reaches the highest ground.
            const float top = i < color_heights.size() ? color_heights[i]
                                                       : float(i + 1) / float(colors.size());
            l.bands.push_back({i + 1 == colors.size() ? std::max(top, 1.0f) : top, colors[i]});
        }
    }
    l.steep_color = steep_color;
    l.steep_degrees = steep_degrees;
    l.jitter = jitter;
    l.seed = uint64_t(seed) * 31 + 7;
    return l;
}

// ---------------------------------------------------------------------------------------------
// Scatter

std::pair<int, int> scatter_cell(const Mat4& m) {
    // Row (z) comes first, then column (x), and the pair's ordering is what instances() sorts by.
    // Rounding down matters below zero: x = -1 falls in cell -1 and x = 70 in cell 1, while
    // truncation would merge the two cells around the origin.
    constexpr float kCell = 64;
    return {int(std::floor(m[3].z / kCell)), int(std::floor(m[3].x / kCell))};
}

// An explicit terrain reference wins even if its node has no Terrain; the parents are searched
// only when no node is referenced.
Terrain* Scatter::find_terrain() const {
    if (Node* n = terrain.get()) return n->get_component<Terrain>();
    return node()->get_component_in_parent<Terrain>();
}

const std::vector<Mat4>& Scatter::instances() {
    if (placed_) return instances_;
    // Placement runs once; later calls return the stored list, even an empty one, and field edits
    // have no effect while this flag stays set.
    placed_ = true;
    instances_.clear();
    Random rnd(uint64_t(seed) * 2654435761ull + 17);
    Terrain* t = find_terrain();
    const Vec3 centre = t ? t->node()->position() : node()->position();
    // These map a height to a fraction of the terrain's own span, 0 at its lowest point and 1 at
    // its highest. The floor on the range keeps flat ground from dividing by zero.
    float lo = 0, range = 1;
    if (t) {
        const HeightField& f = t->field();
        if (!f.heights.empty()) {
            const auto [a, b] = std::minmax_element(f.heights.begin(), f.heights.end());
            lo = *a;
            range = std::max(*b - *a, 1e-3f);
        }
    }
    // The slope limit becomes a cosine to compare with the normal's y: a limit of 60 degrees gives
    // 0.5, so a normal with y = 0.4 is too steep.
    const float max_cos = std::cos(glm::radians(std::clamp(max_slope, 0.0f, 90.0f)));
    const int wanted = std::max(count, 0);
    // The cap of 20 tries per wanted instance ends the loop when the filters reject nearly
    // everything; 10 wanted means at most 200 tries.
    for (int tries = 0; int(instances_.size()) < wanted && tries < wanted * 20; ++tries) {
        // Uniform over the ring's area.
        const float r0 = std::max(min_radius, 0.0f), r1 = std::max(max_radius, r0);
        // Drawing the squared radius evenly avoids crowding at the centre: with radii 0 to 10,
        // half of the instances land beyond about 7.07.
        const float r = std::sqrt(rnd.range_float(r0 * r0, r1 * r1));
        const float a = rnd.range_float(0, 6.2831853f);
        // Yaw and scale are drawn before a position can be rejected and even when random_yaw is
        // off, so switching the yaw or changing a filter does not alter what later tries draw.
        const float yaw = rnd.range_float(0, 360);
        const float s = rnd.range_float(min_scale, max_scale);
        Vec3 p = centre + Vec3(std::cos(a) * r, 0, std::sin(a) * r);
        if (t) {
            const Vec3 n = t->normal_at(p);
            if (n.y < max_cos) continue;
            p.y = t->height_at(p);
            const float frac = (p.y - t->node()->position().y - lo) / range;
            if (frac < min_height || frac > max_height) continue;
        }
        // Sinking comes after the height test, so it cannot push an instance out of its band, and
        // it grows with the instance's scale.
        p.y -= sink * s;
        Mat4 m = glm::translate(Mat4(1), p);
        if (random_yaw) m = glm::rotate(m, glm::radians(yaw), kUp);
        instances_.push_back(glm::scale(m, Vec3(s)));
    }
    // In ground-cell order, so the renderer can draw and cull them a cell at a time.
    std::stable_sort(instances_.begin(), instances_.end(),
                     [](const Mat4& a, const Mat4& b) { return scatter_cell(a) < scatter_cell(b); });
    if (int(instances_.size()) < wanted)
        log_warn("render: scatter on ", node()->path(), " placed ", instances_.size(), " of ", wanted,
                 " (too steep, high or low)");
    return instances_;
}

void Scatter::on_start() {
    // Skipped if the parts were already built; without a RenderSystem nothing is built here.
    if (RenderSystem* rs = RenderSystem::find(engine()); rs && !built_) build(*rs);
}

void Scatter::on_destroy() { parts_.clear(); }

// ---------------------------------------------------------------------------------------------
// SceneEnvironment

Environment SceneEnvironment::environment() const {
    Environment e;
    e.sky.kind = sky;
    e.sky.zenith = zenith_color;
    e.sky.horizon = horizon_color;
    e.sky.ground = ground_color;
    e.sky.sun = sun_color;
    e.sky.sun_size_degrees = sun_size;
    // Normalizing a zero vector would give NaNs, so an unset direction becomes straight up.
    e.sky.moon_direction = glm::length(moon_direction) > 0 ? glm::normalize(moon_direction) : kUp;
    e.sky.star_density = star_density;
    e.fog.enabled = fog;
    e.fog.color = fog_color;
    e.fog.start = fog_start;
    e.fog.end = fog_end;
    e.ambient_sky = ambient_sky;
    e.ambient_ground = ambient_ground;
    e.shadows.enabled = shadows;
    e.shadows.distance = shadow_distance;
    // A size outside the range is pulled to the nearest limit, so 8192 becomes 4096.
    e.shadows.map_size = std::clamp(shadow_map_size, 256, 4096);
    e.water.enabled = false;
    return e;
}

} // namespace eng
