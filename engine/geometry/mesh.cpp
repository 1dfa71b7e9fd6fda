/*
 * Generates triangle meshes for basic solids and for terrain. The make_ functions for solids
 * collect shared points and triangles in a Shape, then pass them through flat_shaded, which gives
 * each triangle its own vertices and normal. Terrain takes two steps: make_height_field fills a
 * grid from layered noise, and make_terrain_mesh turns that grid, or a region of it, into coloured
 * facets directly. Normals come from the cross product of a triangle's edges, so the order of its
 * corners decides which way it faces.
 */
#include "engine/geometry/mesh.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;

// Positions and triangles only; flat_shaded turns it into the faceted vertex layout.
struct Shape {
    std::vector<Vec3> p;
    std::vector<uint32_t> tri;
    uint32_t add(Vec3 v) {
        p.push_back(v);
        return uint32_t(p.size() - 1);
    }
    void face(uint32_t a, uint32_t b, uint32_t c) { tri.insert(tri.end(), {a, b, c}); }
    // The corners must go round the outline in order; the quad is split along the a-c diagonal.
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { face(a, b, c), face(a, c, d); }
    MeshData flat() const {
        MeshData smooth;
        // The normal and texture coordinates are placeholders that flat_shaded replaces; the white
        // colour is kept.
        for (Vec3 v : p)
            smooth.vertices.push_back({v, {0, 1, 0}, Vec4(1), Vec2(0)});
        smooth.indices = tri;
        return flat_shaded(smooth);
    }
};

// A ring of `n` points at height y; returns the first index.
uint32_t ring(Shape& s, int n, float radius, float y) {
    // Angles start at +Z and turn towards +X, so n = 4 gives +Z, +X, -Z, -X. The first point isn't
    // repeated at the end; band and cap wrap round with % n instead.
    const uint32_t first = uint32_t(s.p.size());
    for (int i = 0; i < n; ++i) {
        const float a = 2 * kPi * float(i) / float(n);
        s.add({std::sin(a) * radius, y, std::cos(a) * radius});
    }
    return first;
}

// Joins two rings of n points (lower, upper) with outward-facing quads.
void band(Shape& s, uint32_t lower, uint32_t upper, int n) {
    for (int i = 0; i < n; ++i) {
        const uint32_t j = uint32_t((i + 1) % n);
        s.quad(lower + uint32_t(i), lower + j, upper + j, upper + uint32_t(i));
    }
}

// A fan closing a ring: `up` faces +Y.
void cap(Shape& s, uint32_t first, int n, Vec3 centre, bool up) {
    const uint32_t c = s.add(centre);
    for (int i = 0; i < n; ++i) {
        const uint32_t a = first + uint32_t(i), b = first + uint32_t((i + 1) % n);
        if (up)
            s.face(c, a, b);
        else
            s.face(c, b, a);
    }
}

// Scrambles the bits so that nearby inputs give unrelated outputs. Each step can be undone, so no
// two inputs share a result; 0 maps to 0.
uint32_t hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// A fixed pseudo-random height in 0..1 for a grid point. The same point and seed give the same
// value, so neighbouring noise cells agree along their shared edge. Negative coordinates wrap as
// unsigned, and 24 bits is what a float holds exactly.
float lattice(int x, int z, uint32_t seed) {
    const uint32_t h = hash32(uint32_t(x) * 73856093U ^ uint32_t(z) * 19349663U ^ seed);
    return float(h & 0xffffff) / float(0xffffff);
}

