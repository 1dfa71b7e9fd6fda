// Input service: named buttons and axes, direct keys, mouse, touches, gamepad and the
// virtual axes that on-screen controls publish.
//
// What it does: the platform layer (or a test, or the autoplay bot: all the same way) feeds
// raw events at any time; `begin_frame(dt)` turns what was fed since the last frame into this
// frame's state, which then stays fixed for the whole frame however often it is read:
//   - buttons: held / went down this frame / went up this frame (a press and release between
//     two frames reads as down and up in one frame, never lost);
//   - axes: raw (-1, 0, 1 for keys; scaled mouse motion; dead-zoned stick) and smoothed (keys
//     move the value at `sensitivity` units/s and let it fall back at `gravity` units/s);
//   - virtual axes ("Horizontal", "Vertical", "Mouse X", "Mouse Y", ...): the last value an
//     on-screen control published before this frame began. `axis()`/`axis_raw()` combine a
//     virtual axis with the configured axis of that name as the larger magnitude.
// Unknown button, axis or key names read as idle and are logged once per name.
//
// What it does not do: talk to SDL (engine/platform reports events), draw on-screen controls
// (engine/ui publishes virtual axes), or know what "Fire" means (the game's input component).
//
// Conventions: mouse positions in window pixels, origin top-left. Through an axis, mouse y and
// stick y ("lefty", "righty") read positive upwards (the raw feeds are downwards); wheel is
// positive away from the user. `invert` flips an axis's whole value.
//
//   InputService input;                                  // or InputService(json_text)
//   input.load_file(content_dir + "/input.json", &err);
//   input.key("space", true);                            // fed by the platform
//   input.begin_frame(1 / 60.0f);
//   if (input.button_down("Jump")) ...;  float look = input.axis_raw("Mouse X");
#pragma once

#include "engine/core/math.h"
#include "engine/core/subsystem.h"
#include "engine/input/input_config.h"
#include "engine/platform/events.h"

#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

struct Touch {
    long long id = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0}; // window pixels
    Vec2 delta{0};    // pixels moved since the previous frame
};

class TypeRegistry;
// The input module has no components: the service is installed with Engine::add_service and
// takes part in the frame as a Subsystem. Kept so every module registers the same way.
void register_input_types(TypeRegistry& reg);

class InputService final : public Subsystem {
public:
    InputService();
    explicit InputService(InputConfig config);
    // Parses `json`; a bad text is logged and leaves the service with no named inputs.
    explicit InputService(std::string_view json);

    // Replace the configuration. On failure the old one stays and `error` (if given) says
    // what and where; the failure is also logged.
    bool configure(std::string_view json, std::string_view source = "input json",
                   std::string* error = nullptr);
    bool load_file(const std::string& path, std::string* error = nullptr);
    void set_config(InputConfig config);
    const InputConfig& config() const { return config_; }

    // --- feeding (any time between frames) ---
    void key(std::string_view name, bool down);
    void mouse_move(float x, float y, float dx, float dy);
    void mouse_button(int button, bool down); // 0 left, 1 right, 2 middle
    void wheel(float dy);
    void touch(long long id, TouchPhase phase, float x, float y);
    void gamepad_button(std::string_view name, bool down);
    void gamepad_axis(std::string_view name, float value); // -1..1, triggers 0..1
    // Publishes an on-screen control's value; it takes effect at the next begin_frame and
    // holds until published again.
    void set_virtual_axis(std::string_view name, float value);
    // Feeds one platform event (key repeats are ignored; window events are not input).
    void feed(const PlatformEvent& event);
    void feed(const EventList& events);
    // While on, the left mouse button and mouse motion also act as finger id -1 (desktop).
    void set_mouse_as_touch(bool on) { mouse_as_touch_ = on; }
    // Releases everything held (focus lost): the next frame reports the releases.
    void release_all();

    // --- pointer capture (mouse look) ---
    // The game asks for the mouse to be captured while it looks with it: the pointer is
    // hidden and only relative motion comes. The window's platform applies the request (the
    // app's loop, and only while the window has focus); the UI ignores a captured mouse, so a
    // press then is the trigger's, never a button's. Headless, the request is simply kept.
    void set_pointer_capture(bool on) { pointer_capture_ = on; }
    bool pointer_capture() const { return pointer_capture_; }

    // --- the frame ---
    void begin_frame(float dt_seconds);
    void begin_frame(Engine& engine) override; // uses the real (unscaled) frame time

    // --- named inputs ---
    bool button(std::string_view name) const; // held
    bool button_down(std::string_view name) const;
    bool button_up(std::string_view name) const;
    float axis(std::string_view name) const;     // smoothed, combined with the virtual axis
    float axis_raw(std::string_view name) const; // unsmoothed, combined with the virtual axis
    // Only the configured sources, or only the on-screen control, for callers that add the
    // two themselves.
    float device_axis_raw(std::string_view name) const;
    float virtual_axis(std::string_view name) const;
    bool has_button(std::string_view name) const;
    bool has_axis(std::string_view name) const;

    // --- direct keys, mouse, touches, gamepad ---
    bool key_held(std::string_view name) const;
    bool key_down(std::string_view name) const;
    bool key_up(std::string_view name) const;
    bool any_key_down() const;
    Vec2 mouse_position() const { return mouse_pos_; }
    Vec2 mouse_delta() const { return mouse_delta_; } // pixels this frame, y downwards
    bool mouse_held(int button) const;
    bool mouse_down(int button) const;
    bool mouse_up(int button) const;
    float wheel_delta() const { return wheel_; }
    const std::vector<Touch>& touches() const { return touches_; }
    const Touch* find_touch(long long id) const;
    bool gamepad_held(std::string_view name) const;
    float gamepad_value(std::string_view name) const;

private:
    struct Control {
        bool live = false; // as the latest event left it
        bool held = false; // this frame
        bool down = false, up = false;
        bool pend_down = false, pend_up = false;
    };
    struct AxisState {
        const AxisConfig* cfg = nullptr;
        std::vector<int> pos, neg; // control indices
        int pad_axis = -1;
        float smooth = 0; // the digital part's smoothed value
        float raw = 0, value = 0;
    };
    struct ButtonState {
        std::vector<int> controls;
    };
    struct TouchState {
        Touch touch;
        Vec2 pending_pos{0};
        bool moved = false, ended = false, cancelled = false, reported_began = false;
    };

    void rebuild();
    void press(int control, bool down);
    int control_of(std::string_view name, bool gamepad) const;
    const AxisState* find_axis(std::string_view name) const;
    const ButtonState* find_button(std::string_view name) const;
    const Control* key_control(std::string_view name) const;
    void warn_unknown(std::string_view kind, std::string_view name) const;
    void update_axis(AxisState& a, float dt);
    void update_touches();

    // Names are looked up many times a frame: by view, without making a string each time.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    template <class V> using ByName = std::unordered_map<std::string, V, NameHash, std::equal_to<>>;

    InputConfig config_;
    std::vector<Control> controls_; // keys, then mouse buttons, then gamepad buttons
    ByName<AxisState> axes_;
    ByName<ButtonState> buttons_;
    std::unordered_map<std::string, float> virtual_pending_, virtual_now_;
    float pad_axes_[6] = {};
    Vec2 mouse_pos_{0}, mouse_delta_{0}, mouse_accum_{0};
    float wheel_ = 0, wheel_accum_ = 0;
    std::vector<TouchState> touch_states_;
    std::vector<Touch> touches_;
    bool mouse_as_touch_ = false;
    bool pointer_capture_ = false;
    mutable std::set<std::string, std::less<>> warned_;
};

} // namespace eng
