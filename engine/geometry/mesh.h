// Mesh data: triangle meshes generated from primitives, flat-shaded for the low-poly look.
//
// Geometry sits below both the renderer and physics: every generator returns CPU-side
// `MeshData` (no GPU involved, so tests and physics can use it headless, and a collider
// built from a terrain's height-field is the same ground the renderer draws);
// `Renderer::create_mesh` uploads it. Each triangle has its own three vertices
// carrying the face normal, which gives the faceted look. Vertex colours multiply the
// material colour, so one mesh can carry per-part colours (`append` with a tint) or terrain
// colours by height and slope.
//
// Sizes are in metres. Shapes are centred on the origin and upright along +Y unless said.
//
//   MeshData deer = make_box({.size = {0.6f, 0.5f, 1.2f}});
//   append(deer, make_cone({.radius = 0.05f, .height = 0.4f}), antler_matrix, antler_colour);
#pragma once

#include "engine/core/math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct Vertex {
    Vec3 position{0};
    Vec3 normal{0, 1, 0};
    Vec4 color{1}; // RGBA, multiplies the material colour
    Vec2 uv{0};    // planar per face unless the shape sets better ones
};

struct Bounds {
    Vec3 min{0}, max{0};
    Vec3 center() const { return (min + max) * 0.5f; }
    float radius() const { return glm::length(max - min) * 0.5f; }
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices; // triangles, counter-clockwise seen from outside
    size_t triangle_count() const { return indices.size() / 3; }
    bool empty() const { return indices.empty(); }
    Bounds bounds() const;
};

// Adds `part` moved by `transform` and tinted by `tint` (vertex colours multiply).
void append(MeshData& into, const MeshData& part, const Mat4& transform = Mat4(1),
            Color tint = Color::white());
// Gives every triangle its own vertices with the face normal (the faceted look).
MeshData flat_shaded(const MeshData& smooth);

struct BoxDesc {
    Vec3 size{1, 1, 1};
};
struct SphereDesc {
    float radius = 0.5f;
    int segments = 12; // around the Y axis
    int rings = 8;     // pole to pole
};
struct CapsuleDesc {
    float radius = 0.5f;
    float height = 2.0f; // total, caps included, along Y
    int segments = 12;
    int cap_rings = 3;
};
struct CylinderDesc {
    float radius = 0.5f;
    float height = 2.0f;
    int segments = 12;
};
struct ConeDesc {
    float radius = 0.5f; // of the base, at y = -height/2
    float height = 1.0f; // the tip is at y = +height/2
    int segments = 10;
};
struct PlaneDesc {
    Vec2 size{10, 10}; // in X and Z, facing +Y
    int subdivisions = 1;
};

MeshData make_box(const BoxDesc& d = {});
MeshData make_sphere(const SphereDesc& d = {});
MeshData make_capsule(const CapsuleDesc& d = {});
MeshData make_cylinder(const CylinderDesc& d = {});
MeshData make_cone(const ConeDesc& d = {});
MeshData make_plane(const PlaneDesc& d = {});

// A square grid of heights, `cells` x `cells` quads over `size` metres, centred on the origin.
struct HeightField {
    int cells = 0;
    float size = 0;             // metres per side
    std::vector<float> heights; // (cells + 1)^2 samples, row-major along +X then +Z
    float at(int ix, int iz) const { return heights[size_t(iz) * size_t(cells + 1) + size_t(ix)]; }
    // Bilinear height at a world X/Z (clamped to the edges).
    float sample(float x, float z) const;
    // Upward unit normal at a world X/Z.
    Vec3 normal(float x, float z) const;
};

struct TerrainDesc {
    int cells = 96;
    float size = 600;  // metres per side
    float height = 60; // metres from the lowest to the highest possible point
    uint64_t seed = 1;
    int octaves = 5;
    float feature_size = 180; // metres of the largest hills
    float flatten_radius = 0; // a flat, level area of this radius around the centre (a base)
};
HeightField make_height_field(const TerrainDesc& d);

// Colours by height (bands, lowest first; `up_to` is a fraction 0..1 of the field's height
// range) and by slope (`steep_color` takes over where the face is steeper than
// `steep_degrees`).
struct TerrainBand {
    float up_to = 1;
    Color color;
};
struct TerrainLook {
    std::vector<TerrainBand> bands{{0.30f, {0.36f, 0.55f, 0.22f, 1}},
                                   {0.70f, {0.28f, 0.46f, 0.18f, 1}},
                                   {0.86f, {0.50f, 0.48f, 0.45f, 1}},
                                   {1.00f, {0.94f, 0.95f, 0.97f, 1}}};
    Color steep_color{0.46f, 0.43f, 0.40f, 1};
    float steep_degrees = 32;
    float jitter = 0.08f; // per-face brightness variation, for the hand-made look
    uint64_t seed = 7;
};
MeshData make_terrain_mesh(const HeightField& field, const TerrainLook& look = {});

// A rectangle of a field's cells, for drawing a terrain in chunks: `count` cells per side
// from cell (x0, z0), sampled every `step` cells (a coarser chunk for the distance). Colours
// use the whole field's height range, so chunks match at their edges. With `skirt` > 0 each
// edge gets a wall of that many metres down, hiding the cracks between chunks of different
// steps.
struct TerrainRegion {
    int x0 = 0, z0 = 0;
    int count = 0; // 0: the whole field
    int step = 1;
    float skirt = 0;
};
MeshData make_terrain_mesh(const HeightField& field, const TerrainLook& look,
                           const TerrainRegion& region);

} // namespace eng
