/*
 * Turns raw device events into state that game code reads frame by frame. Feeding calls record
 * into one flat table of controls, running sums of mouse and wheel motion, touch records and
 * pending virtual values. begin_frame moves what is pending into the fields the readers look at,
 * then works out the axes from them. rebuild ties configured names to indices in the control table
 * and must run after config_ changes, because axis states point into it. Where an unknown name is
 * logged, a set of names already seen keeps it to one line.
 */
#include "engine/input/input_service.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// Control indices are laid out as keys from 0, then mouse buttons from kKeys, then gamepad buttons
// from kKeys + kMouseButtonCount. rebuild, control_of and the mouse readers all rely on this
// order.
const int kKeys = static_cast<int>(key_names().size());
const int kPadButtons = static_cast<int>(gamepad_button_names().size());
constexpr long long kMouseTouchId = -1;

// The larger of two values by magnitude; `a` wins ties so a configured source keeps its sign.
float larger(float a, float b) {
    // The comparison is strict, so larger(1, -1) is 1 and larger(0.2, -0.5) is -0.5.
    return std::fabs(b) > std::fabs(a) ? b : a;
}

// Cuts off the dead zone and stretches the rest so the output starts from 0 at its edge instead of
// jumping. With dead 0.2, an input of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and -0.6 gives -0.5.
float dead_zoned(float v, float dead) {
    const float m = std::fabs(v);
    if (m < dead) return 0;
    return std::copysign(std::min(1.0f, (m - dead) / (1 - dead)), v);
}

} // namespace

// Even with no configuration, rebuild is needed to size controls_, which the direct key and mouse
// readers index.
InputService::InputService() {
    rebuild();
}

InputService::InputService(InputConfig config) : config_(std::move(config)) {
    rebuild();
}

// rebuild comes first because a failed configure returns before set_config, and controls_ would
// then be left empty.
InputService::InputService(std::string_view json) {
    rebuild();
    configure(json);
}

// Parses into a local, so a fault leaves config_ and the states that point into it as they were.
// The error goes to the log whether or not the caller passed `error`.
bool InputService::configure(std::string_view json, std::string_view source, std::string* error) {
    InputConfig cfg;
    std::string err;
    if (!parse_input_config(json, source, cfg, err)) {
        log_error("input: ", err);
        if (error) *error = err;
        return false;
    }
    set_config(std::move(cfg));
    return true;
}

bool InputService::load_file(const std::string& path, std::string* error) {
    InputConfig cfg;
    std::string err;
    if (!load_input_config(path, cfg, err)) {
        log_error("input: ", err);
        if (error) *error = err;
        return false;
    }
    set_config(std::move(cfg));
    return true;
}

// Held controls survive a change of configuration, since rebuild only resizes their table to the
// same length. Smoothed axis values restart from 0, because the axis states are made afresh.
void InputService::set_config(InputConfig config) {
    config_ = std::move(config);
    rebuild();
}

// Resolves names to control indices once, so reading a button or axis needs no search through key
// names. A name that resolves to nothing is left out of the list, and the other sources of that
// entry still work.
void InputService::rebuild() {
    controls_.resize(kKeys + kMouseButtonCount + kPadButtons);
    axes_.clear();
    buttons_.clear();
    for (const ButtonConfig& b : config_.buttons) {
        ButtonState& s = buttons_[b.name];
        for (const auto& k : b.keys)
            if (int c = control_of(k, false); c >= 0) s.controls.push_back(c);
        for (const auto& k : b.gamepad)
            if (int c = control_of(k, true); c >= 0) s.controls.push_back(c);
    }
    for (const AxisConfig& a : config_.axes) {
        AxisState& s = axes_[a.name];
        // Points into config_.axes. Changing that vector without calling rebuild would leave this
        // pointer dangling.
        s.cfg = &a;
        auto add = [&](const std::vector<std::string>& names, bool pad, std::vector<int>& out) {
            for (const auto& k : names)
                if (int c = control_of(k, pad); c >= 0) out.push_back(c);
        };
        add(a.positive, false, s.pos);
        add(a.gamepad_positive, true, s.pos);
        add(a.negative, false, s.neg);
        add(a.gamepad_negative, true, s.neg);
        // -1 means no stick, both for an empty name and for one the lists do not hold; update_axis
        // tests for it.
        s.pad_axis = a.gamepad_axis.empty() ? -1 : gamepad_axis_index(a.gamepad_axis);
    }
}

