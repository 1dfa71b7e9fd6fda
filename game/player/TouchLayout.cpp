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
                    const eng::Vec2 mn = rt->anchorMin, mx = rt->anchorMax;
                    rt->anchorMin.x = 1 - mx.x;
                    rt->anchorMax.x = 1 - mn.x;
                    rt->pivot.x = 1 - rt->pivot.x;
                    rt->anchoredPosition.x = -rt->anchoredPosition.x;
                }
    if (eng::Node* f = fireButton.get())
        if (auto* rt = f->get_component<eng::RectTransform>()) rt->sizeDelta *= s.fireButtonSize;
}

void TouchLayout::register_type(eng::TypeRegistry& reg) {
    reg.add<TouchLayout>("TouchLayout")
        .field("mirrored", &TouchLayout::mirrored)
        .field("fireButton", &TouchLayout::fireButton);
}
