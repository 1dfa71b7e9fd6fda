// Internal to engine/render: draws the UI service's draw list with the renderer's UI batch.
#pragma once

#include "engine/render/renderer.h"
#include "engine/ui/draw_list.h"

#include <string>
#include <unordered_map>

namespace eng::ui_draw {

// Textures the UI named, resolved once per name.
struct Resources {
    std::unordered_map<std::string, TextureId> textures;
};

// Adds every command of `list` to `r.ui()` in order (call between begin_frame and end_frame).
void draw_list(Renderer& r, Resources& res, const UiDrawList& list);

} // namespace eng::ui_draw
