// Ads never stand in the player's way: a card is drawn over every banner and its Close is the
// top-most thing under the finger; a key on a card closes only the ad; banner slots are as
// large as they say, in canvas units, at every window size; the loading picture shows after
// an ad before the next scene replaces it; a fresh install sees no interstitial before its
// first mission has been played.
#include "services_fixture.h"

#include "engine/content/content.h"
#include "engine/input/input_service.h"
#include "engine/ui/rect_transform.h"
#include "game/services/AdCover.h"
#include "game/services/register.h"

namespace {

using servicestest::ServicesTest;

// What a screen does with Escape: go back a panel, unless an ad covers the screen.
struct EscapeProbe : eng::Component {
    int wentBack = 0;
    void on_update() override {
        const auto* in = engine().service<eng::InputService>();
        if (in && in->key_down("escape") && !ad_covers_screen(engine())) ++wentBack;
    }
};

struct AdCover : ServicesTest {
    eng::InputService* input = nullptr;
    eng::UiService* ui = nullptr;
    EscapeProbe* probe = nullptr;

    void begin(const servicestest::Fills& f = {}) {
        input = &engine.add_service(std::make_unique<eng::InputService>());
        start(f);
        ui = engine.service<eng::UiService>();
        probe = engine.scene().create_node("Panel")->add_component<EscapeProbe>();
        seconds(1); // every unit has answered
    }
    void press_escape() {
        input->key("escape", true);
        step();
        input->key("escape", false);
        step();
    }
    // Shows an interstitial and waits until its Close is offered.
    void card_with_close() {
        ads->ShowInterstitialAds();
        seconds(0.6 + view->closeAfterSeconds);
        ASSERT_EQ(card_unit(), "inter-high");
        ASSERT_TRUE(view->close_button()->active_self());
    }
};

TEST_F(AdCover, ACardHidesEveryBannerAndItsCloseIsTheTopMostControl) {
    begin();
    ads->ShowBanner1(eng::BannerSize::Smart, eng::AdPosition::TopLeft);
    ads->ShowBanner2(eng::BannerSize::Standard, eng::AdPosition::TopRight);
    seconds(1);
    ASSERT_EQ(view->banners_shown(), 2);

    ads->ShowInterstitialAds();
    step();
    EXPECT_EQ(view->banners_shown(), 0) << "the loading-ad cover shows no banner either";
    seconds(0.6 + view->closeAfterSeconds);
    EXPECT_EQ(view->banners_shown(), 0);
    const std::optional<eng::Vec2> close = ui->window_point_of("AdClose");
    ASSERT_TRUE(close);
    EXPECT_EQ(ui->node_at(*close), view->close_button());

    ASSERT_TRUE(ui->click("AdClose"));
    step();
    EXPECT_EQ(card_unit(), "");
    EXPECT_EQ(view->banners_shown(), 2) << "the banners come back with the game";
}

TEST_F(AdCover, EscapeOnACardClosesTheAdAndNothingElse) {
    begin();
    ads->ShowInterstitialAds();
    seconds(0.7); // the card is up, its Close not yet offered
    ASSERT_EQ(card_unit(), "inter-high");
    press_escape();
    EXPECT_EQ(card_unit(), "inter-high") << "before its Close shows, the key is only swallowed";
    EXPECT_EQ(probe->wentBack, 0);

    seconds(view->closeAfterSeconds);
    press_escape();
    EXPECT_EQ(card_unit(), "");
    EXPECT_EQ(probe->wentBack, 0) << "the press that closed the ad must not also go back";

    press_escape();
    EXPECT_EQ(probe->wentBack, 1) << "with the ad gone Escape is the screen's again";
}

TEST_F(AdCover, EscapeDuringTheLoadingAdCoverIsTheAds) {
    begin();
    ads->ShowInterstitialAds();
    step();
    ASSERT_TRUE(ads->loading_cover()->active_self());
    press_escape();
    EXPECT_EQ(probe->wentBack, 0);
}

struct SlotSize : AdCover, ::testing::WithParamInterface<eng::Vec2> {};

TEST_P(SlotSize, AMediumRectangleIs300By250CanvasUnitsInTheTopLeftCorner) {
    begin();
    ui->set_screen_size(static_cast<int>(GetParam().x), static_cast<int>(GetParam().y));
    ads->ShowBanner1(eng::BannerSize::MediumRectangle, eng::AdPosition::TopLeft);
    seconds(1);
    ASSERT_EQ(view->banners_shown(), 1);
    const eng::Node* strip = engine.find("HouseBanner");
    ASSERT_NE(strip, nullptr);
    const eng::UiRect r = ui->rect_of(*strip);
    EXPECT_NEAR(r.width(), 300, 0.5f);
    EXPECT_NEAR(r.height(), 250, 0.5f);
    // In window pixels it grows and shrinks with the canvas, like the dialog beside it.
    const float scale = ui->scale_of(*strip);
    const eng::UiRect w = ui->to_window(r, scale);
    EXPECT_NEAR(w.min.x, 0, 0.5f);
    EXPECT_NEAR(w.min.y, 0, 0.5f);
    EXPECT_NEAR(w.width(), 300 * scale, 1);
    EXPECT_NEAR(w.height(), 250 * scale, 1);
}

INSTANTIATE_TEST_SUITE_P(Windows, SlotSize,
                         ::testing::Values(eng::Vec2(1280, 720), eng::Vec2(2340, 1080),
                                           eng::Vec2(1024, 768)));

TEST_F(AdCover, AFreshInstallSeesNoInterstitialBeforeItsFirstMissionEnds) {
    prefs->delete_key(AdsHandler::kMissionsPlayedKey);
    begin();
    ads->ShowInterstitialAds();
    seconds(1);
    EXPECT_FALSE(ads->loading_cover()->active_self());
    EXPECT_EQ(card_unit(), "");

    AdsHandler::isGameStarted = true; // the first mission runs ...
    step();
    ads->ShowInterstitialAds();
    seconds(1);
    EXPECT_EQ(card_unit(), "");
    AdsHandler::isGameStarted = false; // ... and ends
    step();
    EXPECT_EQ(prefs->get_int(AdsHandler::kMissionsPlayedKey), 1);
    ads->ShowInterstitialAds();
    seconds(0.6);
    EXPECT_EQ(card_unit(), "inter-high");
}

TEST(AdsMissionsPlayed, ADamagedCountReadsAsNoMissionPlayed) {
    eng::MemoryPrefs store;
    EXPECT_EQ(AdsHandler::missions_played(store), 0);
    store.set_int(AdsHandler::kMissionsPlayedKey, -4);
    EXPECT_EQ(AdsHandler::missions_played(store), 0);
    store.set_string(AdsHandler::kMissionsPlayedKey, "many");
    EXPECT_EQ(AdsHandler::missions_played(store), 0);
    store.set_int(AdsHandler::kMissionsPlayedKey, 3);
    EXPECT_EQ(AdsHandler::missions_played(store), 3);
}

// The loading picture lives in the scene being left; the next scene must wait for the ad.
struct LoadingPicture : ServicesTest {
    std::unique_ptr<eng::ContentLibrary> content;

