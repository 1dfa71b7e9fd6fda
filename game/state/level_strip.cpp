/*
 * Converts between a mode's level number and its place on one strip of buttons that mixes desert
 * and mountain levels, and decides from saved progress which levels are open. position_of and
 * entry_at hold the same layout in opposite directions, so a change to one needs the matching
 * change in the other.
 */
#include "game/state/level_strip.h"

#include "engine/prefs/prefs.h"
#include "game/state/constants.h"
#include "game/state/saved_prefs.h"

#include <algorithm>

namespace level_strip {

namespace {
constexpr int kDesertLevels = 18;
constexpr int kMountainLevels = 10;
constexpr int kLastLevel = 29;
} // namespace

int position_of(const std::string& mode, int lvl) {
    // The strip repeats desert, desert, mountain: desert 4 sits at 4 + 2 = 6 and mountain 3 at 11.
    if (mode == mode::Desert) return lvl >= 0 && lvl < kDesertLevels ? lvl + lvl / 2 : lvl;
    if (lvl >= 0 && lvl < kMountainLevels - 1) return 3 * lvl + 2;
    // The pattern ends at position 26, so the last mountain level takes 27 instead of the
    // formula's 29.
    if (lvl == kMountainLevels - 1) return 27;
    return lvl;
}

Entry entry_at(int position) {
    if (position < 0 || position >= kButtons) return {};
    // The last button and position 27 break the pattern and are tested first; the formula below
    // would turn 27 into desert 18.
    if (position == kButtons - 1) return {mode::Desert, kDesertLevels};
    if (position == 3 * (kMountainLevels - 1)) return {mode::Mountain, kMountainLevels - 1};
    if (position % 3 == 2) return {mode::Mountain, position / 3};
    return {mode::Desert, position - position / 3};
}

int open_count(const eng::Prefs& prefs) {
    // At least one button is open even with a counter of 0, and a larger counter cannot pass the
    // end of the strip.
    return std::clamp(saved::read_unlock_counter(prefs), 1, kButtons);
}

const char* reached_key(const std::string& mode) {
    if (mode == mode::Mountain) return "mountainLevelReached";
    if (mode == mode::Desert) return "desertLevelReached";
    if (mode == mode::Zombie) return "zombieLevelReached";
    return "";
}

int reached(const eng::Prefs& prefs, const std::string& mode) {
    const char* key = reached_key(mode);
    if (!*key || !prefs.has_key(key)) return 0;
    const int v = prefs.get_int(key, 0);
    // A stored number outside 0 to 29 counts as no progress.
    return v >= 0 && v <= kLastLevel ? v : 0;
}

bool is_open(const eng::Prefs& prefs, const std::string& mode, int level) {
    // The zombie levels stand apart from the strip: the first is open, each win opens the next.
    if (mode == mode::Zombie) return level >= 0 && level <= reached(prefs, mode);
    if (mode != mode::Desert && mode != mode::Mountain) return true;
    if (level < 0) return false;
    // Either record is enough: the mode's own progress here or the strip's counter below. A
    // counter of 4 opens positions 0 to 3, which are desert 0 and 1, mountain 0 and desert 2.
    if (level <= reached(prefs, mode)) return true;
    // Levels past the mode's column have no button: they follow once the whole strip is open.
    const int column = mode == mode::Desert ? kDesertLevels : kMountainLevels;
    if (level >= column) return open_count(prefs) >= kButtons;
    return position_of(mode, level) < open_count(prefs);
}

} // namespace level_strip
