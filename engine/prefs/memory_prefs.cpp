/*
 * Reads, writes and deletes on one hash map, where a missing key reads as null and deletes as a
 * no-op.
 */
#include "engine/prefs/memory_prefs.h"

namespace eng {

const PrefValue* MemoryPrefs::lookup(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

const PrefValue& MemoryPrefs::put(std::string_view key, PrefValue value) {
    // Assigning in place avoids building a std::string for a known key.
    if (auto it = values_.find(key); it != values_.end()) {
        it->second = std::move(value);
        return it->second;
    }
    return values_.emplace(std::string(key), std::move(value)).first->second;
}

void MemoryPrefs::remove(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
}

} // namespace eng