// Maps a name to its place in controls_, or -1. Gamepad names are looked up only when asked for,
// so a pad button and a key may share a name. As a key name, "mouse 1" gives kKeys + 1.
int InputService::control_of(std::string_view name, bool gamepad) const {
    if (gamepad) {
        const int i = gamepad_button_index(name);
        return i < 0 ? -1 : kKeys + kMouseButtonCount + i;
    }
    if (int i = key_index(name); i >= 0) return i;
    if (int m = mouse_button_index(name); m >= 0) return kKeys + m;
    return -1;
}

// The kind is part of the remembered text, so one name can be reported once as a button and once
// more as an axis. Readers are const, which is why warned_ is mutable.
void InputService::warn_unknown(std::string_view kind, std::string_view name) const {
    if (warned_.find(std::string(kind) + ":" + std::string(name)) != warned_.end()) return;
    warned_.insert(std::string(kind) + ":" + std::string(name));
    log_warn("input: unknown ", kind, " \"", name, "\" reads as idle");
}

// --- feeding ---

void InputService::press(int control, bool down) {
    // Only a change of the live state counts, so a repeated press makes no second edge. Both edges
    // stay pending until begin_frame: a press and release in between leaves live false with both
    // flags set, and the frame reads down and up but not held.
    Control& c = controls_[control];
    if (c.live == down) return;
    c.live = down;
    (down ? c.pend_down : c.pend_up) = true;
}

// The "fed key:" prefix keeps this note apart from warn_unknown's entries, so a stray key from the
// platform does not use up the warning for game code that asks for that name.
void InputService::key(std::string_view name, bool down) {
    const int k = key_index(name);
    if (k < 0) {
        // The platform reports keys the game has no name for; worth a note, not a warning.
        if (warned_.insert("fed key:" + std::string(name)).second)
            log_debug("input: key \"", name, "\" is not one the game reads");
        return;
    }
    press(k, down);
}

// The position is replaced while the motion adds up: two moves of 3 and 4 pixels in one frame give
// a delta of 7. Motion becomes a touch move only while the left button, at index kKeys, is live.
void InputService::mouse_move(float x, float y, float dx, float dy) {
    mouse_pos_ = {x, y};
    mouse_accum_ += Vec2{dx, dy};
    if (mouse_as_touch_ && controls_[kKeys].live) touch(kMouseTouchId, TouchPhase::Moved, x, y);
}

void InputService::mouse_button(int button, bool down) {
    if (button < 0 || button >= kMouseButtonCount) {
        if (warned_.insert("fed mouse:" + std::to_string(button)).second)
            log_debug("input: mouse button ", button, " is not one the game reads");
        return;
    }
    // Must come before press, which updates the live flag compared here. After it, the states
    // would already match and no touch would begin or end. A repeated event for the same state
    // passes neither a touch nor an edge.
    if (mouse_as_touch_ && button == 0 && controls_[kKeys].live != down)
        touch(kMouseTouchId, down ? TouchPhase::Began : TouchPhase::Ended, mouse_pos_.x,
              mouse_pos_.y);
    press(kKeys + button, down);
}

void InputService::wheel(float dy) {
    wheel_accum_ += dy;
}

void InputService::touch(long long id, TouchPhase phase, float x, float y) {
    // Records already marked ended are passed over, so a finger that lifts and lands again within
    // one frame gets a second record under the same id, and both taps are reported.
    auto it = std::find_if(touch_states_.begin(), touch_states_.end(),
                           [&](const TouchState& t) { return t.touch.id == id && !t.ended; });
    if (it == touch_states_.end()) {
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) return; // never began
        // A first event of Moved or Stationary also starts a touch, so a finger whose beginning
        // was not seen is still followed.
        TouchState t;
        t.touch.id = id;
        t.touch.phase = TouchPhase::Began;
        t.touch.position = {x, y};
        t.pending_pos = {x, y};
        touch_states_.push_back(t);
        return;
    }
    switch (phase) {
    case TouchPhase::Began:
    case TouchPhase::Moved:
        it->pending_pos = {x, y};
        it->moved = true;
        break;
    case TouchPhase::Stationary:
        break;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
        // Only marks the end. The public phase changes in update_touches, which first reports
        // Began if that has not happened yet.
        it->pending_pos = {x, y};
        it->moved = true;
        it->ended = true;
        it->cancelled = phase == TouchPhase::Cancelled;
        break;
    }
}

