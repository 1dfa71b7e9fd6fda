// Firing: fire modes against the shot clock, the stalled-clock fallback, pellets, dry fire,
// and the refusals of a dead player or a paused game.
#include "game/weapon/BulletMover.h"
#include "tests/game/weapon/weapon_fixture.h"

#include <cmath>

namespace {

using weapontest::WeaponTest;

struct Fire : WeaponTest {
    // Shots spent from the magazine so far.
    int shots(int start = 30) { return start - weapon()->bulletsLeft; }
};

TEST_F(Fire, SemiAutomaticFiresOncePerPress) {
    build({[](WeaponBehavior& w) { w.semiAuto = true; }});
    settle();
    hold_fire(1.0);
    EXPECT_EQ(shots(), 1);
    hold_fire(0.3);
    EXPECT_EQ(shots(), 2);
    EXPECT_EQ(wallHits->hits, 2);
}

TEST_F(Fire, AutomaticKeepsTheRateOnTheAudioClock) {
    build({[](WeaponBehavior& w) { w.fireRate = 0.1f; }});
    settle();
    std::vector<double> times;
    control->Fire(true);
    for (int i = 0; i < 60; ++i) {
        const int before = weapon()->bulletsLeft;
        step();
        if (weapon()->bulletsLeft != before) times.push_back(weapon()->lastFireTime);
    }
    control->Fire(false);
    ASSERT_GE(times.size(), 9u);
    EXPECT_LE(times.size(), 11u);
    // Every shot after the first is scheduled exactly one fireRate after the one before.
    for (size_t i = 2; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[i - 1], 0.1, 1e-6) << i;
}

TEST_F(Fire, BurstCompletesAfterTheTriggerIsReleased) {
    build({[](WeaponBehavior& w) {
        w.burstFire = true;
        w.burstShots = 3;
        w.fireRate = 0.08f;
    }});
    settle();
    tap_fire();
    step_seconds(1.0);
    EXPECT_EQ(shots(), 3);
    EXPECT_FALSE(weapon()->burstState);
    // Holding the trigger gives one burst, not a stream.
    hold_fire(1.0);
    EXPECT_EQ(shots(), 6);
}

TEST_F(Fire, FireModeButtonCyclesSemiBurstAutomatic) {
    build({[](WeaponBehavior& w) {
        w.fireModeSelectable = true;
        w.burstAndAuto = true;
        w.semiAuto = true;
    }});
    settle();
    auto press = [&] {
        input->key("b", true); // "Fire Mode"
        step();
        input->key("b", false);
        step();
    };
    if (!input->has_button("Fire Mode")) GTEST_SKIP() << "no Fire Mode button in input.json";
    press();
    EXPECT_TRUE(weapon()->burstFire);
    EXPECT_FALSE(weapon()->semiAuto);
    press();
    EXPECT_FALSE(weapon()->burstFire);
    EXPECT_FALSE(weapon()->semiAuto);
    press();
    EXPECT_TRUE(weapon()->semiAuto);
}

TEST_F(Fire, StalledAudioClockFallsBackToGameTimeAndBackAgain) {
    build({[](WeaponBehavior& w) { w.fireRate = 0.1f; }});
    settle();
    audio->set_clock_frozen(true);
    step_seconds(2.5); // the weapon samples the standing clock while the trigger is up
    hold_fire(1.0);
    const int frozenShots = shots();
    EXPECT_GE(frozenShots, 9);
    EXPECT_TRUE(weapon()->audioDisabled);
    // The clock runs again, well behind game time: the schedule restarts on the audio clock
    // instead of waiting for it to catch up with game-time stamps.
    audio->set_clock_frozen(false);
    hold_fire(1.0);
    EXPECT_FALSE(weapon()->audioDisabled);
    EXPECT_GE(shots() - frozenShots, 9);
}

TEST_F(Fire, ShotgunCastsEveryPelletAndSpendsOneShell) {
    build({[](WeaponBehavior& w) {
        w.projectileCount = 8;
        w.semiAuto = true;
        w.shotSpread = 0.05f;
        w.bulletsPerClip = 6;
        w.bulletsToReload = 1;
        w.bulletsLeft = 6;
    }});
    settle();
    tap_fire();
    EXPECT_EQ(weapon()->bulletsLeft, 5);
    EXPECT_EQ(wallHits->hits, 8);
    EXPECT_EQ(effects->impactsShown, 8);
    EXPECT_EQ(effects->lastSurface, "Stone");
}

TEST_F(Fire, FleshShowsAtMostThreeImpactsPerShot) {
    build({[](WeaponBehavior& w) {
        w.projectileCount = 9;
        w.shotSpread = 0.02f;
    }});
    wall->set_tag("Flesh");
    settle();
    tap_fire();
    EXPECT_EQ(wallHits->hits, 9);
    EXPECT_EQ(effects->impactsShown, 3);
    EXPECT_EQ(effects->marksPlaced, 0);
}

TEST_F(Fire, DryClickOncePerPressWhenEverythingIsEmpty) {
    build({[](WeaponBehavior& w) {
        w.bulletsLeft = 0;
        w.ammo = 0;
    }});
    settle();
    WeaponBehavior* w = weapon();
    control->Fire(true);
    step();
    EXPECT_EQ(clip_of(w->otherfx), "click");
    audio->set_clip(w->otherfx, nullptr);
    step_seconds(0.5);
    EXPECT_EQ(clip_of(w->otherfx), "") << "a held trigger clicks once";
    control->Fire(false);
    step();
    tap_fire();
    EXPECT_EQ(clip_of(w->otherfx), "click");
    EXPECT_EQ(wallHits->hits, 0);
}

TEST_F(Fire, DeadPlayerNeitherFiresNorAutoShoots) {
    build({[](WeaponBehavior&) {}});
    wall->set_tag("Flesh");
    settle();
    player->hitPoints = 0.5f; // below 1 counts as dead everywhere
    hold_fire(0.5);
    control->AutoShoot(true);
    step_seconds(0.5);
    EXPECT_EQ(shots(), 0);
    EXPECT_FALSE(weapon()->shooting);
}

TEST_F(Fire, NoShotWhileTheBulletCameraRidesTheLastOne) {
    build({[](WeaponBehavior&) {}});
    settle();
    eng::Node* b = engine.scene().create_node("Bullet");
    auto* bullet = b->add_component<BulletMover>();
    bullet->BulletFired(eng::Vec3(0, 0, 400));
    ASSERT_TRUE(BulletMover::in_flight());
    hold_fire(0.5);
    EXPECT_EQ(shots(), 0);
    engine.destroy(b);
    step_seconds(0.1);
    ASSERT_FALSE(BulletMover::in_flight());
    hold_fire(0.5);
    EXPECT_GE(shots(), 1);
}

TEST_F(Fire, NoShotBehindTheEndDialog) {
    // The mission's score is paid when its end dialog shows; a shot behind it must not add
    // kills to a paid mission.
    build({[](WeaponBehavior& w) { w.semiAuto = true; }});
    bool end_shown = false;
    screen_hooks().end_shown = [&end_shown] { return end_shown; };
    settle();
    hold_fire(0.3);
    ASSERT_EQ(shots(), 1);
    end_shown = true;
    hold_fire(0.3);
    control->AutoShoot(true);
    step_seconds(0.5);
    EXPECT_EQ(shots(), 1);
    EXPECT_EQ(wallHits->hits, 1);
}

TEST_F(Fire, AutoShootFiresOnFleshButNotWhilePaused) {
    build({[](WeaponBehavior& w) { w.semiAuto = true; }});
    wall->set_tag("Flesh");
    settle();
    engine.set_time_scale(0);
    control->AutoShoot(true);
    step_seconds(0.5);
    EXPECT_EQ(shots(), 0) << "no shot while the game stands still";
    engine.set_time_scale(1);
    step_seconds(0.2);
    EXPECT_GE(shots(), 1);
}

TEST_F(Fire, SprayStaysInsideTheSpreadAndGrowsWithRecoilIncrease) {
    build({[](WeaponBehavior& w) {
        w.shotSpread = 0.1f;
        w.useRecoilIncrease = true;
    }});
    settle();
    WeaponBehavior* w = weapon();
    const eng::Vec3 fwd = weapons[0]->forward();
    float widest = 0;
    for (int i = 0; i < 200; ++i) {
        const eng::Vec3 d = w->SprayDirection() - fwd;
        widest = std::max(widest, std::max(std::abs(d.x), std::abs(d.y)));
    }
    EXPECT_LE(widest, 0.1f * 1.2f + 1e-4f); // factor 1.2 up to shotsBeforeRecoil
    EXPECT_GT(widest, 0.1f);
    w->bulletsJustFired = 5; // the 6th shot: 2^0.6
    for (int i = 0; i < 200; ++i) {
        const eng::Vec3 d = w->SprayDirection() - fwd;
        widest = std::max(widest, std::max(std::abs(d.x), std::abs(d.y)));
    }
    EXPECT_GT(widest, 0.1f * 1.2f);
    EXPECT_LE(widest, 0.1f * std::pow(2.0f, 0.6f) + 1e-4f);
}

} // namespace
