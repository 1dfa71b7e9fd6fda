/*
 * Drives an ad network by hand: time moves only by what is passed to update, so latencies and play
 * times are exact and nothing sleeps. Requests such as load and show are made first, and their
 * results arrive as listener callbacks during later updates. Recorder writes those callbacks into
 * one list, which lets a test compare their content and order together. What is on screen is read
 * separately, through display.
 */
#include "engine/sdk/ad_network.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

// The callbacks hold a pointer to this object, so it must not be moved or destroyed while events
// can still arrive. The tag is copied into each callback, so one Recorder can tell several
// listeners apart.
struct Recorder {
    std::vector<std::string> events;
    AdListener listener(const std::string& tag) {
        return {.loaded = [this, tag] { events.push_back(tag + " loaded"); },
                .failed = [this,
                           tag](const std::string& m) { events.push_back(tag + " failed: " + m); },
                .opened = [this, tag] { events.push_back(tag + " opened"); },
                .closed = [this, tag] { events.push_back(tag + " closed"); },
                .rewarded =
                    [this, tag](const std::string& type, double amount) {
                        // The cast drops the decimals, so 25.0 is recorded as "25" and not as
                        // "25.000000".
                        events.push_back(tag + " rewarded " + type + " " +
                                         std::to_string(static_cast<int>(amount)));
                    }};
    }
};

// Fill rates of 1 and 0 make the outcome certain whatever the seed; only "half" depends on it.
// That unit also has no latency, so a single update of any length is enough for its answer.
AdNetworkDesc desc(uint64_t seed = 1) {
    return {.seed = seed,
            .units = {{.unit_id = "full", .fill_rate = 1, .latency_seconds = 0.5f},
                      {.unit_id = "never", .fill_rate = 0, .latency_seconds = 0.2f},
                      {.unit_id = "half", .fill_rate = 0.5f, .latency_seconds = 0}},
            .rewarded_seconds = 2,
            .reward_type = "coins",
            .reward_amount = 25};
}

// Steps of 0.1 seconds; adding 0.5 before the cast rounds to the nearest step, so 0.4 gives four
// updates even if the product lands just below 4. Less than 0.05 seconds gives no update at all.
void pump(AdNetwork& ads, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5f); ++i)
        ads.update(0.1f);
}

TEST(AdNetworkTest, LoadsAnswerAfterLatencyOnUpdateOnly) {
    AdNetwork ads(desc());
    Recorder rec;
    AdId b = ads.create_banner("full", BannerSize::Standard, AdPosition::TopLeft);
    ads.add_listener(b, rec.listener("b"));
    ads.load(b);
    EXPECT_TRUE(ads.is_loading(b));
    // Four steps stop at 0.4 of the 0.5 seconds of latency, and the fifth step below completes it.
    pump(ads, 0.4f);
    EXPECT_TRUE(rec.events.empty());
    EXPECT_TRUE(ads.display().banners.empty());
    pump(ads, 0.1f);
    EXPECT_EQ(rec.events, std::vector<std::string>{"b loaded"});
    // A loaded banner shows itself.
    ASSERT_EQ(ads.display().banners.size(), 1u);
    EXPECT_EQ(ads.display().banners[0].id, b);
}

TEST(AdNetworkTest, FailuresAndUnknownUnitsReportAMessage) {
    AdNetwork ads(desc());
    Recorder rec;
    LogCapture log;
    AdId i = ads.create_interstitial("never");
    AdId u = ads.create_interstitial("nobody-configured-this");
    ads.add_listener(i, rec.listener("i"));
    ads.add_listener(u, rec.listener("u"));
    ads.load(i);
    ads.load(u);
    EXPECT_TRUE(log.contains("nobody-configured-this"));
    EXPECT_TRUE(rec.events.empty()); // never from inside the call
    pump(ads, 0.3f);
    // The unknown unit answers first although it was loaded second, because "never" has its 0.2
    // seconds to wait.
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"u failed: ad unit not configured: nobody-configured-this",
                                        "i failed: no fill"}));
    ads.show(i); // not ready: ignored
    EXPECT_FALSE(ads.display().card);
}

