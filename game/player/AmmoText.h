// AmmoText: one number line of the ammunition HUD.
//
// The weapon writes `ammoGui` (magazine) and `ammoGui2` (reserve) every frame; with
// `showMags` the reserve shows as a second number ("12 / 40"), otherwise the magazine alone.
// The offsets move the text from its layout position (canvas units): the configured ones
// are copied into the ones in use when created.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace eng {
class Text;
class TypeRegistry;
} // namespace eng

class AmmoText : public eng::Component {
public:
    int ammoGui = 0;
    int ammoGui2 = 0;
    bool showMags = true;
    float horizontalOffset = 0, verticalOffset = 0;
    float horizontalOffsetAmt = 0, verticalOffsetAmt = 0;
    eng::Handle<eng::Text> guiTextComponent; // the text; taken from the own node if unset

    void on_create() override;
    void on_late_update() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    eng::Vec2 base_{0};
    bool has_base_ = false;
};
