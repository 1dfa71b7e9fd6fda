// Key bindings: the player's own keys for the main actions, saved and applied to the input.
//
// Each rebindable action is a button of content/input.json. A player's choice is saved in the
// prefs store as "ctl_bind_<button name>" = a key or mouse button name ("t", "mouse 2") and
// laid over the input configuration at boot, so it holds in every scene; changing one in the
// settings applies it at once. A stored value that is not a key or mouse button name, or that
// names a button the configuration lacks, is ignored with a log line and the default key kept.
//
// What it does not do: listen for keys (the settings panel does), or restore the defaults
// (clear_stored forgets the choices; the caller puts the content file's configuration back).
//
//   key_bindings::apply(engine);                       // boot: stored choices over the defaults
//   key_bindings::bind(engine, "Reload", "t");          // saved and applied at once
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace eng {
class Engine;
class Prefs;
struct InputConfig;
} // namespace eng

namespace key_bindings {

struct Action {
    const char* button;  // the input configuration's button name
    const char* caption; // what the settings call it
};
// Fire, Zoom, Reload, the four moves, Sprint, Crouch, Jump, Pause and the first four weapons.
std::span<const Action> actions();

inline constexpr const char* kPrefix = "ctl_bind_";
std::string pref_key(std::string_view button);

// Lays every stored choice over `config`; returns how many were applied.
int apply_stored(eng::InputConfig& config, const eng::Prefs& prefs);
// The same on the engine's input service (nothing without one).
void apply(eng::Engine& engine);
// Saves `key` for `button` and applies it; an action that had `key` gets the key `button` left
// (the two swap). False (nothing saved) for a name that is not a key or mouse button, or a
// button the configuration lacks.
bool bind(eng::Engine& engine, std::string_view button, std::string_view key);
// Forgets every stored choice.
void clear_stored(eng::Prefs& prefs);

} // namespace key_bindings