    void SetUp() override {
        eng::register_ui_types(engine.types());
        register_services_types(engine.types());
        content = std::make_unique<eng::ContentLibrary>(SNIPER_CONTENT_DIR, engine.types());
        ASSERT_TRUE(content->ok()) << content->error();
        engine.set_content(content.get());
        start();
        seconds(1);
    }
    bool still_the_old_scene() { return engine.find("LoadingPicture") != nullptr; }
};

TEST_F(LoadingPicture, ASceneLoadWaitsUntilTheAdIsGoneAndThePictureWasSeen) {
    engine.scene().create_node("LoadingPicture");
    ads->ShowInterstitialAds();
    seconds(0.7);
    ASSERT_EQ(card_unit(), "inter-high");
    ASSERT_TRUE(engine.load_scene("AdTest"));
    std::shared_ptr<eng::SceneLoad> background = engine.load_scene_async("AdTest");
    seconds(1);
    EXPECT_TRUE(still_the_old_scene()) << "held while the card covers the picture";
    ASSERT_TRUE(engine.service<eng::UiService>()->click("AdClose"));
    step();
    EXPECT_TRUE(still_the_old_scene()) << "the picture is drawn once the ad is gone";
    seconds(kLoadingPictureSeconds + 0.1);
    EXPECT_FALSE(still_the_old_scene());
    EXPECT_TRUE(background->done());
}

TEST_F(LoadingPicture, WithoutAnAdALoadGoesAheadAtOnce) {
    engine.scene().create_node("LoadingPicture");
    ASSERT_TRUE(engine.load_scene("AdTest"));
    step();
    EXPECT_FALSE(still_the_old_scene());
}

} // namespace
