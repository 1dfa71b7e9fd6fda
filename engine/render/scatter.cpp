/*
 * Places many copies of a small template model over a ring of ground and prepares them for drawing
 * a ground cell at a time. On start, `build` turns the prefab or the child nodes into a list of
 * parts, each with a near mesh and possibly a coarser far one. `instances` places the copies once,
 * and `group_cells` cuts them into cells and works out each part's world matrices. When baking is
 * on, `baked` merges a group of cells into one mesh per part. `build` has to run before
 * `group_cells`, and `group_cells` before `baked`, since each reads what the one before it stored.
 */
#include "engine/render/scatter.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/render/internal/shape.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/terrain.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <map>

namespace eng {

// Row (Z) first, then column (X), in 64-unit squares. Floor keeps negative positions apart from
// positive ones: x 130, z -10 gives {-1, 2}, where truncation would give row 0.
std::pair<int, int> scatter_cell(const Mat4& m) {
    constexpr float kCell = 64;
    return {int(std::floor(m[3].z / kCell)), int(std::floor(m[3].x / kCell))};
}

// A set `terrain` reference decides alone: if its node has no Terrain the answer is null, without
// trying the parents.
Terrain* Scatter::find_terrain() const {
    if (Node* n = terrain.get()) return n->get_component<Terrain>();
    return node()->get_component_in_parent<Terrain>();
}

// Placed on the first call and kept, so later changes to the fields do not move anything. The
// random sequence depends only on `seed`.
const std::vector<Mat4>& Scatter::instances() {
    if (placed_) return instances_;
    placed_ = true;
    instances_.clear();
    Random rnd(uint64_t(seed) * 2654435761ull + 17);
    Terrain* t = find_terrain();
    // With a terrain the ring is centred on the terrain's node, not on this one.
    const Vec3 centre = t ? t->node()->position() : node()->position();
    float lo = 0, range = 1;
    if (t) {
        const HeightField& f = t->field();
        if (!f.heights.empty()) {
            const auto [a, b] = std::minmax_element(f.heights.begin(), f.heights.end());
            lo = *a;
            // The lower limit keeps the height fraction below from dividing by zero on flat
            // ground.
            range = std::max(*b - *a, 1e-3f);
        }
    }
    // Compared with the normal's y, which shrinks as ground steepens: a limit of 60 degrees gives
    // 0.5, and smaller values are rejected.
    const float max_cos = std::cos(glm::radians(std::clamp(max_slope, 0.0f, 90.0f)));
    const int wanted = std::max(count, 0);
    // Rejected spots use up tries, so limits that no ground meets still end the loop: 100 wanted
    // copies get at most 2000 tries.
    for (int tries = 0; int(instances_.size()) < wanted && tries < wanted * 20; ++tries) {
        // Uniform over the ring's area.
        const float r0 = std::max(min_radius, 0.0f), r1 = std::max(max_radius, r0);
        // Drawing the squared radius evenly stops copies crowding the centre: for a ring from 0 to
        // 10, a draw of 25 gives radius 5, and a quarter of the copies fall inside it, matching
        // its share of the area.
        const float r = std::sqrt(rnd.range_float(r0 * r0, r1 * r1));
        const float a = rnd.range_float(0, 6.2831853f);
        // Drawn even when `random_yaw` is off, and before any rejection, so each try uses the same
        // number of random values and switching yaw leaves the positions alone.
        const float yaw = rnd.range_float(0, 360);
        const float s = rnd.range_float(min_scale, max_scale);
        Vec3 p = centre + Vec3(std::cos(a) * r, 0, std::sin(a) * r);
        if (t) {
            const Vec3 n = t->normal_at(p);
            if (n.y < max_cos) continue;
            p.y = t->height_at(p);
            // 0 at the lowest height sample, 1 at the highest: with `lo` 2 and `range` 10, a point
            // 7 above the terrain's node gives 0.5.
            const float frac = (p.y - t->node()->position().y - lo) / range;
            if (frac < min_height || frac > max_height) continue;
        }
        p.y -= sink * s;
        Mat4 m = glm::translate(Mat4(1), p);
        if (random_yaw) m = glm::rotate(m, glm::radians(yaw), kUp);
        instances_.push_back(glm::scale(m, Vec3(s)));
    }
    // In ground-cell order, so the renderer can draw and cull them a cell at a time.
    std::stable_sort(instances_.begin(), instances_.end(), [](const Mat4& a, const Mat4& b) {
        return scatter_cell(a) < scatter_cell(b);
    });
    if (int(instances_.size()) < wanted)
        log_warn("render: scatter on ", node()->path(), " placed ", instances_.size(), " of ",
                 wanted, " (too steep, high or low)");
    return instances_;
}

void Scatter::on_start() {
    if (RenderSystem* rs = RenderSystem::find(engine()); rs && !built_) build(*rs);
}

void Scatter::on_destroy() {
    drop_baked();
    parts_.clear();
}

// Destroys only the merged meshes made by `baked`; the meshes listed in `parts_` came from the
// render system and are left to it.
void Scatter::drop_baked() {
    if (RenderSystem* rs = RenderSystem::find(engine()))
        for (Group& g : groups_)
            for (const Baked& b : g.baked)
                for (MeshId m : b.meshes)
                    rs->renderer().destroy_mesh(m);
    groups_.clear();
}

void Scatter::group_cells() {
    instances(); // placed in cell order
    cells_.clear();
    for (size_t i = 0; i < instances_.size(); ++i) {
        // A cell is a run of neighbours in `instances_`, which works only because they are sorted
        // by cell.
        if (i == 0 || scatter_cell(instances_[i]) != scatter_cell(instances_[i - 1]))
            cells_.push_back({i, 0, Vec3(0)});
        ++cells_.back().count;
        cells_.back().centre += Vec3(instances_[i][3]);
    }
    for (Cell& c : cells_)
        c.centre /= float(c.count);
    // `build` fills this data only when baking is on, so otherwise no groups are made.
    if (!part_data_[0].empty()) {
        std::map<std::pair<int, int>, size_t> at;
        drop_baked();
        for (size_t c = 0; c < cells_.size(); ++c) {
            const auto [row, col] = scatter_cell(instances_[cells_[c].first]);
            // Floor again, so that cells at negative rows and columns do not share a group with
            // those at zero.
            const std::pair<int, int> key{int(std::floor(float(row) / kGroupCells)),
                                          int(std::floor(float(col) / kGroupCells))};
            auto [it, fresh] = at.try_emplace(key, groups_.size());
            if (fresh) groups_.emplace_back();
            groups_[it->second].cells.push_back(c);
        }
    }
    // Indexed by part, then by instance in the same order as `instances_`, so a cell's `first` and
    // `count` apply here too.
    part_world_.assign(parts_.size(), {});
    for (size_t p = 0; p < parts_.size(); ++p) {
        part_world_[p].reserve(instances_.size());
        for (const Mat4& m : instances_)
            part_world_[p].push_back(m * parts_[p].local);
    }
}

// Bit k of `far_cells` picks the coarse model for the group's k-th cell: 5 means cells 0 and 2.
// Two results are kept, latest first, so switching back and forth between two masks rebuilds
// nothing; a third replaces the older. A part with no geometry keeps a null id. The returned list
// can change at the next call for the same group.
const std::vector<MeshId>& Scatter::baked(Group& g, uint32_t far_cells, Renderer& r) {
    if (g.baked[0].far_cells == far_cells) return g.baked[0].meshes;
    std::swap(g.baked[0], g.baked[1]);
    if (g.baked[0].far_cells == far_cells) return g.baked[0].meshes;
    Baked& b = g.baked[0];
    for (MeshId m : b.meshes)
        r.destroy_mesh(m);
    b.meshes.assign(parts_.size(), MeshId{});
    b.far_cells = far_cells;
    for (size_t part = 0; part < parts_.size(); ++part) {
        MeshData md;
        for (size_t k = 0; k < g.cells.size(); ++k) {
            const MeshData& model = part_data_[(far_cells >> k) & 1u][part];
            const Cell& cell = cells_[g.cells[k]];
            for (size_t i = cell.first; !model.empty() && i < cell.first + cell.count; ++i)
                append(md, model, part_world_[part][i]);
        }
        if (!md.empty()) b.meshes[part] = r.create_mesh(md);
    }
    return b.meshes;
}

void Scatter::build(RenderSystem& rs) {
    // Set first, so `on_start` does not build again even if no parts are found.
    built_ = true;
    parts_.clear();
    for (auto& data : part_data_)
        data.clear();
    Node* model = nullptr;
    if (prefab) {
        model = engine().instantiate(prefab, node()->position(), node()->rotation(), node());
        if (!model)
            log_warn("render: scatter on ", node()->path(), " cannot build prefab '", prefab.name,
                     "'");
    }
    // Parts are stored relative to this node, so an instance matrix times a part's matrix gives
    // its world place.
    const Mat4 inv = glm::inverse(node()->world_matrix());
    // A prefab that cannot be built falls back to the children.
    std::vector<Node*> roots;
    if (model)
        roots.push_back(model);
    else
        for (const auto& ch : node()->children())
            roots.push_back(ch.get());
    for (Node* root : roots) {
        root->visit(true, [&](const Node& part) {
            for (MeshRenderer* mr : part.get_components<MeshRenderer>()) {
                if (mr->mesh == MeshRenderer::Kind::Terrain) continue;
                MeshId mesh = rs.shape_mesh(*mr);
                if (!mesh) continue;
                const Mat4 local = inv * part.world_matrix();
                // The largest axis scale, so a stretched part is judged by its longest side:
                // radius 0.3 scaled by 1, 2 and 0.5 counts as 0.6.
                const float scale =
                    std::max({glm::length(Vec3(local[0])), glm::length(Vec3(local[1])),
                              glm::length(Vec3(local[2]))});
                MeshId far;
                const bool has_far =
                    rs.renderer().mesh_bounds(mesh).radius() * scale >= lod_min_size;
                // Half the segments, but at least 3: 16 becomes 8, 5 becomes 3.
                const int far_segments = std::max(3, mr->segments / 2);
                if (has_far) far = rs.shape_mesh(*mr, far_segments);
                if (rs.bake_scatter()) {
                    part_data_[0].push_back(rs.shape_data(*mr));
                    // A part too small for a far model still adds an empty entry, keeping both
                    // lists in step with `parts_`; `baked` then leaves it out of far cells.
                    part_data_[1].push_back(has_far ? rs.shape_data(*mr, far_segments)
                                                    : MeshData{});
                }
                parts_.push_back({mesh, far, rs.shared_material(detail::material_of(*mr)), local,
                                  mr->cast_shadows});
            }
            return true;
        });
        // The model is a template: only its instances show.
        root->set_active(false);
    }
    if (parts_.empty())
        log_warn("render: scatter on ", node()->path(), " has no model (children or prefab)");
}

void register_scatter(TypeRegistry& reg) {
    reg.add<Scatter>("Scatter")
        .field("terrain", &Scatter::terrain)
        .field("prefab", &Scatter::prefab)
        .field("count", &Scatter::count)
        .range(0, Scatter::kMaxCount)
        .field("seed", &Scatter::seed)
        .field("min_radius", &Scatter::min_radius)
        .field("max_radius", &Scatter::max_radius)
        .field("min_scale", &Scatter::min_scale)
        .field("max_scale", &Scatter::max_scale)
        .field("max_slope", &Scatter::max_slope)
        .field("min_height", &Scatter::min_height)
        .field("max_height", &Scatter::max_height)
        .field("sink", &Scatter::sink)
        .field("random_yaw", &Scatter::random_yaw)
        .field("cast_shadows", &Scatter::cast_shadows)
        .field("lod_distance", &Scatter::lod_distance)
        .field("lod_min_size", &Scatter::lod_min_size);
}

} // namespace eng
