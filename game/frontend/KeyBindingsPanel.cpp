/*
 * Runs a small state machine around `listening_`: -1 means idle, any other value is the row
 * waiting for a key. Listen enters the wait, on_update polls the input until something is pressed,
 * and finish leaves it and binds the result. The texts are redrawn from the live input
 * configuration, so they show what the input answers to.
 */
#include "game/frontend/KeyBindingsPanel.h"

#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/input/input_bindings.h"
#include "engine/input/input_service.h"
#include "engine/ui/graphic.h"
#include "game/frontend/MenuHooks.h"
#include "game/player/KeyBindings.h"
#include "game/state/saved_prefs.h"

#include <cctype>

eng::Handle<KeyBindingsPanel> KeyBindingsPanel::instance;

// No key gives "-". Mouse buttons 0 to 2 have their own words; any other name is put in capitals,
// so "mouse 3" becomes "MOUSE 3".
std::string KeyBindingsPanel::key_words(const std::string& name) {
    if (name.empty()) return "-";
    static const char* kMouse[] = {"LEFT MOUSE", "RIGHT MOUSE", "MIDDLE MOUSE"};
    const int m = eng::mouse_button_index(name);
    if (m >= 0 && m < 3) return kMouse[m];
    std::string out = name;
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

void KeyBindingsPanel::on_create() {
    instance = this;
}
// Clears the handle only if it still points here, so a newer panel that has already registered
// itself is kept.
void KeyBindingsPanel::on_destroy() {
    if (instance.get() == this) instance.reset();
}
void KeyBindingsPanel::on_start() {
    refresh();
}

void KeyBindingsPanel::refresh() {
    const eng::InputService* in = engine().service<eng::InputService>();
    const auto actions = key_bindings::actions();
    for (size_t i = 0; i < keyTexts.size(); ++i) {
        eng::Text* t = keyTexts[i].get();
        if (!t) continue;
        if (static_cast<int>(i) == listening_) {
            t->set_text("PRESS A KEY");
            continue;
        }
        t->set_text(i < actions.size() && in
                        ? key_words(eng::primary_key(in->config(), actions[i].button))
                        : std::string("-"));
    }
}

// The range check here is what lets finish index the action list without checking again.
void KeyBindingsPanel::Listen(int index) {
    menu::click();
    if (index < 0 || index >= static_cast<int>(key_bindings::actions().size())) {
        eng::log_warn("key bindings: no action ", index, " to bind");
        return;
    }
    listening_ = index;
    // The first update after this takes the count from 1 to 0 and returns; polling begins with the
    // second.
    wait_frames_ = 1;
    refresh();
}

void KeyBindingsPanel::finish(const std::string& key) {
    const int i = listening_;
    // Cleared before refresh, which would otherwise draw the prompt again instead of the key. An
    // empty `key` means cancelled, and nothing is bound.
    listening_ = -1;
    if (!key.empty())
        key_bindings::bind(engine(), key_bindings::actions()[static_cast<size_t>(i)].button, key);
    refresh();
}

void KeyBindingsPanel::on_update() {
    if (listening_ < 0) return;
    if (wait_frames_ > 0) {
        --wait_frames_;
        return;
    }
    const eng::InputService* in = engine().service<eng::InputService>();
    if (!in) return;
    // Escape is how the player leaves the wait, never a binding.
    if (in->key_down("escape")) return finish("");
    for (const std::string& k : eng::key_names())
        if (k != "escape" && in->key_down(k)) return finish(k);
    // Mouse buttons are looked at after the keys, so a key pressed in the same frame wins.
    for (int m = 0; m < eng::kMouseButtonCount; ++m)
        if (in->mouse_down(m)) return finish("mouse " + std::to_string(m));
}

// The stored choices are erased before the defaults are loaded, and they stay erased if loading
// fails. Refresh comes last to show the configuration that resulted.
void KeyBindingsPanel::RestoreDefaults() {
    menu::click();
    listening_ = -1;
    key_bindings::clear_stored(saved::game_prefs(engine()));
    eng::InputService* in = engine().service<eng::InputService>();
    auto* library = dynamic_cast<eng::ContentLibrary*>(engine().content());
    std::string error;
    if (in && library && !in->load_file((library->root() / "input.json").string(), &error))
        eng::log_warn("key bindings: the default keys could not be read back: ", error);
    refresh();
}

void KeyBindingsPanel::Open() {
    menu::click();
    listening_ = -1;
    if (eng::Node* n = panel.get()) n->set_active(true);
    refresh();
}

void KeyBindingsPanel::Close() {
    menu::click();
    // Ends a pending wait, since on_update could otherwise still bind the next key after the panel
    // is hidden.
    listening_ = -1;
    if (eng::Node* n = panel.get()) n->set_active(false);
}

// Does one step per call: a wait is cancelled with the panel left open, and only a further call
// closes it. The result tells the caller whether the request was used up.
bool KeyBindingsPanel::Back() {
    if (listening_ >= 0) {
        listening_ = -1;
        refresh();
        return true;
    }
    if (eng::Node* n = panel.get(); n && n->active_in_hierarchy()) {
        Close();
        return true;
    }
    return false;
}

void KeyBindingsPanel::register_type(eng::TypeRegistry& reg) {
    reg.add<KeyBindingsPanel>("KeyBindingsPanel")
        .field("keyTexts", &KeyBindingsPanel::keyTexts)
        .field("panel", &KeyBindingsPanel::panel)
        .op("Listen", &KeyBindingsPanel::Listen)
        .op("RestoreDefaults", &KeyBindingsPanel::RestoreDefaults)
        .op("Open", &KeyBindingsPanel::Open)
        .op("Close", &KeyBindingsPanel::Close);
}
