// Materials: how a surface is shaded. Plain data; the renderer keeps them by `MaterialId` so
// every object can have its own copy (`Renderer::clone_material`) whose colours are set at
// run time by property name.
//
// Named colour properties: "_Color" (the main colour), "_TintColor" (a tint multiplied on
// top, used by flashes and smoke), "_EmissionColor" (added light). Other names are kept and
// read back but do not change the look.
#pragma once

#include "engine/core/math.h"

#include <map>
#include <string>
#include <string_view>

namespace eng {

enum class Shading {
    Lit,         // sun, point lights, shadows, fog
    Unlit,       // colour as is, fog still applies
    Additive,    // unlit, added to what is behind (flashes, sparks, fire)
    Transparent, // lit, blended by alpha (glass, smoke models)
    Outline,     // the see-through look: drawn over everything with a bright rim
};

struct MaterialDesc {
    std::string name;
    Shading shading = Shading::Lit;
    Color color = Color::white();    // "_Color"
    Color tint = Color::white();     // "_TintColor"
    Color emission = Color::black(); // "_EmissionColor" (alpha unused)
    std::string texture;             // a registered texture name or an image path; empty: none
    float texture_scale = 1;         // repeats per unit of the mesh's texture coordinates
    bool double_sided = false;
    bool receive_shadows = true; // Lit: the sun's shadow map darkens it
    float outline_width = 0.03f; // metres at 10 m, for Shading::Outline
};

class Material {
public:
    Material() = default;
    explicit Material(MaterialDesc d) : desc_(std::move(d)) {}

    const MaterialDesc& desc() const { return desc_; }
    MaterialDesc& desc() { return desc_; }
    const std::string& name() const { return desc_.name; }

    // Colour by property name; an unknown name reads white (and `has_color` is false).
    Color color(std::string_view property) const;
    bool has_color(std::string_view property) const;
    void set_color(std::string_view property, Color c);
    // Bumped by every change, so a GPU copy knows when to refresh.
    unsigned version() const { return version_; }

private:
    MaterialDesc desc_;
    std::map<std::string, Color, std::less<>> extra_;
    unsigned version_ = 0;
};

} // namespace eng
