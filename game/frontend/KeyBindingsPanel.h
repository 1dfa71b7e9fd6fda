// KeyBindingsPanel: the settings' list of main actions and the key each answers to.
//
// Each entry (one per key_bindings action, in that order) shows its key; `Listen(i)` makes
// entry i wait for the next key or mouse button pressed, which it then binds (saved as
// "ctl_bind_<button>" and applied to the input at once). Escape while waiting leaves the key
// as it was. `RestoreDefaults` forgets every choice and puts the content's input.json back.
// `Open` / `Close` show and hide `panel`; `Back` (Escape) stops waiting, or else closes it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

#include <string>
#include <vector>

namespace eng {
class Node;
class Text;
class TypeRegistry;
} // namespace eng

class KeyBindingsPanel : public eng::Component {
public:
    static eng::Handle<KeyBindingsPanel> instance; // the active one, for Escape

    std::vector<eng::Handle<eng::Text>> keyTexts; // one per action
    eng::Handle<eng::Node> panel;

    void on_create() override;
    void on_start() override;
    void on_update() override;
    void on_destroy() override;

    void Listen(int index);
    void RestoreDefaults();
    void Open();
    void Close();
    // Escape: stops waiting for a key, or else closes the panel. False when neither applied.
    bool Back();

    bool listening() const { return listening_ >= 0; }
    // How a key or mouse button name is shown ("LEFT SHIFT", "RIGHT MOUSE").
    static std::string key_words(const std::string& name);

    static void register_type(eng::TypeRegistry& reg);

private:
    void refresh();
    void finish(const std::string& key);
    int listening_ = -1;
    int wait_frames_ = 0; // the click that started listening is not the key
};
