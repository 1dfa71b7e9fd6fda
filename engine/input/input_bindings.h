// Input bindings: which key or mouse button a named button of an InputConfig answers to.
//
// What it does: reads a button's first key (the one a player rebinds) and rebinds it to
// another key or mouse button name the input service knows. An axis direction that listed the
// button's old key (the "Vertical" axis's "w" beside the "Forward" button) follows it, so
// movement read from the axes and from the buttons stays on the same key. The button's other
// keys stay (the arrow keys keep moving); the new key is dropped from them if it was there.
// What it does not do: store anything, or touch a running InputService (hand the changed
// configuration to `InputService::set_config`).
//
//   InputConfig c = input.config();
//   std::string error;
//   if (rebind_button(c, "Reload", "t", error)) input.set_config(c);
//   primary_key(c, "Reload");   // "t"
#pragma once

#include "engine/input/input_config.h"

#include <string>
#include <string_view>

namespace eng {

// A key name ("r", "left shift") or a mouse button ("mouse 0".."mouse 2").
bool is_bindable(std::string_view name);

// The button's first key or mouse button, "" for an unknown button or one without keys.
std::string primary_key(const InputConfig& config, std::string_view button);

// Makes `key` the button's first key. False, with `error` saying why and `config` unchanged,
// for an unknown button or a name that is not bindable.
bool rebind_button(InputConfig& config, std::string_view button, std::string_view key,
                   std::string& error);

} // namespace eng
