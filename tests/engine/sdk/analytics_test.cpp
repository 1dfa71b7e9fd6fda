/*
 * Logs events through Analytics into a database in a temporary directory and reads them back with
 * read_analytics_events, so the checks see what reached the file. Events wait in memory until a
 * batch is full, flush is called or the object is destroyed, which is why the writers sit in their
 * own blocks. The last test covers paths and files that cannot be used.
 */
#include "engine/sdk/analytics.h"

#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace eng;

namespace {

using test_support::TempDir;

TEST(AnalyticsTest, EventsOfEveryKindRoundTripInOrder) {
    TempDir dir;
    const std::string db = dir.file("analytics.db");
    double clock = 1000;
    {
        // The clock adds a second at each reading, so the first event gets 1001. The batch of 100
        // is never filled, which leaves the writing to the destructor.
        Analytics a({.path = db, .batch_size = 100, .now_utc = [&] { return clock += 1; }});
        ASSERT_TRUE(a.storing());
        a.log_event("PlayLoading");
        a.log_event("earn_virtual_currency", "coins", int64_t{300});
        a.log_event("item_updrade", "rifle", std::string("scope 2"));
        a.log_event(""); // an empty name is stored as it is
    }                    // flushed on the way out
    std::vector<AnalyticsEvent> ev;
    std::string err;
    ASSERT_TRUE(read_analytics_events(db, ev, err)) << err;
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0].name, "PlayLoading");
    EXPECT_EQ(ev[0].param, EventParam::None);
    EXPECT_EQ(ev[0].time_utc, 1001);
    EXPECT_EQ(ev[1].param, EventParam::Int);
    EXPECT_EQ(ev[1].param_name, "coins");
    EXPECT_EQ(ev[1].int_value, 300);
    EXPECT_EQ(ev[2].param, EventParam::Text);
    EXPECT_EQ(ev[2].text_value, "scope 2");
    EXPECT_EQ(ev[3].name, "");
    EXPECT_LT(ev[2].sequence, ev[3].sequence);
}

TEST(AnalyticsTest, WritesInBatchesAndAppendsAcrossRuns) {
    TempDir dir;
    const std::string db = dir.file("a.db");
    auto stored = [&] {
        std::vector<AnalyticsEvent> ev;
        std::string err;
        read_analytics_events(db, ev, err);
        return ev.size();
    };
    {
        Analytics a({.path = db, .batch_size = 3});
        a.log_event("1");
        a.log_event("2");
        // Two events are short of the batch of three; the third one writes them all.
        EXPECT_EQ(stored(), 0u);
        EXPECT_EQ(a.pending(), 2u);
        a.log_event("3");
        EXPECT_EQ(stored(), 3u);
        a.log_event("4");
        EXPECT_TRUE(a.flush());
        EXPECT_EQ(stored(), 4u);
    }
    {
        // Reopening the same file must keep the four events already there.
        Analytics again({.path = db});
        again.log_event("5");
    }
    EXPECT_EQ(stored(), 5u);
}

TEST(AnalyticsTest, UnusableFileIsReportedAndTheGameGoesOn) {
    TempDir dir;
    LogCapture log;
    // The parent directories do not exist, so the file cannot be created. Events are still counted
    // as logged.
    Analytics a({.path = dir.file("missing/dir/a.db"), .batch_size = 1});
    EXPECT_FALSE(a.storing());
    EXPECT_TRUE(log.contains("missing/dir/a.db"));
    a.log_event("x");
    EXPECT_FALSE(a.flush());
    EXPECT_EQ(a.logged(), 1);

    const std::string junk = dir.file("junk.db");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // read.
    std::ofstream(junk) << "this is not a database at all, just some text to fill the header....";
    std::vector<AnalyticsEvent> ev;
    std::string err;
    EXPECT_FALSE(read_analytics_events(junk, ev, err));
    EXPECT_NE(err.find("junk.db"), std::string::npos);
    EXPECT_FALSE(read_analytics_events(dir.file("nothing.db"), ev, err));
}

} // namespace