float value_noise(float x, float z, uint32_t seed) {
    // floor, not a plain cast, keeps the fraction in 0..1 below zero: x = -0.25 gives x0 = -1 and
    // fx = 0.75.
    const int x0 = int(std::floor(x)), z0 = int(std::floor(z));
    const float fx = x - float(x0), fz = z - float(z0);
    // Smoothstep weights have zero slope at 0 and 1, which hides creases at cell borders; 0.25
    // becomes 0.15625.
    const float sx = fx * fx * (3 - 2 * fx), sz = fz * fz * (3 - 2 * fz);
    const float a = lattice(x0, z0, seed), b = lattice(x0 + 1, z0, seed);
    const float c = lattice(x0, z0 + 1, seed), d = lattice(x0 + 1, z0 + 1, seed);
    // Blends along x on both z edges, then between the two, so the result stays within the range
    // of the four corners.
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sz;
}

} // namespace

Bounds MeshData::bounds() const {
    if (vertices.empty()) return {};
    Bounds b{vertices[0].position, vertices[0].position};
    for (const auto& v : vertices) {
        b.min = glm::min(b.min, v.position);
        b.max = glm::max(b.max, v.position);
    }
    return b;
}

// into and part must be different meshes, since part is read while into grows. The transform's 3x3
// part must be invertible for the normals.
void append(MeshData& into, const MeshData& part, const Mat4& transform, Color tint) {
    // Taken before any vertex is added: with 24 vertices already in place, the part's index 5
    // becomes 29.
    const auto base = uint32_t(into.vertices.size());
    // The inverse transpose keeps normals perpendicular under uneven scaling. Stretching x by 2
    // turns the normal (1, 1, 0) into (0.5, 1, 0) before it is normalised.
    const glm::mat3 normal_m = glm::transpose(glm::inverse(glm::mat3(transform)));
    const Vec4 t(tint.r, tint.g, tint.b, tint.a);
    into.vertices.reserve(into.vertices.size() + part.vertices.size());
    for (const auto& v : part.vertices) {
        Vertex o;
        o.position = Vec3(transform * Vec4(v.position, 1));
        const Vec3 n = normal_m * v.normal;
        o.normal = glm::length(n) > 0 ? glm::normalize(n) : Vec3(0, 1, 0);
        o.color = v.color * t;
        o.uv = v.uv;
        into.vertices.push_back(o);
    }
    for (uint32_t i : part.indices)
        into.indices.push_back(base + i);
}

MeshData flat_shaded(const MeshData& smooth) {
    MeshData out;
    out.vertices.reserve(smooth.indices.size());
    out.indices.reserve(smooth.indices.size());
    // An incomplete triple at the end is ignored: 7 indices give two triangles.
    for (size_t i = 0; i + 2 < smooth.indices.size(); i += 3) {
        const Vertex& a = smooth.vertices[smooth.indices[i]];
        const Vertex& b = smooth.vertices[smooth.indices[i + 1]];
        const Vertex& c = smooth.vertices[smooth.indices[i + 2]];
        Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        const float len = glm::length(n);
        // len is twice the triangle's area. Skipping here also avoids dividing by zero, and means
        // the output can have fewer triangles than the input.
        if (len < 1e-12f) continue; // degenerate (e.g. at a pole); nothing to see
        n /= len;
        // Texture coordinates projected along the face's dominant axis (1 unit = 1 metre).
        const Vec3 an = glm::abs(n);
        // A normal of (0.6, 0.8, 0) picks axis 1, so the face is mapped by x and z. On a tie, y
        // wins over x and z wins over both.
        const int axis = an.x > an.y ? (an.x > an.z ? 0 : 2) : (an.y > an.z ? 1 : 2);
        for (const Vertex* v : {&a, &b, &c}) {
            const Vec3 p = v->position;
            const Vec2 uv = axis == 0   ? Vec2(p.z, p.y)
                            : axis == 1 ? Vec2(p.x, p.z)
                                        : Vec2(p.x, p.y);
            out.indices.push_back(uint32_t(out.vertices.size()));
            out.vertices.push_back({p, n, v->color, uv});
        }
    }
    return out;
}

