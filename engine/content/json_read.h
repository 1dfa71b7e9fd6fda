// Checked reading of content JSON: the one path every value read from a content file takes.
//
// What it does: parses text with a nesting limit, checked before the parser runs (the parser
// copes with any depth, but copying or printing a value recurses once per level, and the
// loaders walk nodes recursively: text nested a million deep would overflow the stack),
// converts values with their kind and range checked (an integer of 1e12 or 4294967297 is
// refused, never narrowed; a number beyond a float's range is refused, never cast), and
// names the file, the place in it and the field in every refusal.
// What it does not do: know any schema. Callers say which fields they read and their ranges.
//
//   nlohmann::json doc;
//   if (!eng::json_parse(text, "levels/mountain.json", doc, error)) return false;
//   eng::JsonFields l(doc, "levels/mountain.json: levels[3]", error);
//   l.integer("kills", entry.kills, 1, 1000, eng::JsonFields::Required);
//   l.number("yaw", animal.yaw, -3600, 3600);          // optional: unchanged when missing
//   l.choice("light", entry.light, {"day", "dusk"});
//   l.only({"kills", "yaw", "light"});                  // any other key is refused
//   if (!l.ok()) return false;                          // error: "...: field 'kills': ..."
//
// Header only: the readers of sound recipes, clips and input maps use it too.
#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

namespace eng {

// Arrays and objects nested in one content file, at most. Shipped content nests under 20;
// a scene whose children nest the 64 levels the loader allows needs about 140.
inline constexpr int kMaxJsonDepth = 256;

// The deepest nesting of arrays and objects in `text` (strings skipped), counting no further
// than `stop_after + 1`. Text that is not JSON still gets a number; the parser judges it.
inline int json_nesting_depth(std::string_view text, int stop_after) {
    int depth = 0, deepest = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > stop_after) return deepest;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Parses `text` into `out`. False, with `error` = "<file>: why", for text that is not JSON
// or nests deeper than `max_depth`.
inline bool json_parse(std::string_view text, const std::string& file, nlohmann::json& out,
                       std::string& error, int max_depth = kMaxJsonDepth) {
    if (json_nesting_depth(text, max_depth) > max_depth) {
        error = file + ": nested deeper than " + std::to_string(max_depth) + " levels";
        return false;
    }
    try {
        out = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        error = file + ": not valid JSON (" + e.what() + ")";
        return false;
    }
    return true;
}

// A value for a message: its JSON text, cut short when long.
inline std::string json_describe(const nlohmann::json& v) {
    std::string s = v.dump();
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return s;
}

// A whole number in [lo, hi]: an integer, or a float with no fraction. False for anything
// else, `out` unchanged.
__extension__ typedef __int128 JsonWideInt; // holds every int64 and uint64 value

template <class I> bool json_to_int(const nlohmann::json& v, I lo, I hi, I& out) {
    static_assert(std::is_integral_v<I> && sizeof(I) <= 8);
    JsonWideInt n = 0; // no comparison below narrows
    if (v.is_number_unsigned()) {
        n = static_cast<JsonWideInt>(v.get<std::uint64_t>());
    } else if (v.is_number_integer()) {
        n = static_cast<JsonWideInt>(v.get<std::int64_t>());
    } else if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::floor(d) != d || std::abs(d) > 1.8e19) return false;
        n = static_cast<JsonWideInt>(d);
    } else {
        return false;
    }
    if (n < static_cast<JsonWideInt>(lo) || n > static_cast<JsonWideInt>(hi)) return false;
    out = static_cast<I>(n);
    return true;
}

// A finite number in [lo, hi] (any JSON number). False otherwise, `out` unchanged.
inline bool json_to_double(const nlohmann::json& v, double lo, double hi, double& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi) return false;
    out = d;
    return true;
}

inline bool json_to_float(const nlohmann::json& v, float lo, float hi, float& out) {
    double d = 0;
    if (!json_to_double(v, lo, hi, d)) return false;
    out = static_cast<float>(d);
    return true;
}

// The largest magnitude a float field takes from content (well inside a float's range, so
// squares and sums of content values stay finite).
inline constexpr float kMaxContentFloat = 1e18f;

// The fields of one JSON object, read one by one. The first fault sets `error` to
// "<where>: field '<key>': <what>" and later reads do nothing; `ok()` tells.
class JsonFields {
public:
    enum Need { Optional, Required };

