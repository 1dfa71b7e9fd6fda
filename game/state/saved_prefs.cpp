/*
 * Turns missing, mistyped or out-of-range saved counters into usable numbers, and creates
 * first-run keys without touching a counter that is already there. The two progress counters back
 * each other up: their readers consult the other's stored value through the private stored_
 * helpers, not through the other reader, so they cannot call each other in a loop. Readers leave
 * the store unchanged; repair_counters writes their answers back.
 */
#include "game/state/saved_prefs.h"

#include "engine/core/engine.h"
#include "engine/prefs/memory_prefs.h"
#include "game/state/constants.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace saved {

eng::Prefs& game_prefs(eng::Engine& engine) {
    if (eng::Prefs* p = engine.service<eng::Prefs>()) return *p;
    // Function-local statics live until the process ends, so the returned reference stays valid
    // and every engine without a store shares the same values.
    static eng::MemoryPrefs fallback;
    static bool warned = false;
    if (!warned) {
        warned = true;
        eng::log_warn("prefs: no store installed; using an in-memory one for this run");
    }
    return fallback;
}

void create_coins_if_missing(eng::Prefs& p) {
    if (!p.has_key(Constants::totalCoins)) p.set_int(Constants::totalCoins, 0);
}

void create_sound_switches_if_missing(eng::Prefs& p) {
    if (!p.has_key(Constants::soundPref)) {
        p.set_int(Constants::soundPref, 1);
        p.set_int(Constants::musicPref, 1);
    }
}

void create_unlock_counter_if_missing(eng::Prefs& p) {
    // Tests presence, not value: a damaged counter is left as it is here, for read_unlock_counter
    // to interpret and repair_counters to rewrite.
    if (!p.has_key(Constants::lastLevelUnlock))
        p.set_int(Constants::lastLevelUnlock, kFirstRunUnlocked);
}

void create_weapon_keys_if_missing(eng::Prefs& p) {
    if (p.has_key(Constants::gun0)) return;
    for (const std::string* key :
         {&Constants::gun0, &Constants::gun1, &Constants::gun2, &Constants::gun3,
          &Constants::Rifles0, &Constants::Rifles1, &Constants::Rifles2, &Constants::Rifles3})
        p.set_int(*key, 1);
}

void create_language_if_missing(eng::Prefs& p) {
    if (!p.has_key(Language)) p.set_string(Language, "English");
}

namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();

// The stored int under `key` when it lies in lo..hi; nullopt when missing or unusable.
std::optional<int> stored_in_range(const eng::Prefs& p, const std::string& key, int lo, int hi) {
    const std::optional<std::int32_t> v = p.find_int(key);
    if (!v || *v < lo || *v > hi) return std::nullopt;
    return *v;
}

std::optional<int> stored_total_levels(const eng::Prefs& p) {
    return stored_in_range(p, TotalLevels, 1, kIntMax);
}
std::optional<int> stored_unlock_counter(const eng::Prefs& p) {
    return stored_in_range(p, Constants::lastLevelUnlock, 1, kUnlockMax);
}

// The unlock counter that goes with `total_levels` completions: two ahead, at most 29.
int unlock_in_step(int total_levels) {
    // The comparison uses the saturating sum, and the plain + 2 runs only once the result is known
    // to be small, so a stored INT_MAX gives 29 instead of overflowing. 5 gives 7; 27 and above
    // give 29.
    return add_saturating(total_levels, 2) > kUnlockMax ? kUnlockMax : total_levels + 2;
}

} // namespace

int add_saturating(int a, int b) {
    // Adding in long long keeps the sum exact until it is clamped: INT_MAX + 1 comes out as
    // INT_MAX, where int addition would be undefined.
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), kIntMax));
}

int read_coins(const eng::Prefs& p) {
    return stored_in_range(p, Constants::totalCoins, 0, kIntMax).value_or(0);
}

int read_total_levels(const eng::Prefs& p) {
    if (auto v = stored_total_levels(p)) return *v;
    if (!p.has_key(TotalLevels)) return 1;
    // Reached only when the key exists but is unusable. An unlock counter of 10 implies 8 wins, 2
    // is raised to the minimum of 1, and 29 gives 27, the smallest count that opens every button.
    if (auto unlock = stored_unlock_counter(p))
        return *unlock >= kUnlockMax ? kUnlockMax - 2 : std::max(1, *unlock - 2);
    return 1;
}

int read_unlock_counter(const eng::Prefs& p) {
    const std::optional<int> total = stored_total_levels(p);
    const std::optional<int> stored = stored_unlock_counter(p);
    if (!stored) return total ? unlock_in_step(*total) : kFirstRunUnlocked;
    // The larger value wins, so reading never closes a button: stored 5 with 6 wins reads 8, while
    // stored 12 with 6 wins stays 12.
    return total ? std::max(*stored, unlock_in_step(*total)) : *stored;
}

void repair_counters(eng::Prefs& p) {
    // All three are read before any is written: a reader may look at the other counters.
    const std::pair<std::string, int> counters[] = {
        {Constants::totalCoins, read_coins(p)},
        {TotalLevels, read_total_levels(p)},
        {Constants::lastLevelUnlock, read_unlock_counter(p)}};
    for (const auto& [key, value] : counters) {
        if (!p.has_key(key)) continue; // a missing key is created by its own screen
        const std::optional<std::int32_t> stored = p.find_int(key);
        // An empty optional never equals an int, so an entry without a readable int goes on to be
        // rewritten.
        if (stored == value) continue;
        // An in-range unlock counter differs from its reader's answer only when it lags behind a
        // valid TotalLevels, which is why this message can quote that value.
        if (key == Constants::lastLevelUnlock && stored && *stored >= 1 && *stored <= kUnlockMax)
            eng::log_warn("saved progress: '", key, "' held ", *stored, ", behind '", TotalLevels,
                          "' ", p.get_int(TotalLevels), " (the saves of one win were split); ",
                          "repaired to ", value);
        else
            eng::log_warn("saved progress: '", key, "' held ", p.describe(key),
                          ", which the game never writes; repaired to ", value);
        p.set_int(key, value);
    }
}

bool sound_on(const eng::Prefs& p) {
    return p.get_int(Constants::soundPref) == 1;
}
bool music_on(const eng::Prefs& p) {
    return p.get_int(Constants::musicPref) == 1;
}

} // namespace saved
