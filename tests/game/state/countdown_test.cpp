/*
 * Checks how a countdown resumes from the time of day saved at the last quit. Each test fills an
 * in-memory store, fixes the clock and creates the timer, which reads both as it is added. The
 * tests then compare hours, minutes and seconds, or run frames and read the label or the store.
 */
#include "engine/core/engine.h"
#include "engine/prefs/memory_prefs.h"
#include "engine/ui/graphic.h"
#include "game/state/CountdownTimer.h"
#include "game/state/saved_prefs.h"

#include <gtest/gtest.h>

namespace {

struct Countdown : ::testing::Test {
    eng::Engine engine;
    eng::MemoryPrefs* prefs = nullptr;
    eng::Text* sec = nullptr;

    void SetUp() override {
        auto p = std::make_unique<eng::MemoryPrefs>();
        prefs = p.get();
        engine.add_service<eng::Prefs>(std::move(p));
    }

    // Must run before start_at, because the timer's on_create runs inside add_component.
    void quit_at(int h, int m, int s) {
        prefs->set_string("ExitTime", "1");
        prefs->set_float("ExitHour", static_cast<float>(h));
        prefs->set_float("ExitMinute", static_cast<float>(m));
        prefs->set_float("ExitSecond", static_cast<float>(s));
    }
    CountdownTimer* start_at(int h, int m, int s) {
        engine.clock().set_fixed({2026, 12, 23, h, m, s, 0});
        eng::Node* n = engine.scene().create_node("Timer");
        sec = engine.scene().create_node("Sec", n)->add_component<eng::Text>();
        auto* t = n->add_component<CountdownTimer>(); // on_create runs here
        t->secondText = sec;
        return t;
    }
};

TEST_F(Countdown, FirstRunStartsFromTheInitialValues) {
    CountdownTimer* t = start_at(9, 0, 0);
    EXPECT_EQ(t->hours, 2);
    EXPECT_EQ(t->minutes, 2);
    EXPECT_EQ(t->seconds, 40);
    // 40 less half a second is 39.5.
    engine.frame(0.5);
    EXPECT_EQ(sec->text(), "40"); // 39.5 shows as 40
}

TEST_F(Countdown, TimeAwayWithoutBorrowSubtractsEachUnitThenWrapsAsBefore) {
    quit_at(10, 15, 10);
    // Away 1 h 1 min 20 s: 2:02:40 becomes 1:01:20.
    CountdownTimer* t = start_at(11, 16, 30);
    EXPECT_FLOAT_EQ(t->hours, 1);
    EXPECT_FLOAT_EQ(t->minutes, 1);
    EXPECT_FLOAT_EQ(t->seconds, 20);
    // 61 thirds of a second just pass the 20 seconds left.
    for (int i = 0; i < 61; ++i)
        engine.frame(1 / 3.0); // 20.3 s
    EXPECT_FLOAT_EQ(t->minutes, 59);
    EXPECT_FLOAT_EQ(t->hours, 0);
}

TEST_F(Countdown, QuittingAcrossMidnightNeverAddsTime) {
    quit_at(23, 50, 0);
    CountdownTimer* t = start_at(0, 10, 0); // 20 minutes away
    const float left = t->hours * 3600 + t->minutes * 60 + t->seconds;
    // 7360 - 1200 = 6160 seconds, which is 1:42:40.
    EXPECT_FLOAT_EQ(left, 2 * 3600 + 2 * 60 + 40 - 20 * 60);
    EXPECT_FLOAT_EQ(t->hours, 1);
    EXPECT_FLOAT_EQ(t->minutes, 42);
    EXPECT_FLOAT_EQ(t->seconds, 40);
}

TEST_F(Countdown, QuitSavesTheTimeOfDay) {
    start_at(7, 8, 9);
    // Differs from the start time, so the quit must read the clock anew; the 0.7 fraction is
    // dropped, not rounded up.
    engine.clock().set_fixed({2026, 12, 23, 21, 5, 33, 0.7});
    engine.send_quit();
    EXPECT_EQ(prefs->get_string("ExitTime"), "1");
    EXPECT_FLOAT_EQ(prefs->get_float("ExitHour"), 21);
    EXPECT_FLOAT_EQ(prefs->get_float("ExitMinute"), 5);
    EXPECT_FLOAT_EQ(prefs->get_float("ExitSecond"), 33);
}

} // namespace
