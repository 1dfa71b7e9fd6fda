/*
 * Keeps key choices in the prefs store and lays them over a copy of the input configuration, which
 * is then handed back to the input service. Loading and rebinding both go through the same action
 * table and the same check, so a rejected name is logged and changes no saved choice. Swapping
 * also updates the other action's saved key, which keeps the next load in step with the live
 * input.
 */
#include "game/player/KeyBindings.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_bindings.h"
#include "engine/input/input_service.h"
#include "engine/prefs/prefs.h"
#include "game/state/saved_prefs.h"

namespace key_bindings {

namespace {
// The button names are also part of the saved pref keys, so renaming one orphans the choice stored
// under the old name.
constexpr Action kActions[] = {
    {"Fire", "FIRE"},
    {"Zoom", "SCOPE"},
    {"Reload", "RELOAD"},
    {"Forward", "FORWARD"},
    {"Back", "BACKWARD"},
    {"Left", "LEFT"},
    {"Right", "RIGHT"},
    {"Sprint", "SPRINT"},
    {"Crouch", "CROUCH"},
    {"Jump", "JUMP"},
    {"Pause", "PAUSE"},
    {"Select Weapon 1", "WEAPON 1"},
    {"Select Weapon 2", "WEAPON 2"},
    {"Select Weapon 3", "WEAPON 3"},
    {"Select Weapon 4", "WEAPON 4"},
};
} // namespace

std::span<const Action> actions() {
    return kActions;
}

std::string pref_key(std::string_view button) {
    return kPrefix + std::string(button);
}

int apply_stored(eng::InputConfig& config, const eng::Prefs& prefs) {
    int applied = 0;
    for (const Action& a : kActions) {
        const std::string key = pref_key(a.button);
        if (!prefs.has_key(key)) continue;
        const std::string stored = prefs.get_string(key);
        std::string error;
        if (eng::rebind_button(config, a.button, stored, error)) {
            ++applied;
        } else {
            eng::log_warn("key bindings: stored ", key, " = \"", stored, "\" ignored (", error,
                          "); the default key stays");
        }
    }
    return applied;
}

void apply(eng::Engine& engine) {
    eng::InputService* in = engine.service<eng::InputService>();
    if (!in) return;
    eng::InputConfig c = in->config();
    // The service keeps its present configuration when no stored choice was applied.
    if (apply_stored(c, saved::game_prefs(engine)) > 0) in->set_config(std::move(c));
}

bool bind(eng::Engine& engine, std::string_view button, std::string_view key) {
    eng::InputService* in = engine.service<eng::InputService>();
    if (!in) return false;
    eng::InputConfig c = in->config();
    // Must be read before the rebind, which replaces it; the swap below hands this key on.
    const std::string old = eng::primary_key(c, button);
    std::string error;
    if (!eng::rebind_button(c, button, key, error)) {
        eng::log_warn("key bindings: ", button, " not bound to \"", key, "\": ", error);
        return false;
    }
    eng::Prefs& prefs = saved::game_prefs(engine);
    // Saved only after the rebind succeeded, so a refused key never reaches the store.
    prefs.set_string(pref_key(button), std::string(key));
    // Another action on that key takes the one this action left, so one key never does two.
    for (const Action& a : kActions) {
        // If Reload moves from "r" to "t" and Jump had "t", Jump receives "r" and that is saved as
        // well.
        if (a.button == button || eng::primary_key(c, a.button) != key || old.empty()) continue;
        if (eng::rebind_button(c, a.button, old, error)) prefs.set_string(pref_key(a.button), old);
    }
    // Both halves of a swap sit in this one copy, so the service receives them together.
    in->set_config(std::move(c));
    return true;
}

void clear_stored(eng::Prefs& prefs) {
    for (const Action& a : kActions)
        prefs.delete_key(pref_key(a.button));
}

} // namespace key_bindings
