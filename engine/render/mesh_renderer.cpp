/*
 * Keeps a renderer's colours by property name and registers its fields. Three known names lead to
 * public fields, other names to extra_colors_. Setting a colour touches no material: RenderSystem
 * compares the fields with what it last applied and passes differences on at the end of a frame.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/registry.h"
#include "engine/render/render_system.h"

namespace eng {

namespace {

// The index must agree with the ternaries in get_color and set_color: 0 is color, 1 tint, 2
// emission. On false, which keeps its old value.
bool color_property(std::string_view p, int& which) {
    if (p == "_Color")
        which = 0;
    else if (p == "_TintColor")
        which = 1;
    else if (p == "_EmissionColor")
        which = 2;
    else
        return false;
    return true;
}

} // namespace

// An unknown name gives white, just like a property that was set to white; has_color tells the two
// apart.
Color MeshRenderer::get_color(std::string_view property) const {
    int which = 0;
    if (color_property(property, which)) return which == 0 ? color : which == 1 ? tint : emission;
    for (const auto& [name, c] : extra_colors_)
        if (name == property) return c;
    return Color::white();
}

bool MeshRenderer::has_color(std::string_view property) const {
    int which = 0;
    if (color_property(property, which)) return true;
    for (const auto& e : extra_colors_)
        if (e.first == property) return true;
    return false;
}

// Even a call that repeats the current value takes the renderer off the shared material, because
// the flag is set before any comparison.
void MeshRenderer::set_color(std::string_view property, Color c) {
    // The fields are the truth; the system gives this renderer its own material copy on the
    // next frame and keeps it in step with them.
    own_material_ = true;
    int which = 0;
    if (color_property(property, which)) {
        (which == 0 ? color : which == 1 ? tint : emission) = c;
        return;
    }
    for (auto& [name, value] : extra_colors_) {
        if (name == property) {
            value = c;
            return;
        }
    }
    extra_colors_.emplace_back(std::string(property), c);
}

// Only an own copy is destroyed. A shared material may still be drawn by other renderers and stays
// in RenderSystem's table.
void MeshRenderer::on_destroy() {
    if (material_owned_ && material_) {
        if (RenderSystem* rs = RenderSystem::find(engine()))
            rs->renderer().destroy_material(material_);
    }
    material_ = {};
}

// The mesh and axis names stand in the declaration order of Kind and RenderAxis, so a new
// enumerator belongs at the same place in both.
void register_mesh_renderer(TypeRegistry& reg) {
    const std::vector<std::string> shading{"Lit", "Unlit", "Additive", "Transparent", "Outline"};
    reg.add<MeshRenderer>("MeshRenderer")
        .field("mesh", &MeshRenderer::mesh,
               {"Box", "Sphere", "Capsule", "Cylinder", "Cone", "Plane", "Terrain"})
        .field("size", &MeshRenderer::size)
        .field("radius", &MeshRenderer::radius)
        .field("height", &MeshRenderer::height)
        .field("segments", &MeshRenderer::segments)
        .range(3, MeshRenderer::kMaxSegments)
        .field("rings", &MeshRenderer::rings)
        .range(2, MeshRenderer::kMaxRings)
        .field("subdivisions", &MeshRenderer::subdivisions)
        .range(1, MeshRenderer::kMaxSubdivisions)
        .field("axis", &MeshRenderer::axis, {"X", "Y", "Z"})
        .field("center", &MeshRenderer::center)
        .separator("Material")
        .field("shading", &MeshRenderer::shading, shading)
        .field("color", &MeshRenderer::color)
        .field("tint", &MeshRenderer::tint)
        .field("emission", &MeshRenderer::emission)
        .field("texture", &MeshRenderer::texture)
        .field("texture_scale", &MeshRenderer::texture_scale)
        .field("double_sided", &MeshRenderer::double_sided)
        .field("cast_shadows", &MeshRenderer::cast_shadows)
        .field("receive_shadows", &MeshRenderer::receive_shadows);
}

} // namespace eng
