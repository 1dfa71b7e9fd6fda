// Selectable controls: Button (a click) and HoldButton (press and release).
//
// Both tint a target graphic (the Image or Text on their node unless `target_graphic` says
// otherwise) by state: disabled when not `interactable` or inside a non-interactable
// CanvasGroup, pressed while a finger holds it, highlighted while the mouse hovers it, normal
// otherwise. The tint multiplies the graphic's own colour.
//
// `Button`: a finger that goes down and lifts over the button clicks it; lifting elsewhere does
// nothing. A click records the button's node as the UI service's last pressed button, raises
// the Click event (UiCall bindings, in order) and then calls C++ listeners. A button that is
// not interactable swallows touches but never clicks. Inside a ScrollView a drag that starts
// on a button scrolls the list instead.
//
// `HoldButton`: raises Press (value 1) when a finger goes down on it and Release (value 0) when
// that finger lifts anywhere, is cancelled, or the button goes inactive while held, so a
// "fire held" setter never sticks.
//
//   button->add_listener([&] { ++clicks; });   // code-side handler, after the UiCalls
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "engine/ui/ui_pointer.h"

#include <functional>
#include <vector>

namespace eng {

class TypeRegistry;
class UiGraphic;

class Selectable : public Component, public UiPointerHandler {
public:
    bool interactable = true;
    Handle<Node> target_graphic; // null: the graphic on the own node
    Color normal_color{1, 1, 1, 1};
    Color highlighted_color{0.96f, 0.96f, 0.96f, 1};
    Color pressed_color{0.78f, 0.78f, 0.78f, 1};
    Color disabled_color{0.78f, 0.78f, 0.78f, 0.5f};

    enum class State { Normal, Highlighted, Pressed, Disabled };
    // Interactable here and in every CanvasGroup above.
    bool is_interactable() const;
    State state() const;
    bool held() const { return fingers_ > 0; }
    // Puts the state's tint on the target graphic (the UI service does this before drawing,
    // passing what its layout pass already knows about groups and the hovered node).
    void apply_tint() const;
    void apply_tint(bool groups_interactable, bool hovered) const;

    void on_deactivate() override;

protected:
    // Registers a control type with the fields every Selectable has.
    template <class T>
    static TypeBuilder<T> register_selectable(TypeRegistry& reg, std::string name) {
        return reg.add<T>(std::move(name))
            .template field<bool>("interactable", &T::interactable)
            .template field<Handle<Node>>("target_graphic", &T::target_graphic)
            .template field<Color>("normal_color", &T::normal_color)
            .template field<Color>("highlighted_color", &T::highlighted_color)
            .template field<Color>("pressed_color", &T::pressed_color)
            .template field<Color>("disabled_color", &T::disabled_color);
    }
    class UiService* ui() const;
    UiGraphic* tinted_graphic() const;
    State state_for(bool groups_interactable, bool hovered) const;
    int fingers_ = 0;
};

class Button : public Selectable {
public:
    // Clicks as a player would: nothing happens (false) unless the button is interactable.
    bool click();
    void add_listener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    bool has_listeners() const { return !listeners_.empty(); }

    void ui_pointer_down(const UiPointerEvent& e) override;
    void ui_pointer_up(const UiPointerEvent& e, bool inside, bool cancelled) override;
    bool ui_yields_drag() const override { return true; }

    static void register_type(TypeRegistry& reg);

private:
    std::vector<std::function<void()>> listeners_;
};

class HoldButton : public Selectable {
public:
    bool pressed() const { return down_; }
    void add_listener(std::function<void(bool down)> fn) { listeners_.push_back(std::move(fn)); }
    bool has_listeners() const { return !listeners_.empty(); }

    void ui_pointer_down(const UiPointerEvent& e) override;
    void ui_pointer_up(const UiPointerEvent& e, bool inside, bool cancelled) override;
    void on_deactivate() override;

    static void register_type(TypeRegistry& reg);

private:
    void set_down(bool down);
    bool down_ = false;
    long long finger_ = 0;
    std::vector<std::function<void(bool)>> listeners_;
};

} // namespace eng
