// Slider and Scrollbar: a value set by dragging along a track.
//
// `Slider`: a value between `min_value()` and `max_value()` (kept in range, whole numbers on
// request), horizontal or vertical in either direction. Touching the track jumps the value to
// the finger and dragging follows it. Every change of value, by a finger or by code, raises
// ValueChanged (UiCall bindings get the new value with arg_kind Value) and calls listeners;
// setting the same value again raises nothing. The optional fill rectangle's anchors and the
// handle's anchors follow the value.
//
// `Scrollbar`: a value 0..1 with a handle of `size` (0..1 of the track); a ScrollView that
// owns it keeps the two in step both ways.
//
//   slider->set_range(10, 20); slider->set_value(25);   // reads 20
#pragma once

#include "engine/core/handle.h"
#include "engine/ui/selectable.h"

#include <functional>
#include <vector>

namespace eng {

class RectTransform;
class ScrollView;

enum class SliderDirection : int { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
public:
    SliderDirection direction = SliderDirection::LeftToRight;
    Handle<Node> fill_rect;   // stretched from the start to the value
    Handle<Node> handle_rect; // placed at the value

    float value() const { return value_; }
    float min_value() const { return min_; }
    float max_value() const { return max_; }
    bool whole_numbers() const { return whole_; }
    void set_value(float v);
    void set_min_value(float v);
    void set_max_value(float v);
    void set_range(float min, float max);
    void set_whole_numbers(bool on);
    // 0..1 along the range.
    float normalized_value() const;
    void set_normalized_value(float t);
    void add_listener(std::function<void(float)> fn) { listeners_.push_back(std::move(fn)); }

    void on_create() override;
    void ui_pointer_down(const UiPointerEvent& e) override;
    void ui_pointer_drag(const UiPointerEvent& e) override;
    void ui_pointer_up(const UiPointerEvent& e, bool inside, bool cancelled) override;
    static void register_type(TypeRegistry& reg);

private:
    float clamp_value(float v) const;
    void set_internal(float v, bool notify);
    void follow_pointer(Vec2 position);
    void update_visuals();
    float min_ = 0, max_ = 1, value_ = 0;
    bool whole_ = false;
    std::vector<std::function<void(float)>> listeners_;
};

enum class ScrollbarDirection : int { LeftToRight, BottomToTop };

class Scrollbar : public Selectable {
public:
    ScrollbarDirection direction = ScrollbarDirection::LeftToRight;
    Handle<Node> handle_rect;
    float size = 0.2f; // handle length as a fraction of the track

    float value() const { return value_; }
    void set_value(float v);
    void add_listener(std::function<void(float)> fn) { listeners_.push_back(std::move(fn)); }

    void on_create() override;
    void ui_pointer_down(const UiPointerEvent& e) override;
    void ui_pointer_drag(const UiPointerEvent& e) override;
    void ui_pointer_up(const UiPointerEvent& e, bool inside, bool cancelled) override;
    static void register_type(TypeRegistry& reg);

private:
    friend class ScrollView;
    void set_internal(float v, bool notify_owner);
    void update_visuals();
    float value_ = 0;
    float grab_ = 0; // where on the handle the finger holds it, 0..1 of the handle
    Handle<ScrollView> owner_;
    std::vector<std::function<void(float)>> listeners_;
};

} // namespace eng
