/*
 * Turns the ammunition counts into HUD text and keeps the text at its layout position plus an
 * offset. Creation records that position and the offsets, and each late update builds from them.
 */
#include "game/player/AmmoText.h"

#include "engine/core/engine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

#include <string>

void AmmoText::on_create() {
    if (!guiTextComponent) guiTextComponent = get_component<eng::Text>();
    // Copied once, so a later change to horizontalOffset moves nothing; change horizontalOffsetAmt
    // instead.
    horizontalOffsetAmt = horizontalOffset;
    verticalOffsetAmt = verticalOffset;
    if (auto* rt = get_component<eng::RectTransform>()) {
        base_ = rt->anchored_position;
        has_base_ = true;
    }
}

void AmmoText::on_late_update() {
    eng::Text* t = guiTextComponent.get();
    if (!t) return;
    std::string s = std::to_string(ammoGui);
    if (showMags) s += " / " + std::to_string(ammoGui2);
    // The text is set only when the string differs, so an unchanged count costs no text update.
    if (t->text() != s) t->set_text(std::move(s));
    // Added to the stored base, not to the current position, so the offset never piles up: base
    // 100 with offset 5 stays at 105.
    if (has_base_)
        if (auto* rt = get_component<eng::RectTransform>())
            rt->anchored_position = base_ + eng::Vec2(horizontalOffsetAmt, verticalOffsetAmt);
}

void AmmoText::register_type(eng::TypeRegistry& reg) {
    reg.add<AmmoText>("AmmoText")
        .field("ammoGui", &AmmoText::ammoGui)
        .field("ammoGui2", &AmmoText::ammoGui2)
        .field("showMags", &AmmoText::showMags)
        .field("horizontalOffset", &AmmoText::horizontalOffset)
        .field("verticalOffset", &AmmoText::verticalOffset)
        .field("guiTextComponent", &AmmoText::guiTextComponent);
}
