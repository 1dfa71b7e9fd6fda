// Internal to engine/render: a MeshRenderer's shape and material fields as plain values, their
// fingerprints (the keys meshes and materials are shared by) and the mesh a shape makes.
#pragma once

#include "engine/geometry/mesh.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"

#include <cstdint>

namespace eng::detail {

// The shape fields of a MeshRenderer (a coarser copy of a shape changes `segments`).
struct Shape {
    MeshRenderer::Kind mesh;
    Vec3 size;
    float radius, height;
    int segments, rings, subdivisions;
    RenderAxis axis;
    Vec3 center;
};

Shape shape_of(const MeshRenderer& r);
// Only the fields the shape's kind reads: a box's radius does not tell boxes apart.
uint64_t shape_hash(const Shape& s);
// Empty for Kind::Terrain (the node's Terrain draws it).
MeshData make_shape(const Shape& s);

MaterialDesc material_of(const MeshRenderer& r);
uint64_t material_hash(const MaterialDesc& d);

} // namespace eng::detail
