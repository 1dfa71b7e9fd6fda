// The input map (content/input.json), read as boot does (InputService::load_file), then the
// player's stored key choices laid over it (KeyBindings, as at boot) and each action rebound
// to a key and to a mouse button as the settings panel does.
#include "fuzz/common.h"

#include "engine/input/input_bindings.h"
#include "engine/input/input_service.h"
#include "engine/prefs/memory_prefs.h"
#include "game/player/KeyBindings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    static const std::filesystem::path file = fuzz::scratch("input") / "input.json";
    fuzz::write_file(file, data, size);
    eng::InputService input;
    std::string error;
    if (!input.load_file(file.string(), &error)) return 0;
    eng::InputConfig config = input.config();
    eng::MemoryPrefs prefs;
    for (const key_bindings::Action& a : key_bindings::actions())
        prefs.set_string(key_bindings::pref_key(a.button), "mouse 2");
    key_bindings::apply_stored(config, prefs);
    for (const key_bindings::Action& a : key_bindings::actions()) {
        eng::primary_key(config, a.button);
        eng::rebind_button(config, a.button, "t", error);
        eng::rebind_button(config, a.button, "mouse 0", error);
    }
    input.set_config(config);
    input.key("t", true);
    input.mouse_button(0, true);
    input.begin_frame(1 / 60.0f);
    for (const auto& b : config.buttons)
        input.button(b.name);
    for (const auto& ax : config.axes)
        input.axis(ax.name);
    return 0;
}
