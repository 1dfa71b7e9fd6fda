// AdsHandler: the High -> Medium -> All waterfall of every ad format, the cover before an
// interstitial, rewards, the voice-over timer, and the manager's single persistent instance.
#include "services_fixture.h"

#include "engine/audio/audio_service.h"
#include "engine/audio/clip.h"
#include "engine/ui/graphic.h"

#include <array>

namespace {

using servicestest::Fills;
using servicestest::ServicesTest;

// ---------------------------------------------------------------- waterfall, every format

struct WaterfallCase {
    // Becomes the end of the generated test name, so it must be unique and made of letters and
    // digits.
    const char* name;
    // Fill rates of High, Medium and All in that order: 1 always fills, 0 always fails.
    Fills fills;
    int served; // tier that ends up served: 0 High, 1 Medium, 2 All, -1 none
};

// The first tier that fills ends the waterfall, so these four rows cover each possible outcome. A
// lower tier's rate does not matter once a higher one has filled.
const WaterfallCase kWaterfall[] = {
    {"HighFills", {1, 1, 1}, 0},
    {"HighFailsThenMedium", {0, 1, 1}, 1},
    {"BothFailThenAll", {0, 0, 1}, 2},
    {"AllFail", {0, 0, 0}, -1},
};

struct Waterfall : ServicesTest, ::testing::WithParamInterface<WaterfallCase> {};

// Follows the fall from tier to tier through the log, then checks that the network and the view
// agree on the banner that was served.
TEST_P(Waterfall, BannerSlotOneRunsDownTheTiers) {
    const WaterfallCase& c = GetParam();
    start(c.fills);
    ads->ShowBanner1(eng::BannerSize::Smart, eng::AdPosition::TopLeft);
    seconds(2);
    // The log tells the tiers apart by suffix: none for High, A for Medium and B for All.
    const std::array<const char*, 3> loaded = {"Banner1 HandleAdLoaded event received.",
                                               "Banner1A HandleAdLoaded event received.",
                                               "Banner1B HandleAdLoaded event received."};
    const std::array<const char*, 3> failed = {
        "Banner1 Failed to load: ", "Banner1A Failed to load: ", "Banner1B Failed to load: "};
    // The last tier that gets asked. With served = 1 it is 1: tier 0 logs a failure, tier 1 logs a
    // load and tier 2 stays silent. With served = -1 it is 2, and all three log a failure.
    const int last = c.served < 0 ? 2 : c.served;
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(lines_with(failed[t]), t < last || c.served < 0 ? 1 : 0) << t;
        EXPECT_EQ(lines_with(loaded[t]), t == c.served ? 1 : 0) << t;
    }
    const eng::AdDisplay d = net->display();
    static const char* units[] = {"banner-high", "banner-med", "banner-all"};
    if (c.served >= 0) {
        ASSERT_EQ(d.banners.size(), 1u);
        EXPECT_EQ(d.banners[0].unit_id, units[c.served]);
        EXPECT_EQ(d.banners[0].size, eng::BannerSize::Smart);
        EXPECT_EQ(view->banners_shown(), 1);
    } else {
        EXPECT_TRUE(d.banners.empty());
        EXPECT_TRUE(net->exists(ads->adBanner1)); // the slot keeps its failed banner
        EXPECT_FALSE(net->is_loaded(ads->adBanner1));
        // Hiding must also work on a slot whose banner never loaded.
        ads->HideBannerAds();
        step();
        EXPECT_EQ(view->banners_shown(), 0);
    }
}

TEST_P(Waterfall, InterstitialRunsDownTheTiersAndShowsAfterTheCover) {
    const WaterfallCase& c = GetParam();
    start(c.fills);
    seconds(2); // the start request runs its course
    ads->ShowInterstitialAds();
    // The cover is up as soon as the call returns, before any frame has run.
    EXPECT_TRUE(ads->loading_cover()->active_self());
    seconds(0.6);
    EXPECT_FALSE(ads->loading_cover()->active_self());
    static const char* units[] = {"inter-high", "inter-med", "inter-all"};
    EXPECT_EQ(card_unit(), c.served >= 0 ? units[c.served] : "");
    EXPECT_EQ(view->card()->active_self(), c.served >= 0);
    // The All tier is asked only after High and Medium have failed, so its failure line belongs to
    // the AllFail row alone.
    EXPECT_EQ(lines_with("InterstitialAll Failed to load: "), c.served < 0 ? 1 : 0);
    // A fresh High request was made for next time.
    ASSERT_TRUE(ads->interstitialAd);
    EXPECT_EQ(*net->unit_of(ads->interstitialAd), "inter-high");
}

