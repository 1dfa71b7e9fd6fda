// Scatter: places seeded instances of a model (its own children, or a prefab) on a terrain
// and draws them instanced, grouped by ground cell so each camera and the shadow pass cull a
// cell at a time; or, where the render system bakes scatter (RenderSystemDesc::bake_scatter),
// as meshes of a few cells each, made from the instances.
//
// What it does not do: collide (instances are scenery) or move instances after placing them.
//
//   "Scatter": {"prefab": "Pine", "count": 400, "seed": 3, "max_slope": 25}
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/geometry/mesh.h"
#include "engine/render/ids.h"

#include <utility>
#include <vector>

namespace eng {

class Node;
class RenderSystem;
class Renderer;
class Terrain;
class TypeRegistry;

// The ground cell (64 m a side) a scattered instance falls in: (row along Z, column along X).
std::pair<int, int> scatter_cell(const Mat4& instance);

class Scatter : public Component {
public:
    Handle<Node> terrain; // the node with the Terrain; empty: this node or a parent
    PrefabRef prefab;     // the model; empty: this node's children are the model, hidden themselves
    int count = 100;      // instances, 0..kMaxCount in content
    static constexpr int kMaxCount = 100000;
    int seed = 1;
    float min_radius = 0; // metres from the terrain's centre
    float max_radius = 250;
    float min_scale = 0.8f, max_scale = 1.3f;
    float max_slope = 30;                 // degrees
    float min_height = 0, max_height = 1; // fractions 0..1 of the height range
    float sink = 0.1f;                    // metres pushed into the ground
    bool random_yaw = true;
    bool cast_shadows = true;
    // Beyond this many metres from the main camera a cell draws each part with half its
    // segments and leaves out parts smaller than `lod_min_size` (metres of bounding radius).
    // 0: always the full model.
    float lod_distance = 120;
    float lod_min_size = 1.2f;

    // Instance transforms in world space (built on first use).
    const std::vector<Mat4>& instances();

    void on_start() override;
    void on_destroy() override;

private:
    friend class RenderSystem;
    struct Part {
        MeshId mesh;
        MeshId far_mesh; // null: the part is left out beyond lod_distance
        MaterialId material;
        Mat4 local{1};
        bool cast_shadows = true;
    };
    // Instances grouped by ground cell.
    struct Cell {
        size_t first = 0, count = 0;
        Vec3 centre{0}; // of its instances, world
    };
    // Baked drawing (RenderSystemDesc::bake_scatter): kGroupCells x kGroupCells ground cells
    // whose instances of each part are merged into one mesh, each cell at its own level of
    // detail. A group is baked again when a cell's level changes; the last two bakes are kept
    // (a camera going back and forth over a boundary does not bake every frame).
    static constexpr int kGroupCells = 4;
    struct Baked {
        uint32_t far_cells = ~0u;   // bit k: the group's cell k drawn far; ~0: nothing baked
        std::vector<MeshId> meshes; // per part; null where the part has no triangles
    };
    struct Group {
        std::vector<size_t> cells; // into cells_, at most 32
        Baked baked[2];            // the newest first
    };
    Terrain* find_terrain() const;
    void build(RenderSystem& rs);
    void group_cells();
    // The group's merged meshes, one per part, with the cells in `far_cells` drawn far.
    const std::vector<MeshId>& baked(Group& g, uint32_t far_cells, Renderer& r);
    void drop_baked();
    std::vector<Mat4> instances_;
    std::vector<Cell> cells_;
    std::vector<std::vector<Mat4>>
        part_world_; // per part: every instance's matrix times the part's
    std::vector<Part> parts_;
    std::vector<Group> groups_;
    std::vector<MeshData> part_data_[2]; // per part, near and far (baked drawing only)
    bool built_ = false;
    bool placed_ = false;
};

// Its content fields, by the names above.
void register_scatter(TypeRegistry& reg);

} // namespace eng