TEST(AdNetworkTest, FillIsDeterministicUnderTheSeed) {
    auto run = [](uint64_t seed) {
        AdNetwork ads(desc(seed));
        std::string fills;
        AdId b = ads.create_banner("half", BannerSize::Smart, AdPosition::Top);
        ads.add_listener(b, {.loaded = [&] { fills += '1'; },
                             .failed = [&](const std::string&) { fills += '0'; }});
        // Each load is answered by the one update after it, so 32 rounds must give exactly 32
        // characters. A missing or doubled answer would show in the length.
        for (int k = 0; k < 32; ++k) {
            ads.load(b);
            ads.update(0.01f);
        }
        return fills;
    };
    EXPECT_EQ(run(5), run(5));
    EXPECT_NE(run(5), run(6));
    const std::string s = run(5);
    EXPECT_EQ(s.size(), 32u);
    // Both outcomes must occur, or equal strings for equal seeds would prove nothing.
    EXPECT_NE(s.find('0'), std::string::npos);
    EXPECT_NE(s.find('1'), std::string::npos);
}

// The numbers belong to a 1280 x 720 screen, which desc leaves at its default. For a 320 x 50
// banner, right is 1280 - 320 = 960, centered is 960 / 2 = 480 and bottom is 720 - 50 = 670.
TEST(AdNetworkTest, BannerRectanglesForEverySizeAndPosition) {
    AdNetwork ads(desc());
    struct Case {
        BannerSize size;
        AdPosition pos;
        float x, y, w, h;
    } cases[] = {
        {BannerSize::Standard, AdPosition::TopLeft, 0, 0, 320, 50},
        {BannerSize::Standard, AdPosition::TopRight, 960, 0, 320, 50},
        {BannerSize::Standard, AdPosition::Bottom, 480, 670, 320, 50},
        {BannerSize::MediumRectangle, AdPosition::BottomLeft, 0, 470, 300, 250},
        {BannerSize::MediumRectangle, AdPosition::BottomRight, 980, 470, 300, 250},
        {BannerSize::MediumRectangle, AdPosition::Center, 490, 235, 300, 250},
        {BannerSize::Smart, AdPosition::Top, 0, 0, 1280, 50},
    };
    for (const Case& c : cases) {
        AdId b = ads.create_banner("full", c.size, c.pos);
        ads.load(b);
        pump(ads, 0.5f);
        const AdDisplay d = ads.display();
        ASSERT_EQ(d.banners.size(), 1u);
        const BannerView& v = d.banners[0];
        EXPECT_EQ(v.x, c.x);
        EXPECT_EQ(v.y, c.y);
        EXPECT_EQ(v.width, c.w);
        EXPECT_EQ(v.height, c.h);
        // Without this the next round would show two banners and fail the size check.
        ads.destroy(b);
        EXPECT_FALSE(ads.exists(b));
    }
}

TEST(AdNetworkTest, HideShowAndDestroyWhileLoading) {
    AdNetwork ads(desc());
    Recorder rec;
    AdId a = ads.create_banner("full", BannerSize::Standard, AdPosition::Top);
    AdId b = ads.create_banner("full", BannerSize::Standard, AdPosition::Bottom);
    ads.add_listener(b, rec.listener("b"));
    ads.load(a);
    ads.load(b);
    ads.hide(a); // hidden while loading: stays hidden once loaded
    ads.destroy(b);
    // One second is well past the 0.5 seconds of latency, so both loads would have been answered
    // by now.
    pump(ads, 1);
    EXPECT_TRUE(rec.events.empty()); // a destroyed ad reports nothing
    EXPECT_TRUE(ads.display().banners.empty());
    ads.show(a);
    EXPECT_EQ(ads.display().banners.size(), 1u);
    ads.hide(a);
    EXPECT_TRUE(ads.display().banners.empty());
    // A stale id after its slot is reused reaches nothing.
    AdId c = ads.create_banner("full", BannerSize::Standard, AdPosition::Top);
    // The new ad takes the slot b left behind, so the slot number alone cannot tell them apart.
    // Loading through the old id must not start a load on c.
    EXPECT_EQ(c.slot, b.slot);
    ads.load(b);
    EXPECT_FALSE(ads.is_loading(c));
}

