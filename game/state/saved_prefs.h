// Saved settings and progress: the keys the game keeps between runs and their first-run values.
//
// No central routine creates keys: each screen creates the keys it needs the first time it
// runs, always by "if the key is missing, write its first value". The functions below are
// those creations, one per screen, so every screen does it alike. Reads of a missing key give
// the store's defaults (0, 0.0, ""), so a weapon sound that plays before the sound manager ever
// ran stays silent: a missing "soundPref" reads 0.
//
// `game_prefs(engine)` is the store the game uses: the engine's prefs service, or, when a
// scene runs without one (some tests and tools), a process-wide in-memory store.
#pragma once

#include "engine/prefs/prefs.h"

namespace eng {
class Engine;
}

namespace saved {

inline constexpr const char* TotalLevels = "TotalLevels";
inline constexpr const char* Language = "Language";
inline constexpr const char* GDPR_PREF = "GDPR_PREF";
inline constexpr const char* ExitTime = "ExitTime";
inline constexpr const char* ExitHour = "ExitHour";
inline constexpr const char* ExitMinute = "ExitMinute";
inline constexpr const char* ExitSecond = "ExitSecond";

// How many level buttons a fresh install opens.
inline constexpr int kFirstRunUnlocked = 3;

eng::Prefs& game_prefs(eng::Engine& engine);

// Main menu start: "totalCoins" = 0.
void create_coins_if_missing(eng::Prefs& p);
// Sound manager start: "soundPref" = 1 and "musicPref" = 1, both only when "soundPref" is
// missing (a stored "musicPref" of 0 is then overwritten).
void create_sound_switches_if_missing(eng::Prefs& p);
// Level list start: "lastLevelUnlock" = 3.
void create_unlock_counter_if_missing(eng::Prefs& p);
// Weapon shop start: when "gun0" is missing, "gun0".."gun3" and "Rifles0".."Rifles3" = 1.
void create_weapon_keys_if_missing(eng::Prefs& p);
// Language switch and gameplay screen start: "Language" = "English".
void create_language_if_missing(eng::Prefs& p);

// The saved counters. Every reader of one goes through its function, so all screens see one
// value and one default. A stored value the game never writes (another type, or outside the
// counter's range) reads as that default; `repair_counters` then writes it back (logged) at
// the next save, so a damaged value costs at most itself, never later progress.
//
// "totalCoins": 0..INT_MAX; missing or unusable reads 0.
int read_coins(const eng::Prefs& p);
// "TotalLevels", the missions won in the two unlocking modes, counted from 1: 1..INT_MAX.
// Missing reads 1; unusable reads as the unlock counter implies (it runs two ahead).
int read_total_levels(const eng::Prefs& p);
// "lastLevelUnlock", how many level buttons are open: 1..29 (kUnlockMax). Missing or unusable
// reads in step with a stored "TotalLevels" (two ahead, at most 29), else the first-run 3, so
// a mission played before the level list ever ran counts from the list's first value. A
// stored counter behind a stored "TotalLevels" (left by a kill between two saves of older
// versions) reads in step, so wins already played are not lost.
int read_unlock_counter(const eng::Prefs& p);
inline constexpr int kUnlockMax = 29;

// Writes back every counter that does not hold what its reader answers (a value the game
// never writes, or an unlock counter behind the wins), one log line each. The mission end and
// the shop call it inside their transaction, before they change the counters.
void repair_counters(eng::Prefs& p);

// `a + b` clamped to the int range, for arithmetic on saved counters.
int add_saturating(int a, int b);

// 1 = on; every other value (2 included) is off.
bool sound_on(const eng::Prefs& p);
bool music_on(const eng::Prefs& p);

} // namespace saved
