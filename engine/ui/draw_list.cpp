#include "engine/ui/draw_list.h"

#include <algorithm>

namespace eng {

UiRect intersect(const UiRect& a, const UiRect& b) {
    UiRect r{glm::max(a.min, b.min), glm::min(a.max, b.max)};
    r.max = glm::max(r.max, r.min); // disjoint rects give an empty one, never a negative size
    return r;
}

std::string UiDrawCmd::batch_key() const {
    std::string key;
    if (kind == UiDrawKind::Text)
        key = bold ? "font:bold" : "font:regular";
    else if (kind == UiDrawKind::Image)
        key = "tex:" + texture;
    // Solid and rounded rectangles draw with the renderer's white texture: one key.
    key += '|';
    for (float v : {clip.min.x, clip.min.y, clip.max.x, clip.max.y}) {
        key += std::to_string(static_cast<int>(v));
        key += ',';
    }
    return key;
}

int UiDrawList::batch_count() const {
    int runs = 0;
    std::string last;
    for (const UiDrawCmd& c : cmds_) {
        std::string key = c.batch_key();
        if (runs == 0 || key != last) ++runs;
        last = std::move(key);
    }
    return runs;
}

} // namespace eng
