// Reloading: magazine fills, the automatic reload of an empty magazine, a reload cancelled by
// sprinting before and after half-way, shell-by-shell steps interrupted by a shot, the
// CheckForReload answer, and the closed-scope sensitivity a "Mountain" reload sets.
#include "tests/game/weapon/weapon_fixture.h"

namespace {

using weapontest::WeaponTest;

// Drives reloads from the button, from an empty magazine and through CheckForReload, then compares
// magazine and reserve with hand-worked counts. bulletsToReload picks the path: at the full
// magazine size one timed fill moves the rounds, while 1 loads shell by shell in a chain of steps.
// Rounds move between bulletsLeft and ammo, and sights->reloading tells whether a reload is
// running. Tests settle first, since Reload refuses during the scene's first two seconds.
struct Reload : WeaponTest {
    // Holds the button for one frame. The release is set without a step, so the weapon sees it on
    // the next frame the test runs.
    void press_reload() {
        control->Reload(true);
        step();
        control->Reload(false);
    }
    void sprint(bool on) { input->set_virtual_axis("Vertical", on ? 1.0f : 0.0f); }
};

TEST_F(Reload, MagazineTakesWhatTheReserveHas) {
    struct Case {
        int left, reserve, wantLeft, wantReserve;
    };
    // The magazine of 30 lacks 18 rounds. A reserve of 10 is used up and gives 22; a reserve of
    // 100 fills it to 30 and keeps 82.
    for (const Case c : {Case{12, 10, 22, 0}, Case{12, 100, 30, 82}}) {
        SCOPED_TRACE(c.reserve);
        weapontest::WeaponWorld t;
        t.build({[&](WeaponBehavior& w) {
            w.bulletsLeft = c.left;
            w.ammo = c.reserve;
            w.reloadTime = 1.0f;
        }});
        t.settle();
        t.control->Reload(true);
        t.step();
        t.control->Reload(false);
        EXPECT_TRUE(t.sights->reloading);
        t.step_seconds(1.1);
        EXPECT_FALSE(t.sights->reloading);
        EXPECT_EQ(t.weapon()->bulletsLeft, c.wantLeft);
        EXPECT_EQ(t.weapon()->ammo, c.wantReserve);
    }
}

TEST_F(Reload, EmptyMagazineReloadsOnItsOwnAndRefusesShotsMeanwhile) {
    build({[](WeaponBehavior& w) {
        w.bulletsPerClip = 3;
        w.bulletsLeft = 3;
        w.ammo = 9;
        w.reloadTime = 1.0f;
        w.fireRate = 0.1f;
    }});
    settle();
    // Three rounds at 0.1 s apart are gone within about 0.3 s, so the hold also covers the start
    // of the automatic reload.
    hold_fire(0.6);
    EXPECT_EQ(weapon()->bulletsLeft, 0);
    EXPECT_TRUE(sights->reloading);
    // At 0.9 s in total the one-second reload is still running, so this hold tests the refusal and
    // not a refilled magazine.
    hold_fire(0.3);
    EXPECT_EQ(weapon()->bulletsLeft, 0) << "a magazine weapon never fires while it reloads";
    step_seconds(1.0);
    EXPECT_EQ(weapon()->bulletsLeft, 3);
    EXPECT_EQ(weapon()->ammo, 6);
}

TEST_F(Reload, SprintCancelsBeforeHalfWayAndKeepsTheMagazineAfter) {
    // Half of the 2 s reload is 1 s, so 0.3 falls before it and 1.2 after it.
    for (const double at : {0.3, 1.2}) {
        SCOPED_TRACE(at);
        weapontest::WeaponWorld t;
        t.build({[](WeaponBehavior& w) {
            w.bulletsLeft = 10;
            w.ammo = 100;
            w.reloadTime = 2.0f;
        }});
        t.settle();
        t.control->Reload(true);
        t.step();
        t.control->Reload(false);
        t.step_seconds(at);
        t.input->set_virtual_axis("Vertical", 1);
        t.step_seconds(0.5);
        EXPECT_FALSE(t.sights->reloading);
        const bool pastHalf = at > 1.0;
        // Past half-way the 20 missing rounds have already moved, giving 30 and 80; before it
        // nothing has, and 10 and 100 remain.
        EXPECT_EQ(t.weapon()->bulletsLeft, pastHalf ? 30 : 10);
        EXPECT_EQ(t.weapon()->ammo, pastHalf ? 80 : 100);
        t.input->set_virtual_axis("Vertical", 0);
        // Longer than a whole reload, so a timer left over from the cancelled one would show up
        // here.
        t.step_seconds(2.5);
        EXPECT_EQ(t.weapon()->bulletsLeft, pastHalf ? 30 : 10)
            << "nothing finishes the abandoned reload";
    }
}

TEST_F(Reload, ShellByShellStepsAndAShotInterruptsThem) {
    build({[](WeaponBehavior& w) {
        w.bulletsPerClip = 6;
        w.bulletsToReload = 1;
        w.bulletsLeft = 2;
        w.ammo = 10;
        w.reloadTime = 0.5f;
        w.fireRate = 0.8f;
    }});
    settle();
    press_reload();
    EXPECT_EQ(weapon()->bulletsLeft, 3) << "the first shell goes in at once";
    step_seconds(0.55);
    EXPECT_EQ(weapon()->bulletsLeft, 4);
    // Two shells are in: a held trigger breaks in once reloadTime has passed since the last.
    control->Fire(true);
    // Longer than the 0.5 s reloadTime, so the shot can break in, yet shorter than the 0.8 s
    // fireRate, so a second one cannot follow.
    step_seconds(0.6);
    control->Fire(false);
    step();
    EXPECT_EQ(wallHits->hits, 1);
    EXPECT_FALSE(sights->reloading);
    EXPECT_EQ(weapon()->bulletsReloaded, 0);
    // The count is read at this point instead of assumed, and the rest of the test is worked out
    // from it.
    const int afterShot = weapon()->bulletsLeft;
    step_seconds(2.0);
    EXPECT_EQ(weapon()->bulletsLeft, afterShot) << "the shot ended the chain";
    // A whole chain: one shell per step, the closing step's own sound, then it ends.
    const int reserve = weapon()->ammo;
    press_reload();
    // One reloadTime per missing shell plus a second to spare: with 3 shells left that is 1.5 +
    // 1.0 = 2.5 s.
    step_seconds(0.5 * (6 - afterShot) + 1.0);
    EXPECT_EQ(weapon()->bulletsLeft, 6);
    EXPECT_EQ(weapon()->ammo, reserve - (6 - afterShot));
    EXPECT_EQ(clip_of(weapon()->otherfx), "reload_last");
    EXPECT_FALSE(sights->reloading);
}

TEST_F(Reload, CheckForReloadReportsOnlyAReloadThatWillHappen) {
    build({[](WeaponBehavior& w) { w.bulletsLeft = 5; }});
    step_seconds(1.0);
    // Inside the scene's first two seconds Reload refuses, so nothing is reported.
    EXPECT_FALSE(weapon()->CheckForReload());
    EXPECT_FALSE(sights->reloading);
    // Brings the scene to 2.5 s, past the refusal period; from here a false answer has to come
    // from the condition set just before the call.
    step_seconds(1.5);
    walker->hideWeapon = true;
    EXPECT_FALSE(weapon()->CheckForReload());
    walker->hideWeapon = false;
    player->hitPoints = 0;
    EXPECT_FALSE(weapon()->CheckForReload()) << "a dead player does not reload";
    player->hitPoints = 100;
    // The call does more than answer: it starts the reload, as the next line shows.
    EXPECT_TRUE(weapon()->CheckForReload());
    EXPECT_TRUE(sights->reloading);
    weapon()->bulletsLeft = 30;
    EXPECT_FALSE(weapon()->CheckForReload());
}

TEST_F(Reload, MountainReloadSetsTheClosedScopeSensitivityEveryTime) {
    Constants::modeSelected = "Mountain";
    std::vector<bool> screenCalls;
    screen_hooks().scope_sensitivity = [&](bool fine) { screenCalls.push_back(fine); };
    build({[](WeaponBehavior& w) {
        w.bulletsPerClip = 6;
        w.bulletsToReload = 1;
        w.bulletsLeft = 3;
        w.reloadTime = 0.3f;
    }});
    step_seconds(1.0);
    // Both axes start from a value other than the expected 0.04, so finding 0.04 proves that
    // Reload wrote it.
    look->XSensitivity = look->YSensitivity = 0.02f; // the fine scope value
    press_reload();                                  // refused: the level is too young
    EXPECT_FLOAT_EQ(look->XSensitivity, 0.04f);
    settle();
    press_reload(); // three shell steps, each a new start of Reload
    step_seconds(1.5);
    EXPECT_EQ(weapon()->bulletsLeft, 6);
    EXPECT_FLOAT_EQ(look->XSensitivity, 0.04f);
    EXPECT_FLOAT_EQ(look->YSensitivity, 0.04f);
    // One call from the refused press and one from each of the three shell steps, 3 to 6, make at
    // least four.
    ASSERT_GE(screenCalls.size(), 4u);
    for (bool fine : screenCalls)
        EXPECT_FALSE(fine);
    EXPECT_FALSE(player->zoomed);
}

} // namespace
