/*
 * Looks up and changes the key lists inside an InputConfig that the caller owns; no state is kept
 * here. Rebinding validates both names first, then edits the button's list, then carries the old
 * key's place in the axes over to the new key.
 */
#include "engine/input/input_bindings.h"

#include <algorithm>
#include <sstream>

namespace eng {

bool is_bindable(std::string_view name) {
    return key_index(name) >= 0 || mouse_button_index(name) >= 0;
}

namespace {
ButtonConfig* find_button(InputConfig& c, std::string_view name) {
    for (ButtonConfig& b : c.buttons)
        if (b.name == name) return &b;
    return nullptr;
}
} // namespace

std::string primary_key(const InputConfig& config, std::string_view button) {
    for (const ButtonConfig& b : config.buttons)
        if (b.name == button) return b.keys.empty() ? std::string() : b.keys.front();
    return {};
}

bool rebind_button(InputConfig& config, std::string_view button, std::string_view key,
                   std::string& error) {
    if (!is_bindable(key)) {
        std::ostringstream why; // (a stream: GCC 12 warns wrongly on a string built from a view)
        why << '"' << key << "\" is not a key or mouse button name";
        error = why.str();
        return false;
    }
    ButtonConfig* b = find_button(config, button);
    if (!b) {
        std::ostringstream why;
        why << "no button named \"" << button << '"';
        error = why.str();
        return false;
    }
    // Copies, because the front entry is overwritten below while the axis loop still searches for
    // the old name.
    const std::string old = b->keys.empty() ? std::string() : b->keys.front();
    const std::string now(key);
    if (old == now) return true;
    // Dropping the new key first avoids a duplicate: {"w", "up"} rebound to "up" becomes {"w"},
    // then {"up"}.
    std::erase(b->keys, now);
    if (b->keys.empty() || b->keys.front() != old)
        b->keys.insert(b->keys.begin(), now);
    else
        b->keys.front() = now;
    // A button that had no key gives the axes nothing to follow.
    if (old.empty()) return true;
    // Axis directions that answered to the old key move with it.
    for (AxisConfig& a : config.axes)
        for (std::vector<std::string>* side : {&a.positive, &a.negative}) {
            auto it = std::find(side->begin(), side->end(), old);
            if (it == side->end()) continue;
            // The erase shifts elements and invalidates `it`, hence the second search, which still
            // succeeds because `old` differs from `now`.
            std::erase(*side, now);
            it = std::find(side->begin(), side->end(), old);
            *it = now;
        }
    return true;
}

} // namespace eng
