// CustomAnalytics: the game's events with their exact names and parameters in the SQLite
// store of the data directory, and the printing mode of sniper-sim.
#include "services_fixture.h"

#include "game/services/CustomAnalytics.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using servicestest::ServicesTest;
using servicestest::TempDir;

// Reads back the file the analytics store wrote. A failed read marks the test failed but still
// returns, so callers assert the size before they index.
std::vector<eng::AnalyticsEvent> stored(const std::filesystem::path& dir) {
    std::vector<eng::AnalyticsEvent> out;
    std::string error;
    EXPECT_TRUE(eng::read_analytics_events((dir / kAnalyticsFileName).string(), out, error))
        << error;
    return out;
}

struct Analytics : ServicesTest {
    TempDir dir;
    void SetUp() override {
        // The desc carries no banner ids, so start() builds its own ad setup and copies over only
        // data_dir and the remote settings. Any other field set here would be dropped.
        GameServicesDesc d;
        d.data_dir = dir.path;
        start({}, std::move(d));
    }
    // The order of these calls fixes the indices the tests check: seven calls leave six events.
    // The flush must come last, because the tests then read the file directly or through another
    // process.
    void send_all() {
        CustomAnalytics::logDesignEvent("PlayLoading");
        CustomAnalytics::logDesignEvent("M1__level_" + std::to_string(4));
        CustomAnalytics::logLevelStarted();
        CustomAnalytics::logLevelCompleted("7");
        CustomAnalytics::earn_virtual_currency("coins", 300);
        CustomAnalytics::upgrade_item("rifle", "scope 2");
        CustomAnalytics::spent_virtual_currency("coins", 50);
        ASSERT_TRUE(engine.service<eng::Analytics>()->flush());
    }
};

TEST_F(Analytics, EventsAreStoredWithTheirExactNamesAndParameters) {
    send_all();
    const auto events = stored(dir.path);
    ASSERT_EQ(events.size(), 6u); // spending sends nothing
    EXPECT_EQ(events[0].name, "PlayLoading");
    EXPECT_EQ(events[0].param, eng::EventParam::None);
    EXPECT_EQ(events[1].name, "M1__level_4");
    EXPECT_EQ(events[2].name, ""); // a level event without a name
    EXPECT_EQ(events[3].name, "7");
    EXPECT_EQ(events[4].name, "earn_virtual_currency");
    EXPECT_EQ(events[4].param, eng::EventParam::Int);
    EXPECT_EQ(events[4].param_name, "coins");
    EXPECT_EQ(events[4].int_value, 300);
    EXPECT_EQ(events[5].name, "item_updrade");
    EXPECT_EQ(events[5].param_name, "rifle");
    EXPECT_EQ(events[5].text_value, "scope 2");
    EXPECT_TRUE(log.contains("EventLoged - PlayLoading"));
}

TEST_F(Analytics, OnceTheEngineIsGoneTheCallsOnlyLog) {
    ASSERT_EQ(CustomAnalytics::sink(), engine.service<eng::Analytics>());
    {
        // This engine is destroyed at the closing brace while the fixture's engine still lives.
        // The sink must then be null and not fall back to the first engine's store.
        eng::Engine gone;
        install_game_services(gone, {});
    }
    EXPECT_EQ(CustomAnalytics::sink(), nullptr);
    CustomAnalytics::logDesignEvent("Leaving"); // must not reach a store that is gone
    EXPECT_TRUE(log.contains("EventLoged - Leaving"));
}

TEST_F(Analytics, SimPrintsTheStoredEvents) {
    const std::filesystem::path sim = std::filesystem::path(SNIPER_BIN_DIR) / "sniper-sim";
    if (!std::filesystem::exists(sim)) GTEST_SKIP() << "sniper-sim is not built";
    send_all();
    // The single quotes keep a path with spaces as one argument, since popen hands the command to
    // a shell.
    std::string cmd = "'";
    cmd.append(sim.string())
        .append("' --analytics --data-dir '")
        .append(dir.path.string())
        .append("'");
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    // A line longer than the buffer arrives in pieces of up to 511 characters; appending joins
    // them before the split into lines below.
    while (fgets(buf, sizeof buf, p))
        out += buf;
    // Zero means the program exited normally with code 0.
    EXPECT_EQ(pclose(p), 0);
    std::istringstream lines(out);
    std::vector<std::string> got;
    for (std::string l; std::getline(lines, l);)
        got.push_back(l);
    // One printed line per stored event, in sending order; the full output is shown if the count
    // differs.
    ASSERT_EQ(got.size(), 6u) << out;
    EXPECT_NE(got[0].find("\"name\":\"PlayLoading\""), std::string::npos);
    EXPECT_NE(got[4].find("\"params\":{\"coins\":300}"), std::string::npos);
    EXPECT_NE(got[5].find("\"params\":{\"rifle\":\"scope 2\"}"), std::string::npos);
}

} // namespace