    JsonFields(const nlohmann::json& obj, std::string where, std::string& error)
        : j_(obj), where_(std::move(where)), error_(error) {
        if (!j_.is_object() && error_.empty()) error_ = where_ + ": must be an object";
    }

    bool ok() const { return error_.empty(); }
    const std::string& where() const { return where_; }
    bool has(const char* key) const { return j_.is_object() && j_.contains(key); }
    // The raw value, or null when missing (or when an earlier read failed).
    const nlohmann::json* find(const char* key) const {
        if (!ok() || !j_.is_object()) return nullptr;
        auto it = j_.find(key);
        return it == j_.end() ? nullptr : &*it;
    }

    bool fail(const char* key, const std::string& what) {
        if (error_.empty()) error_ = where_ + ": field '" + key + "': " + what;
        return false;
    }

    // Each read: true when the value was there and good, or missing and optional (`out`
    // unchanged); false with the error set otherwise.
    template <class I> bool integer(const char* key, I& out, I lo, I hi, Need need = Optional) {
        const nlohmann::json* v = present(key, need);
        if (!v) return ok();
        if (!json_to_int(*v, lo, hi, out))
            return fail(key, "expected a whole number in " + std::to_string(lo) + ".." +
                                 std::to_string(hi) + ", got " + json_describe(*v));
        return true;
    }
    bool number(const char* key, float& out, float lo = -kMaxContentFloat,
                float hi = kMaxContentFloat, Need need = Optional) {
        const nlohmann::json* v = present(key, need);
        if (!v) return ok();
        if (!json_to_float(*v, lo, hi, out))
            return fail(key, "expected a number in " + trim(lo) + ".." + trim(hi) + ", got " +
                                 json_describe(*v));
        return true;
    }
    bool flag(const char* key, bool& out, Need need = Optional) {
        const nlohmann::json* v = present(key, need);
        if (!v) return ok();
        if (!v->is_boolean()) return fail(key, "expected true or false, got " + json_describe(*v));
        out = v->get<bool>();
        return true;
    }
    bool text(const char* key, std::string& out, Need need = Optional) {
        const nlohmann::json* v = present(key, need);
        if (!v) return ok();
        if (!v->is_string()) return fail(key, "expected a string, got " + json_describe(*v));
        out = v->get<std::string>();
        return true;
    }
    // A string that must be one of `names`.
    bool choice(const char* key, std::string& out, std::initializer_list<const char*> names,
                Need need = Optional) {
        const nlohmann::json* v = present(key, need);
        if (!v) return ok();
        if (v->is_string())
            for (const char* n : names)
                if (v->get_ref<const std::string&>() == n) {
                    out = n;
                    return true;
                }
        std::string list;
        for (const char* n : names)
            list += std::string(list.empty() ? "" : ", ") + n;
        return fail(key, "expected one of " + list + ", got " + json_describe(*v));
    }
    // Refuses a key not in `known`: a misspelt field must not pass silently.
    bool only(std::initializer_list<const char*> known) {
        if (!ok() || !j_.is_object()) return ok();
        for (auto it = j_.begin(); it != j_.end(); ++it) {
            bool found = false;
            for (const char* k : known)
                found = found || it.key() == k;
            if (!found) return fail(it.key().c_str(), "unknown field");
        }
        return true;
    }
    // An array of at most `max_count` elements; null when missing (optional) or refused.
    const nlohmann::json* array(const char* key, size_t max_count, Need need = Optional) {
        const nlohmann::json* v = present(key, need);
        if (!v) return nullptr;
        if (!v->is_array()) {
            fail(key, "expected an array, got " + json_describe(*v));
            return nullptr;
        }
        if (v->size() > max_count) {
            fail(key, std::to_string(v->size()) + " entries, at most " + std::to_string(max_count));
            return nullptr;
        }
        return v;
    }

private:
    const nlohmann::json* present(const char* key, Need need) {
        const nlohmann::json* v = find(key);
        if (!v && need == Required && ok()) fail(key, "missing");
        return v;
    }
    static std::string trim(float v) {
        if (std::abs(v) >= 1e7f) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%g", double(v));
            return buf;
        }
        std::string s = std::to_string(v);
        while (s.size() > 1 && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }

    const nlohmann::json& j_;
    std::string where_;
    std::string& error_;
};

} // namespace eng
