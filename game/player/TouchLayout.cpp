/*
 * Adjusts the rect transforms once, at start, from the saved settings; a setting changed later
 * does not reach them through this component while it runs.
 */
#include "game/player/TouchLayout.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/ui/rect_transform.h"
#include "game/player/ControlSettings.h"
#include "game/state/saved_prefs.h"

void TouchLayout::on_start() {
    const ControlSettings s = ControlSettings::load(saved::game_prefs(engine()));
    if (s.leftHanded)
        for (auto& h : mirrored)
            if (eng::Node* n = h.get())
                if (auto* rt = n->get_component<eng::RectTransform>()) {
                    const eng::Vec2 mn = rt->anchor_min, mx = rt->anchor_max;
                    // The two anchors trade places as they flip, which keeps min below max:
                    // 0.7..0.9 becomes 0.1..0.3.
                    rt->anchor_min.x = 1 - mx.x;
                    rt->anchor_max.x = 1 - mn.x;
                    rt->pivot.x = 1 - rt->pivot.x;
                    rt->anchored_position.x = -rt->anchored_position.x;
                }
    // Scales the current size in place, so a second run would multiply it again.
    if (eng::Node* f = fireButton.get())
        if (auto* rt = f->get_component<eng::RectTransform>()) rt->size_delta *= s.fireButtonSize;
}

void TouchLayout::register_type(eng::TypeRegistry& reg) {
    reg.add<TouchLayout>("TouchLayout")
        .field("mirrored", &TouchLayout::mirrored)
        .field("fireButton", &TouchLayout::fireButton);
}
