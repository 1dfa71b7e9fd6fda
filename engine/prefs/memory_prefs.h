// MemoryPrefs: a preference store that lives in memory only.
//
// For tests, and the fallback the game runs with when no file can be written. Same behaviour as
// the persistent store in every respect except that nothing outlives the object.
//
//   eng::MemoryPrefs prefs;
//   prefs.set_int("soundPref", 1);
#pragma once

#include "engine/prefs/prefs.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace eng {

class MemoryPrefs final : public Prefs {
public:
    bool is_persistent() const override { return false; }

    std::size_t size() const { return values_.size(); }

    // Visits every key and value (in no particular order); used to copy a store.
    template <class F> void for_each(F&& visit) const {
        for (const auto& [key, value] : values_)
            visit(key, value);
    }

    // Removes every key.
    void clear() { values_.clear(); }

    // Same as the protected primitives, for stores that keep a MemoryPrefs as their cache.
    const PrefValue* lookup(std::string_view key) const;
    // Returns the stored value (valid until the next write or delete).
    const PrefValue& put(std::string_view key, PrefValue value);
    void remove(std::string_view key);

protected:
    const PrefValue* find(std::string_view key) const override { return lookup(key); }
    void store(std::string_view key, PrefValue value) override { put(key, std::move(value)); }
    void erase(std::string_view key) override { remove(key); }
    void begin_batch() override { before_batch_ = values_; }
    bool commit_batch() override {
        before_batch_.clear();
        return true;
    }
    void rollback_batch() override {
        values_ = std::move(before_batch_);
        before_batch_.clear();
    }

private:
    // Transparent hashing lets lookups take a string_view without building a std::string.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    using Map = std::unordered_map<std::string, PrefValue, KeyHash, std::equal_to<>>;
    Map values_;
    Map before_batch_; // the values when the open transaction began
};

} // namespace eng
