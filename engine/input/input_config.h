// Input configuration: the named buttons and axes the game reads, as loaded from
// content/input.json.
//
// What it does: parses and checks the file (every key, mouse button, gamepad button and axis
// name must be one the input service knows; names are unique within buttons and within axes)
// and reports the first fault naming the file and the entry. What it does not do: keep any
// input state (InputService does).
//
// File layout:
//   { "buttons": [ { "name": "Fire", "keys": ["mouse 0"], "gamepad": ["rightshoulder"] } ],
//     "axes": [ { "name": "Horizontal", "positive": ["d", "right"], "negative": ["a", "left"],
//                 "gamepad_positive": [], "gamepad_negative": [], "gamepad_axis": "leftx",
//                 "mouse": "x" | "y" | "wheel", "sensitivity": 3, "gravity": 3,
//                 "dead": 0.19, "snap": true, "invert": false } ] }
// "keys", "positive" and "negative" take key names and "mouse 0" / "mouse 1" / "mouse 2".
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct ButtonConfig {
    std::string name;
    std::vector<std::string> keys;    // key names and "mouse N"
    std::vector<std::string> gamepad; // game-controller button names
};

enum class MouseAxis { None, X, Y, Wheel };

struct AxisConfig {
    std::string name;
    std::vector<std::string> positive, negative;                 // key names and "mouse N"
    std::vector<std::string> gamepad_positive, gamepad_negative; // gamepad button names
    MouseAxis mouse = MouseAxis::None;
    std::string gamepad_axis; // "leftx" ...; empty for none
    // Digital sources: units per second the value moves towards the pressed direction.
    // Mouse sources: scale from pixels (or wheel steps) to axis units.
    float sensitivity = 3;
    float gravity = 3;   // units per second the value falls back to 0 once released
    float dead = 0.001f; // stick values below this read as 0; the rest is rescaled to 0..1
    bool snap = false;   // pressing the opposite direction jumps through 0 at once
    bool invert = false;
};

struct InputConfig {
    std::vector<ButtonConfig> buttons;
    std::vector<AxisConfig> axes;
};

// Parses a configuration; `source` names it in errors (a file name). On failure returns
// false, leaves `out` untouched and sets `error` to "<source>: <entry>: <what>".
bool parse_input_config(std::string_view json_text, std::string_view source, InputConfig& out,
                        std::string& error);
// Reads and parses a file; an unreadable file is an error naming the path.
bool load_input_config(const std::string& path, InputConfig& out, std::string& error);

// --- the names the input service knows ---
// Keyboard keys: "a".."z", "0".."9", "space", "escape", "return", "tab", "backspace",
// "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt", "up",
// "down", "left", "right", "f1".."f12".
std::span<const std::string> key_names();
constexpr int kMouseButtonCount = 3; // "mouse 0" left, "mouse 1" right, "mouse 2" middle
std::span<const std::string> gamepad_button_names();
std::span<const std::string> gamepad_axis_names();
// Index into the lists above, or -1.
int key_index(std::string_view name);
int mouse_button_index(std::string_view name); // "mouse 0" -> 0
int gamepad_button_index(std::string_view name);
int gamepad_axis_index(std::string_view name);

} // namespace eng