MeshData make_box(const BoxDesc& d) {
    const Vec3 h = d.size * 0.5f;
    Shape s;
    // The corner number's bits choose the sides: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5
    // is therefore +x, -y, +z. The quads below rely on this numbering.
    for (int i = 0; i < 8; ++i)
        s.add({(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
    s.quad(0, 4, 6, 2); // -X
    s.quad(1, 3, 7, 5); // +X
    s.quad(0, 1, 5, 4); // -Y
    s.quad(2, 6, 7, 3); // +Y
    s.quad(0, 2, 3, 1); // -Z
    s.quad(4, 5, 7, 6); // +Z
    return s.flat();
}

MeshData make_sphere(const SphereDesc& d) {
    // At least two rings of faces are needed so that one ring of points exists; firsts[0] and
    // firsts.back() depend on it.
    const int n = std::max(d.segments, 3), rings = std::max(d.rings, 2);
    Shape s;
    const uint32_t bottom = s.add({0, -d.radius, 0});
    std::vector<uint32_t> firsts;
    // The poles are single points and get no ring. With rings = 4 this adds latitudes -45, 0 and
    // 45 degrees, lowest first, as band expects.
    for (int r = 1; r < rings; ++r) {
        const float phi = kPi * float(r) / float(rings) - kPi / 2;
        firsts.push_back(ring(s, n, d.radius * std::cos(phi), d.radius * std::sin(phi)));
    }
    const uint32_t top = s.add({0, d.radius, 0});
    // The bottom fan runs round the ring opposite to the top one, so both face outwards.
    for (int i = 0; i < n; ++i)
        s.face(bottom, firsts[0] + uint32_t((i + 1) % n), firsts[0] + uint32_t(i));
    for (size_t r = 0; r + 1 < firsts.size(); ++r)
        band(s, firsts[r], firsts[r + 1], n);
    for (int i = 0; i < n; ++i)
        s.face(top, firsts.back() + uint32_t(i), firsts.back() + uint32_t((i + 1) % n));
    return s.flat();
}

MeshData make_capsule(const CapsuleDesc& d) {
    const int n = std::max(d.segments, 3), cr = std::max(d.cap_rings, 1);
    // Height includes both caps: height 2 and radius 0.5 leave a straight part from -0.5 to 0.5. A
    // height under two radii gives a plain sphere of that radius; its two equators coincide and
    // flat_shaded drops the empty band between them.
    const float half = std::max(d.height * 0.5f - d.radius, 0.0f); // half the straight part
    Shape s;
    const uint32_t bottom = s.add({0, -half - d.radius, 0});
    std::vector<uint32_t> firsts;
    // Both caps include their equator ring, so the band joining those two rings forms the straight
    // wall. With cr = 1 each cap is just a fan from the equator to its pole.
    for (int r = 1; r <= cr; ++r) { // lower cap, from the pole up to the equator
        const float phi = kPi / 2 * float(r) / float(cr) - kPi / 2;
        firsts.push_back(ring(s, n, d.radius * std::cos(phi), -half + d.radius * std::sin(phi)));
    }
    for (int r = 0; r < cr; ++r) { // upper cap, from the equator to the pole
        const float phi = kPi / 2 * float(r) / float(cr);
        firsts.push_back(ring(s, n, d.radius * std::cos(phi), half + d.radius * std::sin(phi)));
    }
    const uint32_t top = s.add({0, half + d.radius, 0});
    for (int i = 0; i < n; ++i)
        s.face(bottom, firsts[0] + uint32_t((i + 1) % n), firsts[0] + uint32_t(i));
    for (size_t r = 0; r + 1 < firsts.size(); ++r)
        band(s, firsts[r], firsts[r + 1], n);
    for (int i = 0; i < n; ++i)
        s.face(top, firsts.back() + uint32_t(i), firsts.back() + uint32_t((i + 1) % n));
    return s.flat();
}

MeshData make_cylinder(const CylinderDesc& d) {
    const int n = std::max(d.segments, 3);
    Shape s;
    const uint32_t lo = ring(s, n, d.radius, -d.height / 2);
    const uint32_t hi = ring(s, n, d.radius, d.height / 2);
    // Side and caps share ring points, yet the rim stays sharp because flat() splits them per
    // triangle.
    band(s, lo, hi, n);
    cap(s, lo, n, {0, -d.height / 2, 0}, false);
    cap(s, hi, n, {0, d.height / 2, 0}, true);
    return s.flat();
}

MeshData make_cone(const ConeDesc& d) {
    const int n = std::max(d.segments, 3);
    Shape s;
    const uint32_t lo = ring(s, n, d.radius, -d.height / 2);
    const uint32_t tip = s.add({0, d.height / 2, 0});
    // The origin is at half height, so the tip and the base are equally far from it.
    for (int i = 0; i < n; ++i)
        s.face(lo + uint32_t(i), lo + uint32_t((i + 1) % n), tip);
    cap(s, lo, n, {0, -d.height / 2, 0}, false);
    return s.flat();
}

MeshData make_plane(const PlaneDesc& d) {
    const int n = std::max(d.subdivisions, 1);
    Shape s;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            s.add({(float(x) / float(n) - 0.5f) * d.size.x, 0,
                   (float(z) / float(n) - 0.5f) * d.size.y});
    // Points are stored row by row with n + 1 per row: for n = 2, at(1, 2) is 7.
    const auto at = [n](int x, int z) { return uint32_t(z * (n + 1) + x); };
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            s.quad(at(x, z), at(x, z + 1), at(x + 1, z + 1), at(x + 1, z));
    MeshData m = s.flat();
    // Overwrites the per-metre coordinates from flat(). v is 1 along the -Z edge and 0 along the
    // +Z edge.
    for (auto& v : m.vertices) // the whole texture once across the plane
        v.uv = {v.position.x / d.size.x + 0.5f, 0.5f - v.position.z / d.size.y};
    return m;
}

// Blends the four surrounding grid heights; positions outside the field take the nearest border
// height. Inside a cell this can differ slightly from the drawn mesh, which uses two flat
// triangles there.
float HeightField::sample(float x, float z) const {
    if (cells <= 0 || heights.empty()) return 0;
    const float cell = size / float(cells);
    const float fx = std::clamp((x + size / 2) / cell, 0.0f, float(cells));
    const float fz = std::clamp((z + size / 2) / cell, 0.0f, float(cells));
    // On the far border fx equals cells, so the last cell is used with tx = 1 and ix + 1 stays
    // within the grid. For size 10 and 5 cells, x = 0 gives fx = 2.5, ix = 2 and tx = 0.5.
    const int ix = std::min(int(fx), cells - 1), iz = std::min(int(fz), cells - 1);
    const float tx = fx - float(ix), tz = fz - float(iz);
    const float a = at(ix, iz), b = at(ix + 1, iz), c = at(ix, iz + 1), e = at(ix + 1, iz + 1);
    return (a * (1 - tx) + b * tx) * (1 - tz) + (c * (1 - tx) + e * tx) * tz;
}

Vec3 HeightField::normal(float x, float z) const {
    const float e = cells > 0 ? size / float(cells) : 1;
    const float dx = sample(x + e, z) - sample(x - e, z);
    const float dz = sample(x, z + e) - sample(x, z - e);
    // The slopes are dx / 2e and dz / 2e; scaling the vector by 2e avoids the divisions. A rise of
    // 1 per metre along x with e = 2 gives (-4, 4, 0), a 45 degree tilt. An empty field gives
    // straight up.
    return glm::normalize(Vec3(-dx, 2 * e, -dz));
}

HeightField make_height_field(const TerrainDesc& d) {
    HeightField f;
    f.cells = std::max(d.cells, 1);
    f.size = d.size;
    // Heights sit on cell corners, so each side has one more than it has cells.
    const int n = f.cells + 1;
    f.heights.resize(size_t(n) * size_t(n));
    // Folds the upper half in, so seeds that differ only there still give different terrain.
    const auto seed = uint32_t(d.seed ^ (d.seed >> 32));
    float amp_sum = 0;
    // The sum must follow the halving of amp below. Three octaves give 1 + 0.5 + 0.25 = 1.75, and
    // dividing by it brings h back to 0..1.
    for (int o = 0; o < std::max(d.octaves, 1); ++o)
        amp_sum += std::ldexp(1.0f, -o);
    for (int iz = 0; iz < n; ++iz) {
        for (int ix = 0; ix < n; ++ix) {
            const float wx = (float(ix) / float(f.cells) - 0.5f) * d.size;
            const float wz = (float(iz) / float(f.cells) - 0.5f) * d.size;
            float h = 0, freq = 1.0f / std::max(d.feature_size, 1.0f), amp = 1;
            for (int o = 0; o < std::max(d.octaves, 1); ++o) {
                // The seed offset gives each octave its own lattice values.
                h += value_noise(wx * freq, wz * freq, seed + uint32_t(o) * 1013U) * amp;
                // With exactly 2, each lattice line of one octave would lie on a line of the next;
                // 2.03 moves them apart away from the origin.
                freq *= 2.03f;
                amp *= 0.5f;
            }
            h /= amp_sum;
            if (d.flatten_radius > 0) {
                // Blend towards the centre's level over one radius beyond the flat area.
                const float r = std::sqrt(wx * wx + wz * wz);
                const float t = std::clamp((r - d.flatten_radius) / d.flatten_radius, 0.0f, 1.0f);
                // The flat area sits at 0.35 of full height. With flatten_radius 20, a point at r
                // = 30 has t = 0.5, so h = 0.75 becomes 0.55; from r = 40 outwards the noise is
                // unchanged.
                h = 0.35f + (h - 0.35f) * t * t * (3 - 2 * t);
            }
            f.heights[size_t(iz) * size_t(n) + size_t(ix)] = h * d.height;
        }
    }
    return f;
}

MeshData make_terrain_mesh(const HeightField& field, const TerrainLook& look) {
    return make_terrain_mesh(field, look, TerrainRegion{});
}

MeshData make_terrain_mesh(const HeightField& field, const TerrainLook& look,
                           const TerrainRegion& region) {
    MeshData out;
    if (field.cells <= 0 || field.heights.empty()) return out;
    // Taken over the whole field, not the region, so separately built chunks agree on their colour
    // bands. The floor on range avoids dividing by zero on level ground.
    const auto [lo_it, hi_it] = std::minmax_element(field.heights.begin(), field.heights.end());
    const float lo = *lo_it, range = std::max(*hi_it - lo, 1e-3f);
    const float cell = field.size / float(field.cells);
    // A face counts as steep when its normal's y is below this cosine: at 60 degrees the limit is
    // 0.5.
    const float steep_cos = std::cos(look.steep_degrees * kPi / 180);
    const int step = std::max(region.step, 1);
    const int x0 = std::clamp(region.x0, 0, field.cells),
              z0 = std::clamp(region.z0, 0, field.cells);
    // A count of zero or less means as far as the field goes. With x0 = 32 and count = 16 on 40
    // cells, x1 stops at 40.
    const int count = region.count > 0 ? region.count : field.cells;
    const int x1 = std::min(x0 + count, field.cells), z1 = std::min(z0 + count, field.cells);
    const auto pos = [&](int ix, int iz) {
        ix = std::min(ix, field.cells);
        iz = std::min(iz, field.cells);
        return Vec3(float(ix) * cell - field.size / 2, field.at(ix, iz),
                    float(iz) * cell - field.size / 2);
    };
    const auto colour_for = [&](Vec3 a, Vec3 b, Vec3 c, uint32_t face) {
        Vec3 n = glm::normalize(glm::cross(b - a, c - a));
        const float frac = ((a.y + b.y + c.y) / 3 - lo) / range;
        // Heights above the last up_to keep the last band's colour. The first match wins, so the
        // bands must be listed in ascending order.
        Color col = look.bands.empty() ? Color::white() : look.bands.back().color;
        for (const auto& band : look.bands) {
            if (frac <= band.up_to) {
                col = band.color;
                break;
            }
        }
        // Steepness overrides the height band.
        if (n.y < steep_cos) col = look.steep_color;
        // Varies brightness per face: jitter 0.1 gives factors from 0.9 to 1.1. Alpha is left
        // alone.
        const float j =
            1 +
            look.jitter * (2 * float(hash32(face ^ uint32_t(look.seed)) & 0xffff) / 65535.0f - 1);
        return Vec4(col.r * j, col.g * j, col.b * j, col.a);
    };
    const auto tri = [&](Vec3 a, Vec3 b, Vec3 c, Vec4 col) {
        const Vec3 n = glm::normalize(glm::cross(b - a, c - a));
        for (const Vec3& p : {a, b, c}) {
            out.indices.push_back(uint32_t(out.vertices.size()));
            out.vertices.push_back({p, n, col, Vec2(p.x, p.z)});
        }
    };
    // Rounded up, so it covers the ground quads at six vertices each; skirt walls come on top.
    const size_t quads = size_t((x1 - x0) / step + 1) * size_t((z1 - z0) / step + 1);
    out.vertices.reserve(quads * 6);
    out.indices.reserve(quads * 6);
    for (int iz = z0; iz < z1; iz += step) {
        for (int ix = x0; ix < x1; ix += step) {
            // The last strip may be narrower: with x1 = 10 and step 4, the strip from 8 ends at
            // 10.
            const int jx = std::min(ix + step, x1), jz = std::min(iz + step, z1);
            const Vec3 p00 = pos(ix, iz), p10 = pos(jx, iz), p01 = pos(ix, jz), p11 = pos(jx, jz);
            // Alternate the diagonal so the facets do not all lean one way; the face number
            // comes from the cell, so a face keeps its shade whichever chunk draws it.
            const bool flip = (((ix + iz) / step) & 1) != 0;
            // Unflipped quads split along p01-p10, flipped ones along p00-p11. Both orders face
            // up.
            const Vec3 t[2][3] = {{p00, p01, flip ? p11 : p10}, {flip ? p00 : p01, p11, p10}};
            // Each cell reserves two numbers: on 8 cells, ix = 3 and iz = 2 give faces 38 and 39.
            uint32_t face = uint32_t(iz * field.cells + ix) * 2;
            for (const auto& f : t)
                tri(f[0], f[1], f[2], colour_for(f[0], f[1], f[2], face++));
        }
    }
    if (region.skirt > 0) {
        // Walls along the four edges, facing out, in the most common ground colour so the
        // sliver that shows beside a lower neighbour reads as ground.
        const Color g =
            look.bands.empty() ? look.steep_color : look.bands[look.bands.size() > 1 ? 1 : 0].color;
        const Vec4 col(g.r * 0.9f, g.g * 0.9f, g.b * 0.9f, 1);
        const Vec3 down(0, -region.skirt, 0);
        const auto wall = [&](Vec3 a,
                              Vec3 b) { // the top edge a to b; the face's normal is down x (b - a)
            tri(a, a + down, b + down, col);
            tri(a, b + down, b, col);
        };
        // The walls use the same steps as the ground, so their top edges meet its border vertices
        // exactly. Opposite edges are walked in opposite directions, because wall's facing depends
        // on the order of its two points.
        for (int i = x0; i < x1; i += step) {
            const int j = std::min(i + step, x1);
            wall(pos(j, z0), pos(i, z0));
            wall(pos(i, z1), pos(j, z1));
        }
        for (int i = z0; i < z1; i += step) {
            const int j = std::min(i + step, z1);
            wall(pos(x0, i), pos(x0, j));
            wall(pos(x1, j), pos(x1, i));
        }
    }
    return out;
}

} // namespace eng
