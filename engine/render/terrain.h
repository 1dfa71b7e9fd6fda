// Terrain: draws a seeded height-field, the same description field for field as
// engine/physics' TerrainCollider, so what is drawn is what is hit. Coloured by height bands
// and slope; drawn in chunks, coarser with distance from the main camera.
//
// What it does not do: collide (add a TerrainCollider with the same fields) or change its
// heights at run time other than through its fields.
//
//   auto* t = node->add_component<Terrain>();
//   t->seed = 7;
//   float ground = t->height_at(world_point);
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/geometry/mesh.h"
#include "engine/render/ids.h"

#include <memory>
#include <vector>

namespace eng {

class RenderSystem;
class Scatter;
class TypeRegistry;

class Terrain : public Component {
public:
    // Content limits (a count sizes memory and draw work).
    static constexpr int kMaxCells = 1024, kMaxOctaves = 12;
    int cells = 96;    // quads per side, 1..kMaxCells
    float size = 600;  // metres per side
    float height = 60; // metres from the lowest to the highest possible point
    int seed = 1;
    int octaves = 5;          // 0..kMaxOctaves
    float feature_size = 180; // metres of the largest hills
    float flatten_radius = 0; // metres of level ground around the centre
    // Look
    std::vector<Color> colors;        // lowest band first; empty: grass, dark grass, rock, snow
    std::vector<float> color_heights; // the top of each band, fractions 0..1 of the height range
    Color steep_color{0.46f, 0.43f, 0.40f, 1};
    float steep_degrees = 32;
    float jitter = 0.08f; // per-face brightness variation
    bool cast_shadows = true;
    // Metres: chunks farther from the main camera are drawn with half, beyond twice that a
    // quarter of their cells; 0 never.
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
    // Levels of detail are chosen per chunk of cells; chunks are drawn a region of them at a
    // time, one mesh holding each of its chunks at its level, so the ground is a few draws.
    struct Chunk {
        int x0 = 0, z0 = 0; // first cell
    };
    struct Region {
        std::vector<uint32_t> chunks; // indices into chunks_
        // The meshes of the last two sets of levels it was drawn with (the one drawn last
        // first), so a camera going to and fro over a level's boundary does not rebuild it.
        struct Built {
            uint64_t levels =
                ~0ull;   // two bits a chunk: 0 every cell, 1 every second, 2 every fourth
            MeshId mesh; // null: the region has no cells
        };
        Built built[2];
    };
    std::vector<Chunk> chunks_;
    std::vector<Region> regions_;
    MaterialId material_;
};

// Its content fields, by the names above.
void register_terrain(TypeRegistry& reg);

} // namespace eng
