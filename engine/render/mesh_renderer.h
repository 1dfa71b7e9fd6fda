// MeshRenderer: draws a generated primitive (or its node's Terrain) with a material, from its
// node's world matrix.
//
// What it does not do: load meshes from files (every shape is generated, engine/geometry) or
// draw by itself; the RenderSystem reads it at the end of each frame.
//
// Renderers with equal material fields share one material (one batch); the first run-time
// colour change gives the renderer its own copy.
//
//   auto* mr = node->add_component<MeshRenderer>();
//   mr->size = {1, 1, 1};  mr->color = {0.6f, 0.4f, 0.2f, 1};
//   mr->set_color("_Color", Color{1, 0, 0, 1});  // this renderer only
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/geometry/mesh.h"
#include "engine/render/ids.h"
#include "engine/render/material.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

class RenderSystem;
class TypeRegistry;

enum class RenderAxis { X, Y, Z };

class MeshRenderer : public Component {
public:
    enum class Kind { Box, Sphere, Capsule, Cylinder, Cone, Plane, Terrain };

    // Shape. Terrain: the height-field of the Terrain component on the same node.
    Kind mesh = Kind::Box;
    Vec3 size{1, 1, 1}; // Box edges; Plane uses x and z (metres)
    float radius = 0.5f;
    float height = 1.0f; // Capsule, Cylinder, Cone: end to end along `axis`
    // Content limits: segments 3..kMaxSegments, rings 2..kMaxRings, subdivisions
    // 1..kMaxSubdivisions.
    static constexpr int kMaxSegments = 256, kMaxRings = 128, kMaxSubdivisions = 256;
    int segments = 12;               // around the axis
    int rings = 8;                   // Sphere pole to pole, Capsule per cap
    int subdivisions = 1;            // Plane
    RenderAxis axis = RenderAxis::Y; // the long axis; a cone's tip points to +axis
    Vec3 center{0};                  // local offset of the shape

    // Material
    Shading shading = Shading::Lit;
    Color color = Color::white();    // "_Color"
    Color tint = Color::white();     // "_TintColor"
    Color emission = Color::black(); // "_EmissionColor"
    std::string texture;             // a registered name or an image path; missing: magenta checker
    float texture_scale = 1;
    bool double_sided = false;
    bool cast_shadows = true;
    bool receive_shadows = true;

    // Colour by property name ("_Color", "_TintColor", "_EmissionColor"); reads the fields
    // until the renderer has its own material copy, then that copy.
    Color get_color(std::string_view property) const;
    bool has_color(std::string_view property) const;
    // Changes this renderer's material only (it gets its own copy on the first change).
    void set_color(std::string_view property, Color c);

    // The material this renderer draws with (null before its first frame or headless-less).
    MaterialId material_id() const { return material_; }
    MeshId mesh_id() const { return mesh_id_; }
    // Local bounds of the shape (offset included); zero before the mesh is built.
    Bounds local_bounds() const { return bounds_; }

    void on_destroy() override;

private:
    friend class RenderSystem;
    MeshId mesh_id_;
    MaterialId material_;
    bool own_material_ = false;   // set_color was called: draw with an own copy
    bool material_owned_ = false; // material_ is that copy
    uint64_t shape_hash_ = 0, material_hash_ = 0;
    Bounds bounds_;
    std::vector<std::pair<std::string, Color>> extra_colors_;
};

// Its content fields, by the names above; operations none.
void register_mesh_renderer(TypeRegistry& reg);

} // namespace eng
