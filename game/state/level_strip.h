// Level strip: where each level sits in the menu's one unlock order, and whether it is open.
//
// The menu shows one strip of 29 buttons shared by "Desert" and "Mountain": two Desert levels,
// then one Mountain level (Desert level d at d + d / 2, Mountain level m at 3 m + 2, Mountain
// level 9 at 27, the bonus button at 28). The saved counter "lastLevelUnlock" says how many
// buttons, from the first, are open. Beside it, each of the two modes keeps the furthest level
// its own wins have reached ("mountainLevelReached", "desertLevelReached": a won level opens
// the next one of its mode, which is where Next leads); a level is open when either says so.
// The level list draws its locks from this, and the way out of a won mission asks it too, so
// "Next" never opens a level the list shows locked, and a player who keeps to one mode still
// goes on level by level.
//
// What it does not do: change the counter (mission completion does).
//
//   if (!level_strip::is_open(prefs, "Mountain", 1)) destination = "MainMenu";
#pragma once

#include <string>

namespace eng {
class Prefs;
}

namespace level_strip {

inline constexpr int kButtons = 29;

// Position of a level of a mode ("Desert" uses its column, every other mode the "Mountain"
// one); indexes outside the table map to themselves.
int position_of(const std::string& mode, int level);

// The mode ("Desert" or "Mountain") and level of the button at a position, the inverse of
// position_of (position 28 is the bonus Desert 18); {nullptr, -1} outside 0..28.
struct Entry {
    const char* mode = nullptr;
    int level = -1;
};
Entry entry_at(int position);

// How many buttons are open: the counter as saved::read_unlock_counter reads it (its one
// default for a missing or damaged value), clamped into 1..29.
int open_count(const eng::Prefs& prefs);

// The furthest level of "Mountain", "Desert" or "Zombie" that the mode's own wins opened (0
// when none; a stored value outside 0..29 counts as none). Other modes: 0. "Zombie" keeps its
// own key ("zombieLevelReached") and is open exactly up to it: it has no place in the strip.
int reached(const eng::Prefs& prefs, const std::string& mode);
// The key a win of that mode raises ("" for other modes).
const char* reached_key(const std::string& mode);

// Whether the list shows that level open. Modes without a place in the strip are open; levels
// past a mode's column (no button of their own) once every button is.
bool is_open(const eng::Prefs& prefs, const std::string& mode, int level);

} // namespace level_strip
