/*
 * Routes colour property names: three built-in ones to fields of the description, the others to a
 * side map.
 */
#include "engine/render/material.h"

namespace eng {

Color Material::color(std::string_view p) const {
    if (p == "_Color") return desc_.color;
    if (p == "_TintColor") return desc_.tint;
    if (p == "_EmissionColor") return desc_.emission;
    auto it = extra_.find(p);
    return it != extra_.end() ? it->second : Color::white();
}

bool Material::has_color(std::string_view p) const {
    return p == "_Color" || p == "_TintColor" || p == "_EmissionColor" || extra_.count(p) > 0;
}

void Material::set_color(std::string_view p, Color c) {
    // Counts the call even when the colour stays the same, so a version comparison may cause a
    // needless refresh but misses no colour set here.
    ++version_;
    if (p == "_Color")
        desc_.color = c;
    else if (p == "_TintColor")
        desc_.tint = c;
    else if (p == "_EmissionColor")
        desc_.emission = c;
    else
        extra_.insert_or_assign(std::string(p), c);
}

} // namespace eng