TEST(AdNetworkTest, InterstitialShowsOncePerLoad) {
    AdNetwork ads(desc());
    Recorder rec;
    AdId i = ads.create_interstitial("full");
    ads.add_listener(i, rec.listener("i"));
    ads.load(i);
    pump(ads, 0.5f);
    ads.show(i);
    ads.update(0.1f);
    ASSERT_TRUE(ads.display().card);
    EXPECT_EQ(ads.display().card->format, AdFormat::Interstitial);
    pump(ads, 1);
    // One step after show and ten more from pump: 0.1 + 1.0 = 1.1 seconds.
    EXPECT_NEAR(ads.display().card->elapsed_seconds, 1.1f, 1e-4);
    ads.close_card();
    ads.update(0);
    ads.show(i); // used up
    // A zero step gives a wrongly accepted show its chance to open a card, without adding any play
    // time.
    ads.update(0);
    EXPECT_FALSE(ads.display().card);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"i loaded", "i opened", "i closed"}));
}

TEST(AdNetworkTest, RewardedPaysOnceAfterPlayingAndListenersSwap) {
    AdNetwork ads(desc());
    Recorder high, all;
    AdId r = ads.rewarded();
    EXPECT_EQ(ads.rewarded(), r); // one shared object
    const AdListenerId h = ads.add_listener(r, high.listener("high"));
    // The rewarded ad gets its unit with each load, so the same object can fail on one unit and
    // then fill from another.
    ads.load(r, "never");
    pump(ads, 0.2f);
    EXPECT_EQ(high.events, std::vector<std::string>{"high failed: no fill"});
    ads.remove_listener(h);
    ads.add_listener(r, all.listener("all"));
    ads.load(r, "full");
    pump(ads, 0.5f);
    ads.show(r);
    ads.close_card(); // closed early: no reward
    // Five seconds is more than the 2 seconds needed for the reward, but the card is already
    // closed, so this time must not count.
    ads.update(5);
    ads.load(r, "full");
    pump(ads, 0.5f);
    ads.show(r);
    ads.show(r); // a second show while the card plays is ignored
    // The card passes the 2 second mark and stays up for another second; the reward must still
    // come only once, and before the close.
    pump(ads, 3);
    ads.close_card();
    ads.update(0);
    EXPECT_EQ(high.events.size(), 1u);
    EXPECT_EQ(all.events,
              (std::vector<std::string>{"all loaded", "all opened", "all closed", "all loaded",
                                        "all opened", "all rewarded coins 25", "all closed"}));
}

TEST(AdNetworkTest, HandlersMayRequestTheNextTierFromInsideACallback) {
    AdNetwork ads(desc());
    std::vector<std::string> log;
    AdId slot;
    // A std::function, because the failed handler calls request again by name. The handlers run
    // after request has returned, so they copy tier, while slot, log and request outlive them in
    // the test body.
    std::function<void(const std::string&, int)> request = [&](const std::string& unit, int tier) {
        // On a retry this destroys the ad whose failed handler is still running, so the network
        // must cope with losing an ad in the middle of a callback. The handler itself reads none
        // of its captures after calling request. On the first call slot is still unset and nothing
        // is destroyed.
        if (slot) ads.destroy(slot);
        slot = ads.create_banner(unit, BannerSize::Standard, AdPosition::TopLeft);
        ads.add_listener(slot,
                         {.loaded = [&, tier] { log.push_back("loaded " + std::to_string(tier)); },
                          .failed =
                              [&, tier](const std::string&) {
                                  log.push_back("failed " + std::to_string(tier));
                                  if (tier == 0)
                                      request("never", 1);
                                  else if (tier == 1)
                                      request("full", 2);
                              }});
        ads.load(slot);
    };
    request("never", 0);
    // Two failures at 0.2 seconds and one load at 0.5 need about 0.9 seconds, so the whole chain
    // fits.
    pump(ads, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"failed 0", "failed 1", "loaded 2"}));
}

TEST(AdNetworkTest, InitializeReportsFromUpdate) {
    AdNetwork ads({.init_seconds = 0.3f});
    bool done = false;
    ads.initialize([&] { done = true; });
    pump(ads, 0.2f);
    EXPECT_FALSE(done);
    pump(ads, 0.1f);
    EXPECT_TRUE(done);
    EXPECT_TRUE(ads.initialized());
}

} // namespace
