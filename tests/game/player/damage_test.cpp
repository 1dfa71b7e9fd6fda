// FPSPlayer damage, death and the game-over hand-off, the zoom toggle and the hit marker.
#include "game/player/ControlSettings.h"
#include "tests/game/player/rig_fixture.h"

namespace {

using rigtest::RigTest;

// Fixture with a freshly built rig for each test. The mode is set before build() so that it is
// already in place while the rig is put together.
struct Damage : RigTest {
    void SetUp() override {
        Constants::modeSelected = "Desert";
        build();
        step();
    }
};

// Both the size of the hit and the health left decide. From 100, a hit of 31 plays the big clip
// and 30 the little one; yet 26 out of 65 is big, leaving 39, while the harder 29 out of 70 is
// little, leaving 41.
TEST_F(Damage, PainClipDependsOnTheHitAndTheHealthLeft) {
    struct Case {
        float start, damage;
        const char* clip;
    };
    for (const Case c : {Case{100, 30, "pain_little"}, Case{100, 31, "pain_big"},
                         Case{65, 26, "pain_big"}, Case{70, 29, "pain_little"}}) {
        player->hitPoints = c.start;
        // Clears the pain cool-down, which would otherwise silence every case after the first.
        player->gotHitTimer = 0;
        step();
        player->ApplyDamage(c.damage, nullptr, false);
        EXPECT_EQ(clip_of(player->otherfx), c.clip) << c.start << " - " << c.damage;
        EXPECT_TRUE(playing(player->otherfx));
        EXPECT_FLOAT_EQ(player->hitPoints, c.start - c.damage);
    }
}

TEST_F(Damage, PainSoundsHaveACoolDown) {
    player->ApplyDamage(5, nullptr, false);
    // Stopped by hand, so that a playing source after the second hit could only mean a new sound.
    audio->stop(player->otherfx);
    player->ApplyDamage(5, nullptr, false);
    EXPECT_FALSE(playing(player->otherfx)); // within 0.5 .. 0.75 s of the last pain sound
    // 0.8 s lies just past the longest cool-down of 0.75 s.
    step_seconds(0.8);
    player->ApplyDamage(5, nullptr, false);
    EXPECT_TRUE(playing(player->otherfx));
}

TEST_F(Damage, WithTheSoundOffNothingPlaysButTheClipIsAssignedAndDamageCounts) {
    prefs->set_int("soundPref", 2);
    player->ApplyDamage(31, nullptr, false);
    EXPECT_EQ(clip_of(player->otherfx), "pain_big");
    EXPECT_FALSE(playing(player->otherfx));
    EXPECT_FLOAT_EQ(player->hitPoints, 69);
    player->ApplyDamage(100, nullptr, false);
    EXPECT_EQ(game_overs, 1);
    EXPECT_FALSE(playing(player->otherfx));
}

// The fatal hit leaves the health below zero, 20 - 25 = -5. Later hits neither end the game again
// nor subtract further; they set it to 0.
TEST_F(Damage, TheFatalHitDiesOnceAndLaterHitsOnlyClampToZero) {
    player->hitPoints = 20;
    player->ApplyDamage(25, nullptr, false);
    EXPECT_EQ(game_overs, 1);
    EXPECT_EQ(clip_of(player->otherfx), "die");
    EXPECT_TRUE(walker->cancelSprint);
    EXPECT_FLOAT_EQ(player->hitPoints, -5);
    player->ApplyDamage(10, nullptr, false);
    player->ApplyDamage(10, nullptr, false);
    EXPECT_EQ(game_overs, 1);
    EXPECT_FLOAT_EQ(player->hitPoints, 0);
}

TEST_F(Damage, ADieMessageReachesDie) {
    EXPECT_EQ(root->send_message("Die"), 1);
    EXPECT_EQ(game_overs, 1);
}

TEST_F(Damage, HealthTextsShowRoundedHealthInWarningColours) {
    auto* text = engine.scene().create_node("Health", root)->add_component<eng::Text>();
    player->HealthText = text;
    struct Case {
        float damage;
        const char* shown;
        eng::Color color;
    };
    // The cases run on from one another. 100.5 shows as 100 and 41.5 as 42, so halves round to the
    // even number. The colour is still white at 41.5, yellow at 39 and red at 25, and a health of
    // -15 shows as 0.
    player->hitPoints = 100.5f;
    for (const Case c : {Case{0, "100", {1, 1, 1, 1}}, Case{59, "42", {1, 1, 1, 1}},
                         Case{2.5f, "39", {1, 1, 0, 1}}, Case{14, "25", {1, 0, 0, 1}},
                         Case{40, "0", {1, 0, 0, 1}}}) { // the fatal hit: not "-15"
        player->ApplyDamage(c.damage, nullptr, false);
        EXPECT_EQ(text->text(), c.shown);
        EXPECT_EQ(text->color, c.color) << c.shown;
    }
}

// With a defence of 0.75 a quarter of 40 gets through, leaving 90. The same hit from behind costs
// the full 40 and leaves 50.
TEST_F(Damage, ABlockedHitTakesAQuarterAndPlaysTheBlockSound) {
    WeaponBehavior* w = weapon(0);
    w->zoomIsBlock = true;
    w->blockDefenseAmt = 0.75f;
    w->blockCoverage = 0.45f;
    w->hitCancelsBlock = false;
    w->blockSound = "block";
    w->shootStartTime = -100;
    // For a weapon with zoomIsBlock, being zoomed is what raises the guard.
    player->zoomed = true;
    eng::Node* enemy = engine.scene().create_node("Enemy");
    enemy->set_position(cam->position() + cam->forward() * 10.0f);
    player->ApplyDamage(40, enemy, false);
    EXPECT_FLOAT_EQ(player->hitPoints, 90);
    EXPECT_EQ(clip_of(player->otherfx), "block");
    // From behind the hit is not blocked.
    enemy->set_position(cam->position() - cam->forward() * 10.0f);
    player->ApplyDamage(40, enemy, false);
    EXPECT_FLOAT_EQ(player->hitPoints, 50);
}

TEST_F(Damage, AHitKicksTheCameraAndTheRigReturnsIt) {
    player->ApplyDamage(10, nullptr, false);
    const float kicked = glm::angle(cam->local_rotation());
    EXPECT_GT(kicked, 0.01f);
    step_seconds(1.5);
    EXPECT_LT(glm::angle(cam->local_rotation()), kicked * 0.01f);
}

// A tap toggles the zoom and leaves it, while a press held for 0.6 s closes it again on release.
// The slider follows each change once: on and off for the two taps, on and off for the hold.
TEST_F(Damage, ZoomTapTogglesAndAHoldOpensOnlyWhileHeld) {
    slider_calls.clear();
    control->Zoom(true);
    step();
    EXPECT_TRUE(player->zoomed);
    control->Zoom(false);
    step();
    EXPECT_TRUE(player->zoomed);
    control->Zoom(true);
    step();
    control->Zoom(false);
    step();
    EXPECT_FALSE(player->zoomed);
    control->Zoom(true);
    step_seconds(0.6);
    EXPECT_TRUE(player->zoomed);
    control->Zoom(false);
    step();
    EXPECT_FALSE(player->zoomed);
    EXPECT_EQ(slider_calls, (std::vector<bool>{true, false, true, false}));
}

TEST_F(Damage, ZoomIsRefusedWhileReloadingHiddenOrWithoutCanZoom) {
    struct Case {
        const char* what;
        bool reloading, hidden, canZoom;
    };
    for (const Case c : {Case{"reloading", true, false, true}, Case{"hidden", false, true, true},
                         Case{"no zoom", false, false, false}}) {
        // Each case sets all three conditions, so just one of them refuses the zoom and nothing
        // carries over from the case before.
        sights->reloading = c.reloading;
        walker->hideWeapon = c.hidden;
        weapon(0)->canZoom = c.canZoom;
        control->Zoom(true);
        step();
        EXPECT_FALSE(player->zoomed) << c.what;
        control->Zoom(false);
        step();
    }
}

TEST_F(Damage, TheScopeEasesTheFieldOfViewTowardTheWeaponsZoom) {
    weapon(0)->zoomFOV = 15;
    player->zoomed = true;
    step_seconds(1);
    // Makes sure the sights are following the weapon whose zoom was just set, or the 15 below
    // would be checked against another one.
    ASSERT_EQ(sights->WeaponBehaviorComponent.get(), weapon(0));
    EXPECT_NEAR(camera->fieldOfView, 15, 0.1f);
    EXPECT_NEAR(sights->weapon_camera_fov(), 15 - sights->weaponCamFovDiff, 0.1f);
    player->zoomed = false;
    step_seconds(1);
    EXPECT_NEAR(camera->fieldOfView, sights->defaultFov, 0.1f);
}

TEST_F(Damage, TheFieldOfViewSettingWidensTheUnscopedViewOnly) {
    ControlSettings s;
    s.fieldOfView = 80;
    // The rig is already built by now, so the saved setting has to be picked up while it runs.
    s.save(*prefs);
    weapon(0)->zoomFOV = 15;
    step_seconds(1);
    EXPECT_NEAR(camera->fieldOfView, 80, 0.1f);
    player->zoomed = true;
    step_seconds(1);
    EXPECT_NEAR(camera->fieldOfView, 15, 0.1f) << "the scope keeps the weapon's zoom";
    player->zoomed = false;
    // Written straight to the store, past ControlSettings, so the limit of 90 must be applied when
    // the value is read.
    prefs->set_float(ControlSettings::kFieldOfView, 400); // a hand-edited store
    step_seconds(1);
    EXPECT_NEAR(camera->fieldOfView, 90, 0.1f) << "clamped to the setting's range";
}

TEST_F(Damage, TheHitMarkerShowsForThreeTenthsOfASecond) {
    eng::Node* marker = engine.scene().create_node("HitMarker", root);
    player->hitmarkerGuiTexture = marker;
    player->UpdateHitTime();
    step();
    EXPECT_TRUE(marker->active_self());
    EXPECT_TRUE(player->hitMarkerState);
    EXPECT_EQ(clip_of(player->hitmarkfx), "hitmark");
    // 0.35 s is just over the marker's 0.3 s, so both the node and the state flag must have gone
    // back.
    step_seconds(0.35);
    EXPECT_FALSE(marker->active_self());
    EXPECT_FALSE(player->hitMarkerState);
}

} // namespace