void InputService::gamepad_button(std::string_view name, bool down) {
    const int c = control_of(name, true);
    if (c < 0) {
        if (warned_.insert("fed pad:" + std::string(name)).second)
            log_debug("input: gamepad button \"", name, "\" is not one the game reads");
        return;
    }
    press(c, down);
}

void InputService::gamepad_axis(std::string_view name, float value) {
    const int i = gamepad_axis_index(name);
    if (i < 0) {
        if (warned_.insert("fed pad axis:" + std::string(name)).second)
            log_debug("input: gamepad axis \"", name, "\" is not one the game reads");
        return;
    }
    // The finite test has to come first, as clamp would pass NaN through and it would spread into
    // the axis values.
    pad_axes_[i] = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
}

// The value is kept as given, without a clamp to -1..1; a value that is not finite becomes 0.
void InputService::set_virtual_axis(std::string_view name, float value) {
    virtual_pending_[std::string(name)] = std::isfinite(value) ? value : 0.0f;
}

void InputService::feed(const PlatformEvent& event) {
    // Dispatches on the event's type at compile time. An event type with no branch here does
    // nothing.
    std::visit(
        [this](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, KeyEvent>) {
                if (!e.repeat) key(e.name, e.down);
            } else if constexpr (std::is_same_v<E, MouseMoveEvent>) {
                mouse_move(e.x, e.y, e.dx, e.dy);
            } else if constexpr (std::is_same_v<E, MouseButtonEvent>) {
                // Set first, because mouse_button starts or ends the mouse's touch at mouse_pos_.
                mouse_pos_ = {e.x, e.y};
                mouse_button(e.button, e.down);
            } else if constexpr (std::is_same_v<E, WheelEvent>) {
                wheel(e.dy);
            } else if constexpr (std::is_same_v<E, TouchEvent>) {
                touch(e.id, e.phase, e.x, e.y);
            } else if constexpr (std::is_same_v<E, GamepadButtonEvent>) {
                gamepad_button(e.name, e.down);
            } else if constexpr (std::is_same_v<E, GamepadAxisEvent>) {
                gamepad_axis(e.name, e.value);
            } else if constexpr (std::is_same_v<E, WindowFocusEvent>) {
                if (!e.focused) release_all();
            }
        },
        event);
}

void InputService::feed(const EventList& events) {
    for (const PlatformEvent& e : events)
        feed(e);
}

// Goes through press, so only controls that were live get an up edge. Open touches end as
// cancelled in a coming frame. Virtual axes are left alone.
void InputService::release_all() {
    for (size_t i = 0; i < controls_.size(); ++i)
        press(static_cast<int>(i), false);
    for (float& v : pad_axes_)
        v = 0;
    for (TouchState& t : touch_states_)
        if (!t.ended) {
            t.ended = true;
            t.cancelled = true;
        }
}

// --- the frame ---

void InputService::begin_frame(Engine& engine) {
    begin_frame(engine.time().unscaled_delta);
}

void InputService::begin_frame(float dt) {
    // A negative or NaN step would drive the smoothing the wrong way or spoil it for good, so it
    // counts as no time passed.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    // Controls, mouse and wheel are brought up to date before update_axis runs, since it reads all
    // three. In the other order axes would lag a frame behind.
    for (Control& c : controls_) {
        c.down = c.pend_down;
        c.up = c.pend_up;
        c.held = c.live;
        c.pend_down = c.pend_up = false;
    }
    mouse_delta_ = mouse_accum_;
    mouse_accum_ = {0, 0};
    wheel_ = wheel_accum_;
    wheel_accum_ = 0;
    // Pending values are copied but not cleared, which is what makes a published value hold over
    // later frames.
    for (const auto& [name, v] : virtual_pending_)
        virtual_now_[name] = v;
    update_touches();
    for (auto& [name, a] : axes_)
        update_axis(a, dt);
}

