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

// The unlock counter as mission completion reads it. A missing counter (a mission played
// before the level list ever ran) reads as the level list's first-run value, so the counter
// and the completed-missions count cannot drift apart.
int read_unlock_counter(const eng::Prefs& p);

// 1 = on; every other value (2 included) is off.
bool sound_on(const eng::Prefs& p);
bool music_on(const eng::Prefs& p);

} // namespace saved
