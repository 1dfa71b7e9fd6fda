// The saved counters: one reader each, one default, repaired at the next save.
#include "engine/core/log.h"
#include "engine/prefs/memory_prefs.h"
#include "game/state/constants.h"
#include "game/state/saved_prefs.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

using Put = std::function<void(eng::Prefs&, const std::string&)>;
Put none() {
    return {};
}
Put i(int v) {
    return [v](eng::Prefs& p, const std::string& k) { p.set_int(k, v); };
}
Put f(float v) {
    return [v](eng::Prefs& p, const std::string& k) { p.set_float(k, v); };
}
Put s(const char* v) {
    return [v](eng::Prefs& p, const std::string& k) { p.set_string(k, v); };
}

struct CounterCase {
    const char* name;
    Put coins, total, unlock; // what the store holds (none: missing)
    int read_coins, read_total, read_unlock;
    int repairs; // log lines of repair_counters
};

struct SavedCounters : ::testing::TestWithParam<CounterCase> {
    void SetUp() override { Constants::reset(); }
};

TEST_P(SavedCounters, ReadOneDefaultAndRepairToIt) {
    const CounterCase& c = GetParam();
    eng::MemoryPrefs p;
    if (c.coins) c.coins(p, Constants::totalCoins);
    if (c.total) c.total(p, saved::TotalLevels);
    if (c.unlock) c.unlock(p, Constants::lastLevelUnlock);
    EXPECT_EQ(saved::read_coins(p), c.read_coins);
    EXPECT_EQ(saved::read_total_levels(p), c.read_total);
    EXPECT_EQ(saved::read_unlock_counter(p), c.read_unlock);

    eng::LogCapture log;
    saved::repair_counters(p);
    int repairs = 0;
    for (const std::string& line : log.lines())
        repairs += line.find("saved progress:") != std::string::npos;
    EXPECT_EQ(repairs, c.repairs);
    // Every key present now holds exactly what its reader gave, and reads the same again.
    if (c.coins) {
        EXPECT_EQ(p.find_int(Constants::totalCoins), c.read_coins);
    }
    if (c.total) {
        EXPECT_EQ(p.find_int(saved::TotalLevels), c.read_total);
    }
    if (c.unlock) {
        EXPECT_EQ(p.find_int(Constants::lastLevelUnlock), c.read_unlock);
    }
    EXPECT_EQ(saved::read_unlock_counter(p), c.read_unlock);
    EXPECT_FALSE(c.coins == nullptr && p.has_key(Constants::totalCoins)) << "missing stays missing";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SavedCounters,
    ::testing::Values(
        CounterCase{"FreshInstall", none(), none(), none(), 0, 1, 3, 0},
        CounterCase{"SoundAndInStep", i(5000), i(8), i(10), 5000, 8, 10, 0},
        CounterCase{"AllOpen", i(INT_MAX), i(INT_MAX), i(29), INT_MAX, INT_MAX, 29, 0},
        CounterCase{"ListNeverRanYet", i(0), none(), none(), 0, 1, 3, 0},
        // The list's own first values below 3 are counts it shows as they are.
        CounterCase{"OneOpenIsACount", none(), none(), i(1), 0, 1, 1, 0},
        CounterCase{"UnlockNegative", none(), i(8), i(-5), 0, 8, 10, 1},
        CounterCase{"UnlockZero", none(), none(), i(0), 0, 1, 3, 1},
        CounterCase{"UnlockAString", none(), i(8), s("ten"), 0, 8, 10, 1},
        CounterCase{"UnlockAFloat", none(), none(), f(12.5f), 0, 1, 3, 1},
        CounterCase{"UnlockAboveTheStrip", none(), i(30), i(40), 0, 30, 29, 1},
        // A kill between two saves of older versions left the counter behind the wins.
        CounterCase{"UnlockBehindTheWins", none(), i(10), i(11), 0, 10, 12, 1},
        // Ahead of the wins is left alone: the unlock rule then waits, as it always did.
        CounterCase{"UnlockAheadOfTheWins", none(), i(3), i(10), 0, 3, 10, 0},
        CounterCase{"TotalZero", none(), i(0), i(10), 0, 8, 10, 1},
        CounterCase{"TotalAString", none(), s("many"), i(29), 0, 27, 29, 1},
        CounterCase{"BothDamaged", none(), f(2.0f), s("x"), 0, 1, 3, 2},
        CounterCase{"CoinsNegative", i(INT_MIN + 499), none(), none(), 0, 1, 3, 1},
        CounterCase{"CoinsAFloat", f(1e9f), none(), none(), 0, 1, 3, 1},
        CounterCase{"CoinsAString", s("lots"), none(), none(), 0, 1, 3, 1}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(SavedCounterArithmetic, AddingSaturatesAtTheIntLimits) {
    EXPECT_EQ(saved::add_saturating(INT_MAX - 100, 700), INT_MAX);
    EXPECT_EQ(saved::add_saturating(INT_MAX, 1), INT_MAX);
    EXPECT_EQ(saved::add_saturating(INT_MIN, -1), INT_MIN);
    EXPECT_EQ(saved::add_saturating(41, 1), 42);
}

} // namespace
