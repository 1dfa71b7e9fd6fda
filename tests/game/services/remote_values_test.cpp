// RemoteValues: the ads delay rule for the "AdDelay" / "ShowAd" values that matter, the fetch
// handed over to the main thread, and fetches that fail, stall or never answer.
#include "services_fixture.h"

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>

namespace {

using servicestest::Fills;
using servicestest::ServicesTest;
using servicestest::TempDir;

// Answers with `values` once opened; until then the worker waits (or gives up when stopped).
class GatedSource final : public eng::RemoteSource {
public:
    explicit GatedSource(eng::RemoteValues values) : values_(std::move(values)) {}
    void open() {
        std::lock_guard lock(m_);
        open_ = true;
        cv_.notify_all();
    }
    eng::RemoteReply fetch(std::stop_token stop) override {
        std::unique_lock lock(m_);
        std::condition_variable_any cv;
        cv_.wait(lock, stop, [&] { return open_; });
        if (!open_) return {false, "stopped", {}};
        return {true, "", values_};
    }

private:
    eng::RemoteValues values_;
    std::mutex m_;
    std::condition_variable_any cv_;
    bool open_ = false;
};

// Never answers until asked to stop: a network that hangs.
class SilentSource final : public eng::RemoteSource {
public:
    eng::RemoteReply fetch(std::stop_token stop) override {
        std::mutex m;
        std::unique_lock lock(m);
        std::condition_variable_any cv;
        cv.wait(lock, stop, [] { return false; });
        return {false, "stopped", {}};
    }
};

struct Remote : ServicesTest {
    std::shared_ptr<GatedSource> source;

    // Starts the ads manager (which initialises the remote values) with these remote values
    // delivered at once.
    void start_with(eng::RemoteValues values) {
        source = std::make_shared<GatedSource>(std::move(values));
        source->open();
        GameServicesDesc d;
        d.remote_source = source;
        start({}, std::move(d));
        RemoteValues::Instance().config()->wait_for_answer(5);
        step();
    }
};

// ---------------------------------------------------------------- the delay rule

struct DelayCase {
    const char* name;
    std::optional<eng::RemoteValue> ad_delay; // none: offline, defaults only
    std::optional<eng::RemoteValue> show_ad;
    double first_true_after; // seconds after start the rule first says true
};

const DelayCase kDelays[] = {
    {"OfflineDefaultFive", std::nullopt, std::nullopt, 5},
    {"RemoteSixty", 60.0, std::nullopt, 60},
    {"RemoteSixtyWithShowAdOne", 60.0, 1.0, 60}, // "ShowAd" is not read by the rule
    {"RemoteZeroShowAdZero", 0.0, 0.0, 0},
    {"RemoteNumberAsText", "12.5", std::nullopt, 12.5},
    {"NegativeFallsBack", -3.0, std::nullopt, 5},
    {"TextFallsBack", "soon", std::nullopt, 5},
    {"NanTextFallsBack", "nan", std::nullopt, 5},
    {"InfinityTextFallsBack", "inf", std::nullopt, 5},
    {"FlagFallsBack", true, std::nullopt, 5},
};

struct DelayRule : Remote, ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayRule, TrueOnlyOnceTheDelayHasPassedThenRestarts) {
    const DelayCase& c = GetParam();
    eng::RemoteValues values;
    if (c.ad_delay) values["AdDelay"] = *c.ad_delay;
    if (c.show_ad) values["ShowAd"] = *c.show_ad;
    start_with(values);
    RemoteValues::setTime1ForAds(); // count from here, whatever the start took
    const double d = c.first_true_after;
    if (d > 0) {
        seconds(d - 0.1, 0.1);
        EXPECT_FALSE(RemoteValues::isDealayCompleteForAds()) << "just before the delay";
    }
    seconds(0.2, 0.1);
    EXPECT_TRUE(RemoteValues::isDealayCompleteForAds());
    if (d > 0) {
        EXPECT_FALSE(RemoteValues::isDealayCompleteForAds()) << "the interval restarted";
    }
    EXPECT_DOUBLE_EQ(RemoteValues::Instance().ad_delay_seconds(), d);
}

