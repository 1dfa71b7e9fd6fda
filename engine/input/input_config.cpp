/*
 * Turns JSON text into an InputConfig and owns the name tables that give keys, mouse buttons and
 * gamepad controls their indices. Parsing checks nesting, syntax and top-level sections, then
 * passes the buttons and the axes through one section reader, which hands each entry to a callback
 * that fills a struct by way of EntryReader. The first fault ends the parse with a message made of
 * source, entry and reason. The caller's configuration is replaced only after both sections
 * succeed.
 */
#include "engine/input/input_config.h"

#include "engine/content/json_read.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace eng {
namespace {

// Builds the list whose positions key_index returns: "a".."z" take 0..25, "0".."9" 26..35, "space"
// to "right" 36..50 and "f1".."f12" 51..62. Inserting a name anywhere but at the end shifts the
// index of those after it.
std::vector<std::string> make_key_names() {
    std::vector<std::string> names;
    for (char c = 'a'; c <= 'z'; ++c)
        names.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c)
        names.emplace_back(1, c);
    for (const char* n :
         {"space", "escape", "return", "tab", "backspace", "left shift", "right shift", "left ctrl",
          "right ctrl", "left alt", "right alt", "up", "down", "left", "right"})
        names.emplace_back(n);
    for (int i = 1; i <= 12; ++i) {
        std::string f = "f"; // appended, not "f" + ...: GCC 12 -O3 warns falsely on that
        f += std::to_string(i);
        names.push_back(std::move(f));
    }
    return names;
}

// Built on first use and kept until the program ends, so the spans handed out by key_names stay
// valid and other static initialisers can call it.
const std::vector<std::string>& keys() {
    static const std::vector<std::string> k = make_key_names();
    return k;
}
const std::vector<std::string>& pad_buttons() {
    static const std::vector<std::string> k = {"a",
                                               "b",
                                               "x",
                                               "y",
                                               "back",
                                               "start",
                                               "guide",
                                               "leftshoulder",
                                               "rightshoulder",
                                               "leftstick",
                                               "rightstick",
                                               "dpup",
                                               "dpdown",
                                               "dpleft",
                                               "dpright"};
    return k;
}
const std::vector<std::string>& pad_axes() {
    static const std::vector<std::string> k = {"leftx",  "lefty",       "rightx",
                                               "righty", "lefttrigger", "righttrigger"};
    return k;
}

// Exact, case-sensitive match: "A" is not "a". Gives -1 for an absent name, which callers test
// with `>= 0` or `< 0`.
int index_in(const std::vector<std::string>& list, std::string_view name) {
    auto it = std::find(list.begin(), list.end(), name);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

using json = nlohmann::json;

// Reading one entry; the first fault stops the parse with a message naming the entry.
struct EntryReader {
    // A reference into the parsed document, so a reader must not outlive `root`.
    const json& j;
    std::string where; // "axes[2] \"Horizontal\""
    std::string error;

    // Keeps the first message if called again, and returns false so that a check can report and
    // leave in one `return fail(...)`.
    bool fail(const std::string& what) {
        if (error.empty()) error = where + ": " + what;
        return false;
    }
    // Appends the field's names to `out`. An absent field counts as success and leaves `out` as it
    // was, which is how optional fields keep their defaults. On a bad name the earlier ones stay
    // in `out`, harmless here because the callbacks fill local structs that are dropped on
    // failure.
    bool names(const char* field, std::vector<std::string>& out, bool keys_and_mouse) {
        auto it = j.find(field);
        if (it == j.end()) return true;
        if (!it->is_array()) return fail(std::string("\"") + field + "\" must be a list of names");
        for (const json& v : *it) {
            if (!v.is_string())
                return fail(std::string("\"") + field + "\" must be a list of names");
            const std::string n = v.get<std::string>();
            // The flag picks the name table: "mouse 0" passes for keys but not for the gamepad,
            // while "a" is valid in both.
            const bool known = keys_and_mouse ? (key_index(n) >= 0 || mouse_button_index(n) >= 0)
                                              : gamepad_button_index(n) >= 0;
            if (!known)
                return fail(std::string(keys_and_mouse ? "unknown key name \""
                                                       : "unknown gamepad button \"") +
                            n + "\" in \"" + field + "\"");
            out.push_back(n);
        }
        return true;
    }
    // Absent keeps the default. The wrong type and an out-of-range value get separate messages, so
    // -1 is reported as a range fault and "3" in quotes as not a number.
    bool number(const char* field, float& out) {
        auto it = j.find(field);
        if (it == j.end()) return true;
        if (!it->is_number()) return fail(std::string("\"") + field + "\" must be a number");
        if (!json_to_float(*it, 0, 1e6f, out))
            return fail(std::string("\"") + field + "\" must be in 0..1000000");
        return true;
    }
    bool flag(const char* field, bool& out) {
        auto it = j.find(field);
        if (it == j.end()) return true;
        if (!it->is_boolean()) return fail(std::string("\"") + field + "\" must be true or false");
        out = it->get<bool>();
        return true;
    }
    bool text(const char* field, std::string& out) {
        auto it = j.find(field);
        if (it == j.end()) return true;
        if (!it->is_string()) return fail(std::string("\"") + field + "\" must be a string");
        out = it->get<std::string>();
        return true;
    }
    // Rejects misspelt fields. The readers above treat an absent field as fine, so without this a
    // typo such as "gravty" would silently leave the default in place.
    bool only(std::initializer_list<const char*> allowed) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool ok = false;
            for (const char* a : allowed)
                ok = ok || it.key() == a;
            if (!ok) return fail("unknown field \"" + it.key() + "\"");
        }
        return true;
    }
};

