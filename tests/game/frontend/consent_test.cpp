// The consent dialog: it holds the game until accepted once; leaving quits and asks again.
#include "frontend_fixture.h"

#include "game/frontend/GdprPopup.h"

namespace {

using fetest::FrontendTest;

// Fixture that puts the popup into a fresh menu scene. The prefs belong to the base fixture and
// live through repeated calls of start, so a second call acts like the next launch with the stored
// answer kept.
struct Consent : FrontendTest {
    GdprPopup* popup = nullptr;
    eng::Node *panel = nullptr, *withdraw = nullptr;

    void start() {
        engine.new_scene("MainMenu", 0);
        eng::Node* root = node("Consent");
        panel = node("Gdpr Panel", root);
        // Both panels start hidden, so a panel seen active later was opened by the popup.
        panel->set_active(false);
        withdraw = node("Withdraw Panel", root);
        withdraw->set_active(false);
        popup = root->add_component<GdprPopup>();
        popup->gdprPanel = panel;
        popup->withdrawPanel = withdraw;
        // The popup reads the stored answer and shows or skips the dialog within this frame.
        frames(1);
    }
};

TEST_F(Consent, FirstRunFreezesUntilAcceptedAndThenNeverAsks) {
    start();
    EXPECT_TRUE(panel->active_self());
    EXPECT_EQ(engine.time().time_scale, 0);
    const double t = engine.time().time;
    frames(30);
    EXPECT_EQ(engine.time().time, t); // game time stands still behind the dialog
    popup->OnClick_WithdrawConcent();
    EXPECT_TRUE(withdraw->active_self());
    popup->OnClick_AcceptAndContinue();
    EXPECT_EQ(engine.time().time_scale, 1);
    EXPECT_EQ(prefs->get_int(GdprPopup::GDPR_PREFS_KEY), 1);
    EXPECT_FALSE(panel->active_self());
    EXPECT_FALSE(withdraw->active_self());

    // The stored 1 is now found at start, so the panel stays hidden and time keeps running.
    start();
    EXPECT_FALSE(panel->active_self());
    EXPECT_EQ(engine.time().time_scale, 1);
}

TEST_F(Consent, LeavingStoresZeroQuitsAndAsksAgain) {
    start();
    popup->OnClick_LeaveGame();
    // Leaving writes an explicit 0. The key then exists but still counts as not accepted, so the
    // check has to look at the value and not just at the key.
    EXPECT_TRUE(prefs->has_key("GDPR_PREF"));
    EXPECT_EQ(prefs->get_int("GDPR_PREF"), 0);
    EXPECT_TRUE(engine.quit_requested());
    // The quit is only a request on the engine, which goes on running frames, so the next launch
    // can be played out in the same test.
    start();
    EXPECT_TRUE(panel->active_self());
    EXPECT_EQ(engine.time().time_scale, 0);
}

TEST_F(Consent, AnyStoredValueButZeroCountsAsAccepted) {
    for (int v : {1, 2, -1, 7}) {
        prefs->set_int("GDPR_PREF", v);
        start();
        EXPECT_FALSE(panel->active_self()) << v;
        EXPECT_EQ(engine.time().time_scale, 1) << v;
    }
}

TEST_F(Consent, PrivacyPolicyOpensItsLink) {
    start();
    // The link is set after the popup has started, so it must be read at the click.
    popup->privacyPolicyLink = "https://example.com/p";
    popup->Onclick_PrivacyPolicy();
    ASSERT_EQ(platform->opened_urls().size(), 1u);
    EXPECT_EQ(platform->opened_urls()[0], "https://example.com/p");
}

} // namespace
