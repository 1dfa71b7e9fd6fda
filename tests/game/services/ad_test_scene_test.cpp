// The "AdTest" scene: the panel's buttons, pressed as a player would, reach every banner slot,
// the interstitial and the rewarded video of the ads manager the scene carries.
#include "services_fixture.h"

#include "engine/content/content.h"
#include "engine/input/input_service.h"
#include "engine/ui/ui_service.h"
#include "game/services/TestAds.h"
#include "game/services/register.h"

namespace {

using servicestest::ServicesTest;

// Presses the test panel's buttons through the UI and compares what the ad network and the house
// ad view then show. SetUp depends on its order: types come before the library that uses them, the
// library's settings feed the game services, the ad units are configured once those services
// exist, and the scene loads last. The ads manager comes from the loaded scene, so ads and view
// are set only after a frame has run.
struct AdTestScene : ServicesTest {
    std::unique_ptr<eng::ContentLibrary> content;
    eng::UiService* ui = nullptr;

    void SetUp() override {
        eng::register_ui_types(engine.types());
        register_services_types(engine.types());
        content = std::make_unique<eng::ContentLibrary>(SNIPER_CONTENT_DIR, engine.types());
        ASSERT_TRUE(content->ok()) << content->error();
        engine.set_content(content.get());
        engine.add_service(std::make_unique<eng::InputService>());
        ui = &engine.add_service(std::make_unique<eng::UiService>());
        std::string error;
        ASSERT_TRUE(install_game_services(engine, content->settings(), {}, error)) << error;
        // Every unit fills at once, so each press shows what it asked for.
        AdsSettings* s = engine.service<AdsSettings>();
        // Three formats with three tiers make nine units. Each fills every time after 0.1 s, so
        // the High tier answers and no request falls through to a lower one.
        for (const AdTierIds* ids : {&s->banner, &s->interstitial, &s->rewarded})
            for (const std::string* id : {&ids->high, &ids->medium, &ids->all})
                engine.service<eng::AdNetwork>()->configure_unit({*id, 1, 0.1f});
        net = engine.service<eng::AdNetwork>();
        ASSERT_TRUE(engine.load_scene_now("AdTest", &error)) << error;
        step();
        ads = AdsHandler::Instance.get();
        ASSERT_NE(ads, nullptr);
        view = ads->get_component<HouseAdView>();
    }
    void press(const char* button) {
        // A failed assertion here leaves only press(), not the calling test. The half second that
        // follows is ample for the 0.1 s answer.
        ASSERT_TRUE(ui->click(button)) << button;
        seconds(0.5);
    }
};

TEST_F(AdTestScene, IsRegisteredWithBuildIndexThirteen) {
    EXPECT_EQ(content->scene_index("AdTest"), 13);
}

TEST_F(AdTestScene, ThreeSlotsAtOnceAndHideAllHidesThemAll) {
    press("ShowBannerTopLeft");
    press("ShowBannerTopRight");
    press("ShowBannerBottomLeft");
    const eng::AdDisplay d = net->display();
    ASSERT_EQ(d.banners.size(), 3u);
    // The display lists the banners in slot order, so the index tells which slot each button
    // filled.
    EXPECT_EQ(d.banners[0].position, eng::AdPosition::TopLeft);
    EXPECT_EQ(d.banners[1].position, eng::AdPosition::TopRight);
    EXPECT_EQ(d.banners[2].size, eng::BannerSize::MediumRectangle);
    EXPECT_EQ(view->banners_shown(), 3);
    press("HideAllBanners");
    EXPECT_TRUE(net->display().banners.empty());
    EXPECT_EQ(view->banners_shown(), 0);
}

TEST_F(AdTestScene, BottomCentreReplacesBottomLeftInSlotThree) {
    press("ShowBannerBottomLeft");
    // The id is kept because the next press overwrites adBanner3, and the test must show that the
    // old banner is gone from the network.
    const eng::AdId first = ads->adBanner3;
    press("ShowBannerBottomCenter");
    EXPECT_FALSE(net->exists(first));
    ASSERT_EQ(net->display().banners.size(), 1u);
    EXPECT_EQ(net->display().banners[0].position, eng::AdPosition::Bottom);
    EXPECT_EQ(net->display().banners[0].size, eng::BannerSize::Standard);
}

TEST_F(AdTestScene, InterstitialAndRewardedButtonsShowTheirCards) {
    press("TestAdsIntertstitial");
    // With the 0.5 s inside press() this makes 0.7 s, enough for the loading cover to lift and the
    // card to appear.
    seconds(0.2);
    EXPECT_EQ(card_unit(), "house-interstitial-high");
    EXPECT_TRUE(view->card()->active_self());
    // The interstitial closes by itself within this time, which leaves the card free for the
    // rewarded video.
    seconds(3);
    EXPECT_FALSE(view->card()->active_self());
    press("TestAdsRewarded");
    EXPECT_EQ(card_unit(), "house-rewarded-high");
}

TEST(AdTestPanel, WithoutAnAdsManagerTheButtonsDoNothing) {
    // The manager's instance is static, so one left by an earlier test has to be cleared for the
    // panel to find none.
    servicestest::reset_statics();
    eng::Engine engine;
    auto* panel = engine.new_scene("Panel").create_node("AdTestPanel")->add_component<TestAds>();
    panel->ShowBannerTopLeft();
    panel->TestAdsIntertstitial();
    panel->TestAdsRewarded();
    panel->HideAllBanners();
    engine.frame(1 / 60.0);
    EXPECT_FALSE(AdsHandler::Instance);
}

} // namespace
