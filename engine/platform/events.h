// Platform events: what the window, keyboard, mouse, touch screen and gamepads reported this
// frame, as plain values the input service consumes.
//
// What it does not do: keep state. "Held" keys, axes and touches are the input service's job;
// a platform only lists what happened, in order.
//
// Key names are lowercase ("a".."z", "0".."9", "space", "escape", "return", "tab", "backspace",
// "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt", "up",
// "down", "left", "right", "f1".."f12"). Gamepad buttons and axes use the game-controller names
// ("a", "b", "x", "y", "back", "start", "leftshoulder", "dpup", ...; axes "leftx", "lefty",
// "rightx", "righty", "lefttrigger", "righttrigger", value -1..1).
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace eng {

struct KeyEvent {
    std::string name;
    bool down = true;
    bool repeat = false; // the OS auto-repeat of a held key
};
// Window pixels, origin top-left; dx/dy since the previous move (also with a captured mouse).
struct MouseMoveEvent {
    float x = 0, y = 0, dx = 0, dy = 0;
};
struct MouseButtonEvent {
    int button = 0; // 0 left, 1 right, 2 middle
    bool down = true;
    float x = 0, y = 0;
};
struct WheelEvent {
    float dy = 0; // positive away from the user
};
enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };
struct TouchEvent {
    long long id = 0;
    TouchPhase phase = TouchPhase::Began;
    float x = 0, y = 0; // window pixels
};
struct GamepadButtonEvent {
    std::string name;
    bool down = true;
};
struct GamepadAxisEvent {
    std::string name;
    float value = 0; // -1..1 (triggers 0..1)
};
struct WindowResizedEvent {
    int width = 0, height = 0; // drawable pixels; 0x0 while minimised
};
struct WindowFocusEvent {
    bool focused = true;
};
struct QuitEvent {};

using PlatformEvent = std::variant<KeyEvent, MouseMoveEvent, MouseButtonEvent, WheelEvent,
                                   TouchEvent, GamepadButtonEvent, GamepadAxisEvent,
                                   WindowResizedEvent, WindowFocusEvent, QuitEvent>;

using EventList = std::vector<PlatformEvent>;

} // namespace eng
