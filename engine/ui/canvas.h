// Canvas, CanvasGroup and RectMask: the roots and modifiers of UI trees.
//
// `Canvas` makes its node the root of a UI tree drawn over the 3D view. Its rectangle is the
// whole window expressed in canvas units: the reference resolution (1280x720) scaled to the
// window by a blend of the width and height ratios (`match_width_or_height` 0 follows the width,
// 1 the height, in between a logarithmic blend), so a layout made for 1280x720 keeps its look
// on any window. Canvases draw in ascending `sort_order` (equal orders: the one created first
// below); within a canvas, hierarchy order (later siblings on top). A Canvas below another
// Canvas adds nothing: the tree belongs to the outer one.
//
// `CanvasGroup` changes a whole subtree: alpha multiplies into every colour, `interactable`
// false disables every control, `blocks_raycasts` false lets touches pass through.
// `RectMask` clips its children (drawing and touches) to its own rectangle.
//
// Panels are shown and hidden by their node's active flag. A full-screen cover is an Image
// with stretched anchors on a canvas above the others: it draws over and swallows every touch.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class TypeRegistry;

class Canvas : public Component {
public:
    Vec2 reference_resolution{1280, 720};
    float match_width_or_height = 0.5f;
    int sort_order = 0;

    // Canvas units to window pixels for a window of `screen` pixels.
    float scale_factor(Vec2 screen) const;
    // The window's size in canvas units.
    Vec2 size_in_units(Vec2 screen) const { return screen / scale_factor(screen); }
    uint64_t creation_order() const { return order_; }

    void on_create() override;
    void on_destroy() override;
    static void register_type(TypeRegistry& reg);

private:
    uint64_t order_ = 0;
};

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocks_raycasts = true;
    bool ignore_parent_groups = false;
    static void register_type(TypeRegistry& reg);
};

class RectMask : public Component {
public:
    static void register_type(TypeRegistry& reg);
};

} // namespace eng