// The video is requested at start and not by the show call, so the load messages are checked
// before ShowRewardedAds().
TEST_P(Waterfall, RewardedVideoRunsDownTheTiers) {
    const WaterfallCase& c = GetParam();
    start(c.fills);
    seconds(2);
    EXPECT_EQ(lines_with("HandleRewardHighBasedVideoLoaded event received."),
              c.served == 0 ? 1 : 0);
    // Medium and All log the same loaded message, so it is expected once when served is 1 or 2.
    // The card's unit below tells those two apart.
    EXPECT_EQ(lines_with("HandleRewardAllBasedVideoLoaded event received."), c.served > 0 ? 1 : 0);
    EXPECT_EQ(lines_with("HandleRewardHighBasedVideoFailedToLoad event received with message: "),
              c.served != 0 ? 1 : 0);
    ads->ShowRewardedAds();
    step();
    static const char* units[] = {"reward-high", "reward-med", "reward-all"};
    EXPECT_EQ(card_unit(), c.served >= 0 ? units[c.served] : "");
}

// The lambda puts each row's name in the test name in place of its index.
INSTANTIATE_TEST_SUITE_P(Fills, Waterfall, ::testing::ValuesIn(kWaterfall),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// High is asked at 0 s and fails at 0.5 s, between the checks at 0.45 and 0.55 s. Medium is asked
// only then and answers near 1.0 s, so its banner is there at 1.05 s. Asking the tiers side by
// side would show it too early.
TEST_F(ServicesTest, EachTierAnswersAfterItsOwnLatency) {
    start({.high = 0, .medium = 1, .all = 1, .latency = 0.5f});
    ads->ShowBanner1(eng::BannerSize::Standard, eng::AdPosition::TopLeft);
    seconds(0.45);
    EXPECT_EQ(lines_with("Banner1 Failed to load: "), 0);
    seconds(0.1);
    EXPECT_EQ(lines_with("Banner1 Failed to load: "), 1);
    EXPECT_TRUE(net->display().banners.empty());
    seconds(0.5);
    EXPECT_EQ(net->display().banners.size(), 1u);
}

TEST_F(ServicesTest, ShowBannerTwiceReplacesTheBannerWithANewHighRequest) {
    start();
    ads->ShowBanner1(eng::BannerSize::Smart, eng::AdPosition::TopLeft);
    seconds(1);
    const eng::AdId first = ads->adBanner1;
    ads->ShowBanner1(eng::BannerSize::MediumRectangle, eng::AdPosition::TopLeft);
    // No frame has run since the second call, so the old banner is removed within the call itself
    // and not when the new one loads.
    EXPECT_FALSE(net->exists(first));
    EXPECT_EQ(ads->banner1Size, eng::BannerSize::MediumRectangle);
    EXPECT_EQ(*net->unit_of(ads->adBanner1), "banner-high");
    seconds(1);
    ASSERT_EQ(net->display().banners.size(), 1u);
    EXPECT_EQ(net->display().banners[0].size, eng::BannerSize::MediumRectangle);
}

// The slot remembers what was asked for, and the lower tiers reuse it. Two failures make sure that
// the banner on display comes from a fallback.
TEST_F(ServicesTest, AFallbackKeepsTheSizeAndPositionOfTheRequest) {
    start({.high = 0, .medium = 0, .all = 1});
    ads->ShowBanner2(eng::BannerSize::Standard, eng::AdPosition::TopRight);
    seconds(2);
    ASSERT_EQ(net->display().banners.size(), 1u);
    const eng::BannerView b = net->display().banners[0];
    EXPECT_EQ(b.unit_id, "banner-all");
    EXPECT_EQ(b.position, eng::AdPosition::TopRight);
    // A standard banner is 320 wide, so at the right edge of a 1280 canvas it starts at x = 960.
    EXPECT_FLOAT_EQ(b.x, 1280 - 320);
}

// ---------------------------------------------------------------- interstitial

TEST_F(ServicesTest, TheCoverLiftsOnRealTimeWhileTheGameIsFrozen) {
    start();
    seconds(1);
    engine.set_time_scale(0); // consent dialog or pause
    ads->ShowInterstitialAds();
    // The checks at 0.4 s and 0.6 s bracket the moment the cover lifts. Game time is stopped, so a
    // cover counting on it would still be up at the second check.
    seconds(0.4);
    EXPECT_TRUE(ads->loading_cover()->active_self());
    EXPECT_EQ(card_unit(), "");
    seconds(0.2);
    EXPECT_FALSE(ads->loading_cover()->active_self());
    EXPECT_EQ(card_unit(), "inter-high");
    // The card plays on real time too and closes itself.
    seconds(3.1);
    EXPECT_EQ(card_unit(), "");
    EXPECT_FALSE(view->card()->active_self());
}

TEST_F(ServicesTest, HighFailureThenMediumSuccessShowsMediumAndRequestsHighAgain) {
    start({.high = 0, .medium = 1});
    // Leaves time for High to fail and for Medium to answer, so an ad is ready when the show call
    // comes.
    seconds(1.5);
    ads->ShowInterstitialAds();
    seconds(0.6);
    EXPECT_EQ(card_unit(), "inter-med");
    // The manager already holds its next High request while the card still plays the Medium ad, so
    // interstitialAd no longer names the ad on screen.
    EXPECT_EQ(*net->unit_of(ads->interstitialAd), "inter-high");
    // The shown ad stays on screen although it was replaced as the current request.
    seconds(1);
    EXPECT_EQ(card_unit(), "inter-med");
}

TEST_F(ServicesTest, WhileAnAdIsLoadingNoCoverAndNothingShows) {
    start();
    seconds(1);
    // The first second has made an interstitial ready, so this flag alone is what holds the show
    // back.
    ads->isAdLoading = true;
    ads->ShowInterstitialAds();
    EXPECT_FALSE(ads->loading_cover()->active_self());
    seconds(1);
    EXPECT_EQ(card_unit(), "");
}

TEST_F(ServicesTest, AnInterstitialNotReadyYetIsSkippedAndTheGameRuns) {
    // A latency of 5 s means that no tier has answered by the time of the checks.
    start({.latency = 5});
    ads->ShowInterstitialAds();
    seconds(1);
    EXPECT_EQ(card_unit(), "");
    EXPECT_FALSE(ads->loading_cover()->active_self());
}

// ---------------------------------------------------------------- rewarded video

struct Rewards : ServicesTest {
    int paid = 0;
    void store_reward() {
        // The callback is static and captures this fixture, so it must not be called after the
        // test has ended.
        AdsHandler::rewardUserAfterVideoWatch = [this] { ++paid; };
    }
};

// Closing early must pay nothing, not even later, and must leave the stored reward in place for
// the next video.
TEST_F(Rewards, PaidOnlyWhenTheVideoRanToTheEnd) {
    store_reward();
    start();
    seconds(1);
    ads->ShowRewardedAds();
    seconds(3.2);
    // The reward falls due 5 s into the video. After 3.2 s there are 1.8 s left, which the text
    // rounds up to 2.
    EXPECT_EQ(view->card_status()->text(), "Reward in 2 s");
    ASSERT_TRUE(view->close_button()->active_self());
    engine.service<eng::UiService>()->click("AdClose"); // the player gives up early
    step();
    EXPECT_EQ(card_unit(), "");
    // Waits out the length of a whole video, so a reward still running behind the closed card
    // would show up as paid.
    seconds(5);
    EXPECT_EQ(paid, 0);
    EXPECT_FALSE(log.contains("Wow Rewarded to player successfully!"));

    ads->ShowRewardedAds();
    seconds(5.1);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(lines_with("HandleRewardBasedVideoRewarded event received for 100 coins"), 1);
    EXPECT_EQ(lines_with("Wow Rewarded to player successfully!"), 1);
    EXPECT_EQ(view->card_status()->text(), "Reward earned!");
}

// The repeats come once in the same frame and once a frame later, while the video is already up.
// Neither may start a second payment.
TEST_F(Rewards, SeveralShowCallsPayOneRewardOnce) {
    store_reward();
    start();
    seconds(1);
    ads->ShowRewardedAds();
    ads->ShowRewardedAds();
    step();
    ads->ShowRewardedAds();
    seconds(8);
    EXPECT_EQ(paid, 1);
}

// The network still reports the video as watched, so its event is logged once. With no callback
// stored, the card must not mention a reward at any point, and the log says that nothing was
// granted.
TEST_F(Rewards, WithoutAStoredRewardNothingIsGrantedOrPromised) {
    start();
    seconds(1);
    ads->ShowRewardedAds();
    step();
    EXPECT_FALSE(AdsHandler::reward_offered());
    EXPECT_EQ(view->card_status()->text().find("Reward"), std::string::npos);
    seconds(5.1);
    EXPECT_EQ(lines_with("HandleRewardBasedVideoRewarded event received for"), 1);
    EXPECT_FALSE(log.contains("Wow Rewarded to player successfully!"));
    EXPECT_TRUE(log.contains("no reward was stored, nothing granted"));
    EXPECT_EQ(view->card_status()->text(), "Thanks for watching!");
}

// ---------------------------------------------------------------- voice-over timer

struct VoiceTimer : ServicesTest {
    eng::AudioService* audio = nullptr;
    SoundManagerTerrorist* voices = nullptr;

    void start_with_voices(bool is_sound = true) {
        // Audio goes in before start(), while the voice player is created after it, in the scene
        // that is current by then.
        audio = &eng::install_audio(engine);
        audio->add_clip(eng::make_clip("loop", std::vector<float>(48000, 0.1f)));
        // These clips are twice as long as the loop, so a voice started by the timer is still
        // sounding when it is counted up to half a second later.
        for (int i = 1; i <= 6; ++i)
            audio->add_clip(
                eng::make_clip("v" + std::to_string(i), std::vector<float>(96000, 0.2f)));
        start();
        eng::Node* n = engine.scene().create_node("VoicePlayer");
        auto* src = n->add_component<eng::AudioSource>();
        src->clip = "loop";
        src->loop = true;
        voices = n->add_component<SoundManagerTerrorist>();
        voices->isSound = is_sound;
        voices->voiceover1 = "v1", voices->voiceover2 = "v2", voices->voiceover3 = "v3";
        voices->voiceover4 = "v4", voices->voiceover5 = "v5", voices->voiceover6 = "v6";
        step();
    }
    // Voices sounding on the player's source: the loop is one.
    uint32_t voices_sounding() const { return audio->voices_in_use(); }
};

// The timer is due at 50 s and again at 150 s of game time. The checks stand at 49.5 and 50.5 s,
// then at 148.5 and 150.5 s, with a pause between that must not count. Frames of a quarter second
// keep the long waits short to run.
TEST_F(VoiceTimer, FirstCheckAtFiftySecondsThenEveryHundredOnGameTime) {
    start_with_voices();
    AdsHandler::isGameStarted = true;
    // Mutes the player beforehand, so that the timer's unmuting can be seen. The same call is
    // repeated before the second firing.
    voices->PlaySFXSound(false);
    seconds(49.5, 0.25);
    EXPECT_TRUE(voices->muted());
    EXPECT_EQ(voices_sounding(), 1u);
    seconds(1, 0.25);
    EXPECT_FALSE(voices->muted()); // the timer brought the player back for the voice
    EXPECT_EQ(voices_sounding(), 2u);

    engine.set_time_scale(0); // paused: the timer stands still
    seconds(200, 0.25);
    engine.set_time_scale(1);
    voices->PlaySFXSound(false);
    seconds(98, 0.25); // 148.5 s of game time
    EXPECT_TRUE(voices->muted());
    seconds(2, 0.25);
    EXPECT_FALSE(voices->muted());
}

// The timer still fires at 50 s, but with no mission running it mutes the player and starts no
// voice, so only the loop is counted.
TEST_F(VoiceTimer, OutsideAMissionTheTimerMutesAndPlaysNothing) {
    start_with_voices();
    AdsHandler::isGameStarted = false;
    seconds(50.5, 0.25);
    EXPECT_TRUE(voices->muted());
    EXPECT_EQ(voices_sounding(), 1u);
}

TEST_F(VoiceTimer, TheTimerNeverUnmutesAPlayerSwitchedOff) {
    start_with_voices();
    // Unlike PlaySFXSound(false), which the timer may undo, this also clears isSound, and the
    // timer respects that.
    voices->PlayMuteSound();
    AdsHandler::isGameStarted = true;
    seconds(50.5, 0.25);
    EXPECT_TRUE(voices->muted());
    EXPECT_FALSE(voices->isSound);
}

TEST_F(VoiceTimer, WithoutAVoicePlayerTheTimerSkipsTheCalls) {
    start();
    AdsHandler::isGameStarted = true;
    // Long enough to pass both the 50 s and the 150 s firing. The call must still be pending
    // afterwards, so a missing player does not end the timer.
    seconds(151, 0.25);
    EXPECT_TRUE(ads->is_delayed("PlayVoiceOvers"));
}

// ---------------------------------------------------------------- one persistent manager

TEST_F(ServicesTest, TheManagerPersistsAndADuplicateRemovesItself) {
    start();
    eng::Node* first = ads->node();
    // Being in the persistent scene is what lets the first manager survive the new_scene() call
    // below.
    EXPECT_EQ(first->scene(), &engine.persistent_scene());
    eng::Scene& next = engine.new_scene("Menu again");
    auto* second = next.create_node("AdsManager")->add_component<AdsHandler>();
    // A handle reads empty once its component is destroyed, whereas the raw pointer could no
    // longer be examined.
    const eng::Handle<AdsHandler> second_handle(second);
    step(2);
    EXPECT_FALSE(second_handle);
    EXPECT_EQ(AdsHandler::Instance.get(), ads);
    EXPECT_TRUE(log.contains("removes itself"));
    // Its requests were never made: the first manager's interstitial is the only one.
    EXPECT_EQ(*net->unit_of(ads->interstitialAd), "inter-high");

    engine.destroy(first);
    // The frame carries out the removal before the instance is read.
    step();
    EXPECT_FALSE(AdsHandler::Instance); // reads empty once its object is gone
}

// Builds the manager without start(), so the engine has no ad network. Each call has to return
// quietly and leave the slots empty.
TEST_F(ServicesTest, WithoutAnAdNetworkEveryCallIsSkipped) {
    eng::Scene& s = engine.new_scene("Alone");
    ads = s.create_node("AdsManager")->add_component<AdsHandler>();
    step();
    ads->ShowBanner1(eng::BannerSize::Smart, eng::AdPosition::TopLeft);
    ads->ShowInterstitialAds();
    ads->ShowRewardedAds();
    seconds(1);
    EXPECT_FALSE(ads->adBanner1);
    EXPECT_TRUE(log.contains("no ad network installed"));
}

TEST_F(ServicesTest, EmptyIdsInTheSceneTakeTheSettingsIds) {
    engine.add_service(std::make_unique<eng::UiService>());
    install_game_services(engine, desc_for({}));
    eng::Scene& s = engine.new_scene("Menu");
    ads = s.create_node("AdsManager")->add_component<AdsHandler>();
    // Set before the first frame, when the manager fills in its ids. An id given in the scene
    // stays, and the empty ones are taken from the settings.
    ads->bannerIdHigh = "scene-banner";
    step();
    EXPECT_EQ(ads->bannerIdHigh, "scene-banner");
    EXPECT_EQ(ads->bannerIdMed, "banner-med");
    EXPECT_EQ(ads->rewardedIdAll, "reward-all");
}

} // namespace