INSTANTIATE_TEST_SUITE_P(Values, DelayRule, ::testing::ValuesIn(kDelays),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(Remote, BeforeInitialisationTheRuleSaysTrueAndStartsTheInterval) {
    EXPECT_TRUE(RemoteValues::isDealayCompleteForAds());
    EXPECT_FALSE(RemoteValues::isDealayCompleteForAds());
}

TEST_F(Remote, OfflineTheFirstInterstitialWaitsForTheDefaultDelayAfterStart) {
    start(); // no data directory: no remote source, defaults only
    seconds(4.9, 0.1);
    EXPECT_FALSE(RemoteValues::isDealayCompleteForAds());
    seconds(0.3, 0.1);
    EXPECT_TRUE(RemoteValues::isDealayCompleteForAds());
    EXPECT_TRUE(log.contains("RemoteConfig::Fetching data..."));
    EXPECT_TRUE(log.contains("Value for Ad Delay is:5"));
}

TEST_F(Remote, RemoteTextsAreLoggedAsDataNeverAsAFormat) {
    start_with({{"AdDelay", "%s%n {0} %d"}});
    EXPECT_FALSE(RemoteValues::isDealayCompleteForAds());
    EXPECT_TRUE(log.contains("Getting Remote Value for Key: AdDelay Value:%s%n {0} %d"));
    EXPECT_TRUE(log.contains("is not a finite number"));
}

TEST_F(Remote, InitialisingTwiceFetchesOnce) {
    start();
    RemoteValues::Instance().iniliaze();
    EXPECT_EQ(lines_with("RemoteConfig::Fetching data..."), 1);
}

// ---------------------------------------------------------------- the fetch

TEST_F(Remote, FetchedValuesChangeOnlyOnTheMainThreadDuringAFrame) {
    source = std::make_shared<GatedSource>(eng::RemoteValues{{"AdDelay", 60.0}});
    GameServicesDesc d;
    d.remote_source = source;
    d.remote_waits_for_answers = false; // the worker answers on its own time here
    start({}, std::move(d));
    step(10);
    EXPECT_DOUBLE_EQ(RemoteValues::Instance().ad_delay_seconds(), 5); // still fetching

    source->open();
    ASSERT_TRUE(RemoteValues::Instance().config()->wait_for_answer(5));
    // The worker has answered, but nothing changed under the main thread yet.
    EXPECT_DOUBLE_EQ(RemoteValues::Instance().ad_delay_seconds(), 5);
    EXPECT_FALSE(log.contains("Fetch completed successfully!"));
    step();
    EXPECT_TRUE(log.contains("RemoteConfig::Fetch completed successfully!"));
    EXPECT_TRUE(log.contains(
        "RemoteConfig::Remote data loaded and ready (last fetch time 2024-05-01 12:00:"));
    EXPECT_DOUBLE_EQ(RemoteValues::Instance().ad_delay_seconds(), 60);
}

TEST_F(Remote, AMissingFileLeavesTheDefaults) {
    TempDir dir;
    GameServicesDesc d;
    d.data_dir = dir.path;
    start({}, std::move(d));
    RemoteValues::Instance().config()->wait_for_answer(5);
    step();
    EXPECT_TRUE(log.contains("RemoteConfig::Fetch encountered an error."));
    EXPECT_TRUE(log.contains("RemoteConfig::Fetch failed for unknown reason"));
    EXPECT_DOUBLE_EQ(RemoteValues::Instance().ad_delay_seconds(), 5);
}

TEST_F(Remote, TheRemoteFileInTheDataDirectoryIsRead) {
    TempDir dir;
    std::ofstream(dir.path / kRemoteConfigFileName) << R"({"AdDelay": 30, "ShowAd": 1})";
    GameServicesDesc d;
    d.data_dir = dir.path;
    start({}, std::move(d));
    RemoteValues::Instance().config()->wait_for_answer(5);
    step();
    EXPECT_DOUBLE_EQ(RemoteValues::Instance().ad_delay_seconds(), 30);
    EXPECT_DOUBLE_EQ(RemoteValues::Instance().getRemoteValue("ShowAd").as_double(), 1);
}

TEST_F(Remote, ANetworkThatNeverAnswersNeverHoldsAFrame) {
    GameServicesDesc d;
    d.remote_source = std::make_shared<SilentSource>();
    d.remote_timeout_seconds = 30;
    d.remote_waits_for_answers = false; // the worker answers on its own time here
    Fills never{.latency = 1e6f};       // ad loads that never answer either
    d.ads = desc_for(never).ads;
    start(never, std::move(d));
    ads->ShowBanner1(eng::BannerSize::Smart, eng::AdPosition::TopLeft);
    ads->ShowInterstitialAds();
    const uint64_t before = engine.time().frame_count;
    seconds(29, 0.25);
    EXPECT_EQ(engine.time().frame_count - before, 116u);
    EXPECT_FALSE(log.contains("Fetch encountered an error."));
    EXPECT_TRUE(net->display().banners.empty());
    EXPECT_EQ(card_unit(), "");
    EXPECT_FALSE(ads->loading_cover()->active_self());
    seconds(2, 0.25);
    EXPECT_TRUE(log.contains("RemoteConfig::Fetch encountered an error."));
    EXPECT_DOUBLE_EQ(RemoteValues::Instance().ad_delay_seconds(), 5);
}

} // namespace
