// Constants: the run-time game state every screen shares.
//
// Static fields that exist once per process, take their initial values at start-up, keep them
// across scene loads and are never saved. The front end writes the chosen mode, level and
// weapon here; the gameplay scene reads them and keeps the running mission's counters here.
// The string fields are the keys of saved preferences, so every screen spells them alike.
//
// Everything runs on the main thread; there is no locking. `reset()` restores every initial
// value (tests call it between cases; the game never does).
//
// `Constants` is also a component type with no behaviour, so scene content may carry one.
#pragma once

#include "engine/core/component.h"

#include <string>

class Constants : public eng::Component {
public:
    static bool fired;
    static bool gamePause;
    static std::string lastLevelUnlock;
    static std::string s_totalLevels;
    static std::string DesertlastLevelUnlock;
    static std::string ZombielastLevelUnlock;
    static int mountainLevelSelected;
    static int desertLevelSelected;
    static int zombieLevelSelected;
    static int i_totalLevels;
    static int levelSelected;
    static int gunSelected;
    static int totalEnemies;
    static int killCounter;
    static int headShotCounter;
    static int totalPrisoners;
    static int prisonerRescuedCounter;
    static int nextClick;
    static int zombiesInCover;
    static int totalCovers;
    static int coverIndex;
    static int tempKillCounter;
    static std::string totalCoins;
    static std::string musicPref;
    static std::string soundPref;
    static std::string gun2;
    static std::string gun1;
    static std::string gun3;
    static std::string gun0;
    static std::string Rifles2;
    static std::string Rifles1;
    static std::string Rifles3;
    static std::string Rifles0;
    static bool transparent;
    static bool headShotDetect;
    static bool haveChip;
    static bool computerHack;
    static std::string modeSelected;

    // Every field back to its process-start value.
    static void reset();
};

// Mode keys, compared by exact, case-sensitive equality.
namespace mode {
inline constexpr const char* Mountain = "Mountain";
inline constexpr const char* Desert = "Desert";
inline constexpr const char* Zombie = "Zombie";
} // namespace mode
