// The weapon switcher: the mission's weapon from the saved choice, refusals, the 0.87 s
// window, the silent first second, scope closing and bounds-checked indices.
#include "tests/game/player/rig_fixture.h"

namespace {

using rigtest::RigTest;

// Each test sets the saved state in Constants, builds the rig with one ownership flag per weapon,
// then steps frames and reads back the switcher.
struct Switcher : RigTest {
    // Stops at the first active weapon, so it can't tell one weapon from two; active_count()
    // covers that.
    eng::Node* held() const {
        for (eng::Node* w : weapons)
            if (w->active_self()) return w;
        return nullptr;
    }
    int active_count() const {
        int n = 0;
        for (eng::Node* w : weapons)
            n += w->active_self() ? 1 : 0;
        return n;
    }
    // Past the scene's first two seconds, when input may switch.
    void settle() { step_seconds(2.2); }
    // The value goes back to zero only after the step, so one frame sees the turn and later frames
    // don't see it again.
    void wheel(float v) {
        control->GunChange(v);
        step();
        control->GunChange(0);
    }
};

TEST_F(Switcher, DesertStartsWithTheSavedWeaponWhenItIsOwned) {
    Constants::modeSelected = "Desert";
    Constants::gunSelected = 2;
    build({true, true, true, true});
    step();
    EXPECT_EQ(switcher->currentWeapon, 2);
    EXPECT_EQ(held(), weapons[2]);
    EXPECT_EQ(active_count(), 1);
    // The player, sights and camera each keep their own reference to the held weapon, and all
    // three must follow a switch.
    EXPECT_EQ(player->WeaponBehaviorComponent.get(), weapon(2));
    EXPECT_EQ(sights->WeaponBehaviorComponent.get(), weapon(2));
    EXPECT_EQ(camera->CurrentWeaponBehaviorComponent.get(), weapon(2));
    EXPECT_EQ(skin, -1); // only the Mountain rifle is dressed
}

TEST_F(Switcher, MountainAlwaysHoldsTheRifleDressedWithTheSavedSkinAndOwnsTheFirstThree) {
    Constants::modeSelected = "Mountain";
    Constants::gunSelected = 3;
    build({true, true, false, false});
    step();
    EXPECT_EQ(switcher->currentWeapon, 1);
    EXPECT_EQ(held(), weapons[1]);
    EXPECT_EQ(skin, 3);
    // Weapons 0 and 1 were built as owned; the flags for 2 and 3 were false, so those two checks
    // show the granting.
    EXPECT_TRUE(weapon(0)->haveWeapon);
    EXPECT_TRUE(weapon(1)->haveWeapon);
    EXPECT_TRUE(weapon(2)->haveWeapon);
    EXPECT_TRUE(weapon(3)->haveWeapon); // the saved choice is granted too
}

TEST_F(Switcher, AnUnownedSavedChoiceIsRefusedAndTheFirstWeaponStays) {
    Constants::modeSelected = "Zombie";
    Constants::gunSelected = 2;
    build({true, true, false, true});
    step();
    EXPECT_EQ(switcher->currentWeapon, 0);
    EXPECT_EQ(held(), weapons[0]);
    EXPECT_TRUE(weapon(2)->haveWeapon); // granted only after the switch was refused
}

TEST_F(Switcher, ASavedChoiceOutsideTheWeaponSetIsRefusedWithALogLine) {
    Constants::modeSelected = "Desert";
    Constants::gunSelected = 9;
    // Capture starts before the build and first step, since the saved choice is handled there.
    // Three weapons make 0 to 2 the valid indices, so 9 is out of range.
    eng::LogCapture log;
    build({true, true, true});
    step();
    EXPECT_EQ(switcher->currentWeapon, 0);
    EXPECT_TRUE(log.contains("saved weapon choice 9"));
}

TEST_F(Switcher, WheelSwitchesToTheNextOwnedWeaponThenRefusesInsideTheWindow) {
    Constants::modeSelected = "Desert";
    Constants::gunSelected = 0;
    build({true, true, false, true});
    settle();
    ASSERT_EQ(switcher->currentWeapon, 0);
    wheel(1);
    EXPECT_TRUE(switcher->switching);
    step_seconds(0.3); // past the 0.2 s lowering wait
    EXPECT_EQ(switcher->currentWeapon, 1);
    wheel(1); // inside 0.87 s: nothing
    step_seconds(0.3);
    EXPECT_EQ(switcher->currentWeapon, 1);
    // Now about 1.0 s after the first turn, past 0.87 s, but only about 0.7 s after the refused
    // one. The flag being clear therefore also shows that a refused turn doesn't restart the
    // window.
    step_seconds(0.4);
    EXPECT_FALSE(switcher->switching);
    wheel(1); // weapon 2 is not owned: skipped
    step_seconds(0.3);
    EXPECT_EQ(switcher->currentWeapon, 3);
    // Lets the window opened by the switch to weapon 3 run out, so the downward turn is accepted.
    // It skips unowned weapon 2 and lands on 1.
    step_seconds(1);
    wheel(-1);
    step_seconds(0.3);
    EXPECT_EQ(switcher->currentWeapon, 1);
}

TEST_F(Switcher, ASwitchClosesTheScopeAndOnlyPlaysItsSoundAfterTheFirstSecond) {
    Constants::modeSelected = "Desert";
    build();
    step();
    EXPECT_FALSE(playing(switcher->aSource)); // start-up switches are silent
    settle();
    player->zoomed = true;
    wheel(1);
    // Checked right after the turn's single frame: scope and sound react at once, without waiting
    // out the 0.2 s lowering.
    EXPECT_FALSE(player->zoomed);
    EXPECT_TRUE(playing(switcher->aSource));
    EXPECT_EQ(clip_of(switcher->aSource), "switch");
}

TEST_F(Switcher, TheSwitchSoundFollowsTheSoundSwitch) {
    Constants::modeSelected = "Desert";
    prefs->set_int("soundPref", 0);
    build();
    settle();
    wheel(1);
    step_seconds(0.3);
    EXPECT_EQ(switcher->currentWeapon, 1); // the switch itself happens
    EXPECT_FALSE(playing(switcher->aSource));
}

TEST_F(Switcher, NoSwitchWhileShootingHiddenOrInTheFirstTwoSeconds) {
    Constants::modeSelected = "Desert";
    build();
    step();
    wheel(1); // first two seconds: input ignored
    // Each refusal is followed by 0.3 s, longer than the lowering wait, so a switch wrongly begun
    // would show in currentWeapon.
    step_seconds(0.3);
    EXPECT_EQ(switcher->currentWeapon, 0);
    settle();
    weapon(0)->shooting = true;
    wheel(1);
    step_seconds(0.3);
    EXPECT_EQ(switcher->currentWeapon, 0);
    // Cleared before the weapon is hidden, so that the last refusal rests on hideWeapon alone.
    weapon(0)->shooting = false;
    walker->hideWeapon = true;
    wheel(1);
    step_seconds(0.3);
    EXPECT_EQ(switcher->currentWeapon, 0);
}

TEST_F(Switcher, NumberKeysSelectByIndexAndIgnoreIndicesBeyondTheSet) {
    Constants::modeSelected = "Desert";
    build({true, true, true});
    settle();
    // Keys match indices directly, counting from zero: "2" picks the third weapon and "3" would
    // need a fourth.
    input->key("3", true);
    step();
    input->key("3", false);
    step_seconds(1);
    EXPECT_EQ(switcher->currentWeapon, 0); // no weapon 3 in a set of three
    input->key("2", true);
    step();
    input->key("2", false);
    step_seconds(0.3);
    EXPECT_EQ(switcher->currentWeapon, 2);
}

TEST_F(Switcher, SelectWeaponRefusesAnIndexOutsideTheSet) {
    Constants::modeSelected = "Desert";
    build({true, true});
    settle();
    eng::LogCapture log;
    // Calls the switcher directly, bypassing input, with one index above the range and one below
    // it.
    switcher->start_select(7);
    switcher->start_select(-1);
    step_seconds(0.5);
    EXPECT_EQ(switcher->currentWeapon, 0);
    EXPECT_EQ(held(), weapons[0]);
    EXPECT_TRUE(log.contains("no weapon at index 7"));
}

TEST_F(Switcher, LevelZeroSeeThroughFollowsTheScope) {
    Constants::modeSelected = "Desert";
    Constants::levelSelected = 0;
    build();
    step();
    // The flag is checked in both directions, with a step after each change so the rig can pick up
    // the new zoom state.
    player->zoomed = true;
    step();
    EXPECT_TRUE(Constants::transparent);
    player->zoomed = false;
    step();
    EXPECT_FALSE(Constants::transparent);
}

} // namespace
