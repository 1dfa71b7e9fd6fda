/*
 * Gives the shared state its storage and keeps all the starting values in reset, which an
 * initialiser at the end of the file runs during static initialisation. A later reset therefore
 * restores the same state as a fresh process.
 */
#include "game/state/constants.h"

// The definitions carry no values, so a new field also needs a line in reset. They must stay above
// the initialiser at the end: statics in one file are initialised in order, and a string defined
// after it would be constructed too late and lose its value.
bool Constants::fired;
bool Constants::gamePause;
std::string Constants::lastLevelUnlock;
std::string Constants::s_totalLevels;
std::string Constants::DesertlastLevelUnlock;
std::string Constants::ZombielastLevelUnlock;
int Constants::mountainLevelSelected;
int Constants::desertLevelSelected;
int Constants::zombieLevelSelected;
int Constants::i_totalLevels;
int Constants::levelSelected;
int Constants::gunSelected;
int Constants::totalEnemies;
int Constants::killCounter;
int Constants::headShotCounter;
int Constants::totalPrisoners;
int Constants::prisonerRescuedCounter;
int Constants::nextClick;
int Constants::zombiesInCover;
int Constants::totalCovers;
int Constants::coverIndex;
int Constants::tempKillCounter;
std::string Constants::totalCoins;
std::string Constants::musicPref;
std::string Constants::soundPref;
std::string Constants::gun2;
std::string Constants::gun1;
std::string Constants::gun3;
std::string Constants::gun0;
std::string Constants::Rifles2;
std::string Constants::Rifles1;
std::string Constants::Rifles3;
std::string Constants::Rifles0;
bool Constants::transparent;
bool Constants::headShotDetect;
bool Constants::haveChip;
bool Constants::computerHack;
std::string Constants::modeSelected;

void Constants::reset() {
    fired = false;
    gamePause = false;
    lastLevelUnlock = "lastLevelUnlock";
    // The key's spelling differs from the field's name; saved data depends on the text, not on the
    // name.
    s_totalLevels = "TotalLevels";
    DesertlastLevelUnlock = "DesertlastLevelUnlock";
    ZombielastLevelUnlock = "ZombielastLevelUnlock";
    mountainLevelSelected = 0;
    desertLevelSelected = 0;
    zombieLevelSelected = 0;
    // Starts at -1, unlike the other numbers, so it can be told apart from a count of 0.
    i_totalLevels = -1;
    levelSelected = 0;
    gunSelected = 0;
    totalEnemies = 0;
    killCounter = 0;
    headShotCounter = 0;
    totalPrisoners = 0;
    prisonerRescuedCounter = 0;
    nextClick = 0;
    zombiesInCover = 0;
    totalCovers = 0;
    coverIndex = 0;
    tempKillCounter = 0;
    totalCoins = "totalCoins";
    musicPref = "musicPref";
    soundPref = "soundPref";
    gun2 = "gun2";
    gun1 = "gun1";
    gun3 = "gun3";
    gun0 = "gun0";
    Rifles2 = "Rifles2";
    Rifles1 = "Rifles1";
    Rifles3 = "Rifles3";
    Rifles0 = "Rifles0";
    transparent = false;
    headShotDetect = false;
    haveChip = false;
    computerHack = false;
    // A mode, not a preference key: it has to equal mode::Mountain exactly.
    modeSelected = "Mountain";
}

namespace {
// Process start: every field takes its initial value before any scene exists.
const bool g_initialised = (Constants::reset(), true);
} // namespace
