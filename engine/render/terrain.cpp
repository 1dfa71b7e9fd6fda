/*
 * Builds the ground's height-field on demand and answers height, normal and colour queries about
 * the terrain. field() hashes the shape fields and builds again only when that hash differs from
 * the cached one, so height_at and normal_at can go through it on each call. look() fills in the
 * colour description without touching that cache, and on_destroy gives the region meshes back to
 * the renderer.
 */
#include "engine/render/terrain.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/registry.h"
#include "engine/render/internal/fingerprint.h"
#include "engine/render/render_system.h"

#include <algorithm>

namespace eng {

using detail::Fingerprint;

struct Terrain::Cache {
    uint64_t hash = 0;
    HeightField field;
};

namespace {
// Covers just the inputs of make_height_field, so a new colour leaves the cache valid. An input
// added to that call must be added here too, or editing it would keep returning the old heights.
uint64_t terrain_shape_hash(const Terrain& t) {
    return Fingerprint{}
        .add(t.cells)
        .add(t.size)
        .add(t.height)
        .add(t.seed)
        .add(t.octaves)
        .add(t.feature_size)
        .add(t.flatten_radius)
        .h;
}
} // namespace

uint64_t Terrain::field_hash() const {
    return terrain_shape_hash(*this);
}

const HeightField& Terrain::field() const {
    const uint64_t h = terrain_shape_hash(*this);
    auto* self = const_cast<Terrain*>(this);
    if (!cache_ || cache_->hash != h) {
        auto c = std::make_shared<Cache>();
        c->hash = h;
        if (cells > 0 && size > 0) {
            // Exactly what TerrainCollider builds from the same fields.
            c->field = make_height_field({.cells = cells,
                                          .size = size,
                                          .height = height,
                                          .seed = uint64_t(seed),
                                          .octaves = octaves,
                                          .feature_size = feature_size,
                                          .flatten_radius = flatten_radius});
        } else {
            log_warn("render: terrain on ", node() ? node()->path() : std::string("?"),
                     " has no cells or size");
        }
        // An empty field is cached as well, so the warning comes once per change of the shape
        // fields, not on every call. References returned earlier point into the cache replaced
        // here.
        self->cache_ = std::move(c);
    }
    return cache_->field;
}

float Terrain::height_at(Vec3 world) const {
    const HeightField& f = field();
    if (f.heights.empty()) return node()->position().y;
    const Vec3 origin = node()->position();
    const Vec3 s = node()->lossy_scale();
    // With origin x 100 and x scale 2, world x 140 samples local x 20. The 1e-6 floor avoids
    // dividing by a zero scale.
    return origin.y + f.sample((world.x - origin.x) / std::max(s.x, 1e-6f),
                               (world.z - origin.z) / std::max(s.z, 1e-6f)) *
                          s.y;
}

Vec3 Terrain::normal_at(Vec3 world) const {
    const HeightField& f = field();
    if (f.heights.empty()) return kUp;
    const Vec3 origin = node()->position();
    return f.normal(world.x - origin.x, world.z - origin.z);
}

void Terrain::on_destroy() {
    // Mesh ids are read from regions_, so it is cleared only afterwards.
    if (RenderSystem* rs = RenderSystem::find(engine()))
        for (Region& r : regions_)
            for (Region::Built& b : r.built)
                rs->renderer().destroy_mesh(b.mesh);
    regions_.clear();
    chunks_.clear();
}

TerrainLook Terrain::look() const {
    TerrainLook l;
    if (!colors.empty()) {
        l.bands.clear();
        for (size_t i = 0; i < colors.size(); ++i) {
            // Colours without a given height get evenly spaced tops: four colours give 0.25, 0.5,
            // 0.75 and 1. The last top is raised to at least 1 so the bands reach the highest
            // ground.
            const float top =
                i < color_heights.size() ? color_heights[i] : float(i + 1) / float(colors.size());
            l.bands.push_back({i + 1 == colors.size() ? std::max(top, 1.0f) : top, colors[i]});
        }
    }
    l.steep_color = steep_color;
    l.steep_degrees = steep_degrees;
    l.jitter = jitter;
    l.seed = uint64_t(seed) * 31 + 7;
    return l;
}

void register_terrain(TypeRegistry& reg) {
    reg.add<Terrain>("Terrain")
        .field("cells", &Terrain::cells)
        .range(1, Terrain::kMaxCells)
        .field("size", &Terrain::size)
        .field("height", &Terrain::height)
        .field("seed", &Terrain::seed)
        .field("octaves", &Terrain::octaves)
        .range(0, Terrain::kMaxOctaves)
        .field("feature_size", &Terrain::feature_size)
        .field("flatten_radius", &Terrain::flatten_radius)
        .separator("Look")
        .field("colors", &Terrain::colors)
        .field("color_heights", &Terrain::color_heights)
        .field("steep_color", &Terrain::steep_color)
        .field("steep_degrees", &Terrain::steep_degrees)
        .field("jitter", &Terrain::jitter)
        .field("cast_shadows", &Terrain::cast_shadows)
        .field("lod_distance", &Terrain::lod_distance);
}

} // namespace eng