void InputService::update_touches() {
    // Touches that ended last frame go now; the rest advance one phase.
    std::erase_if(touch_states_, [](const TouchState& t) {
        // The test is on the reported phase, not on `ended`: a touch that has ended but has not
        // yet been reported so must stay. A short tap thus reads Began, then Ended, then is gone.
        return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Cancelled;
    });
    touches_.clear();
    for (TouchState& t : touch_states_) {
        if (!t.reported_began) {
            t.reported_began = true; // a tap shorter than a frame still reads as began, then ended
            t.touch.phase = TouchPhase::Began;
            t.touch.delta = {0, 0};
            t.touch.position = t.pending_pos;
        } else {
            // Taken before the position is overwritten: from 10 to a pending 15 gives a delta of
            // 5.
            t.touch.delta = t.pending_pos - t.touch.position;
            t.touch.position = t.pending_pos;
            if (t.ended)
                t.touch.phase = t.cancelled ? TouchPhase::Cancelled : TouchPhase::Ended;
            else
                t.touch.phase = t.moved ? TouchPhase::Moved : TouchPhase::Stationary;
            t.moved = false;
        }
        touches_.push_back(t.touch);
    }
}

// Smooths the digital sources over time, takes the mouse and stick as they are, and keeps
// whichever is larger by magnitude.
void InputService::update_axis(AxisState& a, float dt) {
    const AxisConfig& cfg = *a.cfg;
    auto any = [this](const std::vector<int>& list) {
        return std::any_of(list.begin(), list.end(), [this](int c) { return controls_[c].held; });
    };
    // Opposite directions held together cancel to 0, and the value then falls back at the gravity
    // rate.
    const float digital = (any(a.pos) ? 1.0f : 0.0f) - (any(a.neg) ? 1.0f : 0.0f);
    if (digital != 0) {
        // A negative product means the value is still on the other side. With smooth 0.5,
        // sensitivity 3, dt 0.1 and the negative key held, snap gives -0.3 where the plain path
        // gives 0.2.
        if (cfg.snap && a.smooth * digital < 0) a.smooth = 0;
        a.smooth = move_towards(a.smooth, digital, cfg.sensitivity * dt);
    } else {
        a.smooth = move_towards(a.smooth, 0, cfg.gravity * dt);
    }

    // Mouse and wheel amounts are already totals for the frame, so they are not multiplied by dt.
    // Sensitivity does not scale the stick.
    float analog = 0;
    switch (cfg.mouse) {
    case MouseAxis::X:
        analog = mouse_delta_.x * cfg.sensitivity;
        break;
    case MouseAxis::Y:
        analog = -mouse_delta_.y * cfg.sensitivity;
        break; // up is positive
    case MouseAxis::Wheel:
        analog = wheel_ * cfg.sensitivity;
        break;
    case MouseAxis::None:
        break;
    }
    if (a.pad_axis >= 0) {
        // Sticks report y downwards; through an axis it reads upwards, as the mouse's does.
        const bool y_axis = a.cfg->gamepad_axis == "lefty" || a.cfg->gamepad_axis == "righty";
        const float v = pad_axes_[a.pad_axis] * (y_axis ? -1.0f : 1.0f);
        analog = larger(analog, dead_zoned(v, cfg.dead));
    }

    // raw skips the smoothing, so a key reads as a full 1 in the frame it goes down. Inversion
    // comes last and covers all sources.
    a.raw = larger(digital, analog);
    a.value = larger(a.smooth, analog);
    if (cfg.invert) {
        a.raw = -a.raw;
        a.value = -a.value;
    }
}

// --- reading ---

const InputService::AxisState* InputService::find_axis(std::string_view name) const {
    // NameHash and equal_to<> are transparent, so the view is looked up without building a string.
    auto it = axes_.find(name);
    return it == axes_.end() ? nullptr : &it->second;
}
const InputService::ButtonState* InputService::find_button(std::string_view name) const {
    auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : &it->second;
}

// Asks without logging, for callers that test whether a name is configured.
bool InputService::has_button(std::string_view name) const {
    return find_button(name) != nullptr;
}
bool InputService::has_axis(std::string_view name) const {
    return find_axis(name) != nullptr;
}