// Walks one optional section in file order and calls `read_entry` for each entry once its name has
// been checked. Stops at the first fault with `error` set.
bool read_section(const json& root, const char* section, std::string_view source,
                  std::string& error, const std::function<bool(EntryReader&)>& read_entry) {
    auto it = root.find(section);
    if (it == root.end()) return true;
    if (!it->is_array()) {
        error = std::string(source) + ": \"" + section + "\" must be a list";
        return false;
    }
    std::set<std::string> seen;
    for (size_t i = 0; i < it->size(); ++i) {
        const json& e = (*it)[i];
        EntryReader r{e, std::string(section) + "[" + std::to_string(i) + "]", {}};
        // The order matters: on a const json, operator[] with a missing key is undefined
        // behaviour, so `contains` has to come before it. The callbacks read r.j["name"] unchecked
        // on the strength of this test.
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() ||
            e["name"].get<std::string>().empty()) {
            error = std::string(source) + ": " + r.where + ": needs a \"name\" string";
            return false;
        }
        const std::string name = e["name"].get<std::string>();
        // Messages point to `axes[2]` until the name is known, and to `axes[2] "Horizontal"` from
        // here on.
        r.where += " \"" + name + "\"";
        // `seen` belongs to one call, so names must be unique within a section, but a button and
        // an axis may share one.
        if (!seen.insert(name).second) {
            error =
                std::string(source) + ": " + r.where + ": duplicate name in \"" + section + "\"";
            return false;
        }
        if (!read_entry(r)) {
            // r.error already starts with the entry's place, so just the source goes in front.
            error = std::string(source) + ": " + r.error;
            return false;
        }
    }
    return true;
}

} // namespace

std::span<const std::string> key_names() {
    return keys();
}
std::span<const std::string> gamepad_button_names() {
    return pad_buttons();
}
std::span<const std::string> gamepad_axis_names() {
    return pad_axes();
}
int key_index(std::string_view name) {
    return index_in(keys(), name);
}
int gamepad_button_index(std::string_view name) {
    return index_in(pad_buttons(), name);
}
int gamepad_axis_index(std::string_view name) {
    return index_in(pad_axes(), name);
}
// Accepts exactly "mouse " and one digit below kMouseButtonCount, so "mouse 2" gives '2' - '0' =
// 2. The length test comes first and keeps name[6] in bounds. The single digit limits this format
// to ten buttons.
int mouse_button_index(std::string_view name) {
    if (name.size() == 7 && name.substr(0, 6) == "mouse " && name[6] >= '0' &&
        name[6] < '0' + kMouseButtonCount)
        return name[6] - '0';
    return -1;
}

