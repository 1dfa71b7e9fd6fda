/*
 * Adds the UI component types to the type registry by calling the register_type of each in turn.
 * The order of the calls matters where one type refers to another, so a new type with such a
 * reference belongs below the type it names.
 */
#include "engine/core/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/onscreen_controls.h"
#include "engine/ui/pause_panel.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_call.h"
#include "engine/ui/ui_service.h"

namespace eng {

void register_ui_types(TypeRegistry& reg) {
    Canvas::register_type(reg);
    CanvasGroup::register_type(reg);
    RectMask::register_type(reg);
    RectTransform::register_type(reg);
    Image::register_type(reg);
    Text::register_type(reg);
    Button::register_type(reg);
    HoldButton::register_type(reg);
    Slider::register_type(reg);
    Scrollbar::register_type(reg); // before ScrollView, which refers to it
    ScrollView::register_type(reg);
    Joystick::register_type(reg);
    TouchPad::register_type(reg);
    UiCall::register_type(reg);
    PausePanel::register_type(reg);
}

} // namespace eng