bool InputService::button(std::string_view name) const {
    const ButtonState* b = find_button(name);
    if (!b) {
        warn_unknown("button", name);
        return false;
    }
    return std::any_of(b->controls.begin(), b->controls.end(),
                       [this](int c) { return controls_[c].held; });
}
// Edges belong to controls, not to the button as a whole: with two keys bound, pressing the second
// while the first is held reads as down again.
bool InputService::button_down(std::string_view name) const {
    const ButtonState* b = find_button(name);
    if (!b) {
        warn_unknown("button", name);
        return false;
    }
    return std::any_of(b->controls.begin(), b->controls.end(),
                       [this](int c) { return controls_[c].down; });
}
bool InputService::button_up(std::string_view name) const {
    const ButtonState* b = find_button(name);
    if (!b) {
        warn_unknown("button", name);
        return false;
    }
    return std::any_of(b->controls.begin(), b->controls.end(),
                       [this](int c) { return controls_[c].up; });
}

// An unpublished name reads 0 without a warning. A published one appears here after the next
// begin_frame.
float InputService::virtual_axis(std::string_view name) const {
    auto it = virtual_now_.find(std::string(name));
    return it == virtual_now_.end() ? 0.0f : it->second;
}

float InputService::device_axis_raw(std::string_view name) const {
    const AxisState* a = find_axis(name);
    return a ? a->raw : 0.0f;
}

// Warns only if the name is neither configured nor published. On equal magnitudes the device value
// wins over the virtual one.
float InputService::axis(std::string_view name) const {
    const AxisState* a = find_axis(name);
    const bool is_virtual = virtual_now_.count(std::string(name)) != 0;
    if (!a && !is_virtual) warn_unknown("axis", name);
    return larger(a ? a->value : 0.0f, virtual_axis(name));
}

float InputService::axis_raw(std::string_view name) const {
    const AxisState* a = find_axis(name);
    const bool is_virtual = virtual_now_.count(std::string(name)) != 0;
    if (!a && !is_virtual) warn_unknown("axis", name);
    return larger(a ? a->raw : 0.0f, virtual_axis(name));
}

// Takes mouse names as well as keys, so key_held("mouse 0") works. Null means an unknown name,
// which the callers read as idle.
const InputService::Control* InputService::key_control(std::string_view name) const {
    const int c = control_of(name, false);
    if (c < 0) {
        warn_unknown("key", name);
        return nullptr;
    }
    return &controls_[c];
}

bool InputService::key_held(std::string_view name) const {
    const Control* c = key_control(name);
    return c && c->held;
}
bool InputService::key_down(std::string_view name) const {
    const Control* c = key_control(name);
    return c && c->down;
}
bool InputService::key_up(std::string_view name) const {
    const Control* c = key_control(name);
    return c && c->up;
}
bool InputService::any_key_down() const {
    // Stops at kKeys, so mouse and gamepad buttons do not count.
    for (int i = 0; i < kKeys; ++i)
        if (controls_[i].down) return true;
    return false;
}

// A number out of range reads as idle, with no log line.
bool InputService::mouse_held(int b) const {
    return b >= 0 && b < kMouseButtonCount && controls_[kKeys + b].held;
}
bool InputService::mouse_down(int b) const {
    return b >= 0 && b < kMouseButtonCount && controls_[kKeys + b].down;
}
bool InputService::mouse_up(int b) const {
    return b >= 0 && b < kMouseButtonCount && controls_[kKeys + b].up;
}

// The pointer goes into touches_, which is refilled each frame, so it must not be kept past the
// next begin_frame. If two records share an id, the older one is returned.
const Touch* InputService::find_touch(long long id) const {
    for (const Touch& t : touches_)
        if (t.id == id) return &t;
    return nullptr;
}

bool InputService::gamepad_held(std::string_view name) const {
    const int c = control_of(name, true);
    if (c < 0) {
        warn_unknown("gamepad button", name);
        return false;
    }
    return controls_[c].held;
}

float InputService::gamepad_value(std::string_view name) const {
    const int i = gamepad_axis_index(name);
    if (i < 0) {
        warn_unknown("gamepad axis", name);
        return 0;
    }
    // The clamped value as last fed, without the dead zone or the upward flip of y that a named
    // axis applies.
    return pad_axes_[i];
}

void register_input_types(TypeRegistry&) {}

} // namespace eng