bool parse_input_config(std::string_view json_text, std::string_view source, InputConfig& out,
                        std::string& error) {
    // Measured on the raw text, before the parser builds a tree from it.
    if (json_nesting_depth(json_text, kMaxJsonDepth) > kMaxJsonDepth) {
        error = std::string(source) + ": nested deeper than " + std::to_string(kMaxJsonDepth) +
                " levels";
        return false;
    }
    // The `false` turns exceptions off; malformed text comes back as a discarded value, tested
    // next.
    const json root = json::parse(json_text, nullptr, false);
    if (root.is_discarded()) {
        error = std::string(source) + ": not valid JSON";
        return false;
    }
    if (!root.is_object()) {
        error = std::string(source) + ": the top level must be an object";
        return false;
    }
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "buttons" && it.key() != "axes") {
            error = std::string(source) + ": unknown section \"" + it.key() + "\"";
            return false;
        }

    // Filled locally so that a fault halfway through leaves `out` untouched.
    InputConfig cfg;
    // The && stops after a fault in the buttons, so the axes cannot overwrite its message.
    const bool ok =
        read_section(root, "buttons", source, error,
                     [&](EntryReader& r) {
                         ButtonConfig b;
                         b.name = r.j["name"].get<std::string>();
                         if (!r.only({"name", "keys", "gamepad"}) ||
                             !r.names("keys", b.keys, true) ||
                             !r.names("gamepad", b.gamepad, false))
                             return false;
                         cfg.buttons.push_back(std::move(b));
                         return true;
                     }) &&
        read_section(root, "axes", source, error, [&](EntryReader& r) {
            AxisConfig a;
            a.name = r.j["name"].get<std::string>();
            // Held as text first, because the config stores a MouseAxis value; an absent or empty
            // "mouse" leaves that field's default.
            std::string mouse;
            if (!r.only({"name", "positive", "negative", "gamepad_positive", "gamepad_negative",
                         "mouse", "gamepad_axis", "sensitivity", "gravity", "dead", "snap",
                         "invert"}) ||
                !r.names("positive", a.positive, true) || !r.names("negative", a.negative, true) ||
                !r.names("gamepad_positive", a.gamepad_positive, false) ||
                !r.names("gamepad_negative", a.gamepad_negative, false) ||
                !r.text("mouse", mouse) || !r.text("gamepad_axis", a.gamepad_axis) ||
                !r.number("sensitivity", a.sensitivity) || !r.number("gravity", a.gravity) ||
                !r.number("dead", a.dead) || !r.flag("snap", a.snap) || !r.flag("invert", a.invert))
                return false;
            if (mouse == "x")
                a.mouse = MouseAxis::X;
            else if (mouse == "y")
                a.mouse = MouseAxis::Y;
            else if (mouse == "wheel")
                a.mouse = MouseAxis::Wheel;
            else if (!mouse.empty())
                return r.fail("unknown mouse axis \"" + mouse + "\" (x, y or wheel)");
            // Empty means no gamepad axis, so it skips the lookup.
            if (!a.gamepad_axis.empty() && gamepad_axis_index(a.gamepad_axis) < 0)
                return r.fail("unknown gamepad axis \"" + a.gamepad_axis + "\"");
            // number() has already refused negative values, which leaves `dead` in 0 up to but not
            // including 1.
            if (a.dead >= 1) return r.fail("\"dead\" must be below 1");
            cfg.axes.push_back(std::move(a));
            return true;
        });
    if (!ok) return false;
    out = std::move(cfg);
    return true;
}

bool load_input_config(const std::string& path, InputConfig& out, std::string& error) {
    // Binary mode passes the bytes on without newline translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    // An empty file inserts nothing, and the parser then rejects the empty text as not valid JSON.
    text << in.rdbuf();
    return parse_input_config(text.str(), path, out, error);
}

} // namespace eng
