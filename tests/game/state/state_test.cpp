/*
 * Checks the shared Constants and the saved helpers that create and read keys in a prefs store.
 * The fixture resets Constants on both sides of a case, so a case may change them freely, and the
 * prefs cases start from their own empty MemoryPrefs. The creation helpers run on an empty or
 * half-filled store, and what they leave behind shows which key decides for a whole group.
 */
#include "engine/prefs/memory_prefs.h"
#include "game/state/constants.h"
#include "game/state/saved_prefs.h"

#include <gtest/gtest.h>

namespace {

struct State : ::testing::Test {
    void SetUp() override { Constants::reset(); }
    void TearDown() override { Constants::reset(); }
};

TEST_F(State, FreshProcessValuesAndExactKeySpelling) {
    EXPECT_EQ(Constants::modeSelected, "Mountain");
    EXPECT_EQ(Constants::levelSelected, 0);
    EXPECT_EQ(Constants::i_totalLevels, -1);
    EXPECT_FALSE(Constants::fired);
    EXPECT_EQ(Constants::lastLevelUnlock, "lastLevelUnlock");
    EXPECT_EQ(Constants::s_totalLevels, "TotalLevels");
    EXPECT_EQ(Constants::DesertlastLevelUnlock, "DesertlastLevelUnlock");
    EXPECT_EQ(Constants::gun0, "gun0");
    EXPECT_EQ(Constants::Rifles0, "Rifles0");
    EXPECT_EQ(Constants::totalCoins, "totalCoins");
}

TEST_F(State, ResetRestoresValuesChangedByAMission) {
    Constants::killCounter = 4;
    Constants::modeSelected = "Desert";
    Constants::i_totalLevels = 9;
    Constants::transparent = true;
    Constants::reset();
    EXPECT_EQ(Constants::killCounter, 0);
    EXPECT_EQ(Constants::modeSelected, "Mountain");
    EXPECT_EQ(Constants::i_totalLevels, -1);
    EXPECT_FALSE(Constants::transparent);
}

TEST_F(State, FirstRunCreationsWriteOnlyWhatIsMissing) {
    eng::MemoryPrefs p;
    saved::create_coins_if_missing(p);
    saved::create_unlock_counter_if_missing(p);
    saved::create_weapon_keys_if_missing(p);
    saved::create_sound_switches_if_missing(p);
    saved::create_language_if_missing(p);
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(p.get_int("totalCoins", -1), 0);
    EXPECT_EQ(p.get_int("lastLevelUnlock"), 3);
    for (const char* k :
         {"gun0", "gun1", "gun2", "gun3", "Rifles0", "Rifles1", "Rifles2", "Rifles3"})
        EXPECT_EQ(p.get_int(k), 1) << k;
    EXPECT_EQ(p.get_int("soundPref"), 1);
    EXPECT_EQ(p.get_int("musicPref"), 1);
    EXPECT_EQ(p.get_string("Language"), "English");

    // Existing values stay.
    p.set_int("totalCoins", 700);
    p.set_int("lastLevelUnlock", 9);
    saved::create_coins_if_missing(p);
    saved::create_unlock_counter_if_missing(p);
    EXPECT_EQ(p.get_int("totalCoins"), 700);
    EXPECT_EQ(p.get_int("lastLevelUnlock"), 9);
}

TEST_F(State, DeletingGun0ResetsAllEightWeaponKeys) {
    eng::MemoryPrefs p;
    saved::create_weapon_keys_if_missing(p);
    p.set_int("gun2", 0);
    p.set_int("Rifles3", 0);
    // Only gun0 is missing now; gun2 and Rifles3 still hold 0, yet both are overwritten with 1, so
    // gun0 alone decides for the group.
    p.delete_key("gun0");
    saved::create_weapon_keys_if_missing(p);
    EXPECT_EQ(p.get_int("gun2"), 1);
    EXPECT_EQ(p.get_int("Rifles3"), 1);
}

TEST_F(State, DeletingSoundPrefTurnsMusicBackOnToo) {
    eng::MemoryPrefs p;
    // The sound key is absent while music is stored as off; the missing sound key makes the helper
    // write both.
    p.set_int("musicPref", 0);
    saved::create_sound_switches_if_missing(p);
    EXPECT_EQ(p.get_int("musicPref"), 1);
}

TEST_F(State, SwitchesCompareWithOneAndMissingUnlockReadsAsFirstRunValue) {
    eng::MemoryPrefs p;
    EXPECT_FALSE(saved::sound_on(p)); // missing reads 0
    // Nonzero is not enough: 2 still reads as off.
    p.set_int("soundPref", 2);
    EXPECT_FALSE(saved::sound_on(p));
    p.set_int("soundPref", 1);
    EXPECT_TRUE(saved::sound_on(p));
    // Nothing is stored, so the reader falls back to 3, the number the creation helper would
    // write.
    EXPECT_EQ(saved::read_unlock_counter(p), 3);
    p.set_int("lastLevelUnlock", 7);
    EXPECT_EQ(saved::read_unlock_counter(p), 7);
}

} // namespace
