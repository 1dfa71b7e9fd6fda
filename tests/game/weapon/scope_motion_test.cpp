// Scope and motion: the zoom slider narrowing the field of view, the scope hiding the rifle
// and arms, the crosshair found once it appears, the recoil kick and its return, view climb,
// and sprint lowering and raising the weapon.
#include "tests/game/weapon/weapon_fixture.h"

#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "game/weapon/ZoomSliderManager.h"

namespace {

using weapontest::WeaponTest;

// Checks how zoom, recoil and sprint move the camera and the held weapon. Tests set input through
// control or the virtual axis, or write the player's state directly, then step frames and read the
// field of view, camera pitch, node visibility or animation state. Waits are sized so that a
// transition has finished, or has deliberately not finished, when it is read.
struct ScopeMotion : WeaponTest {};

TEST_F(ScopeMotion, ZoomSliderNarrowsTheViewOfTheHeldWeapon) {
    build({[](WeaponBehavior& w) {
        w.startZoomFOV = 20;
        w.maxZoomFOV = 10;
    }});
    settle();
    eng::Node* sliderNode = engine.scene().create_node("ZoomSlider");
    auto* slider = sliderNode->add_component<eng::Slider>();
    // Added after the slider and once the weapon is held. The expectations below run without a
    // step in between, so the manager must pick up the weapon and set the slider's range as it is
    // added.
    auto* zoom = sliderNode->add_component<ZoomSliderManager>();
    EXPECT_EQ(zoom->wb.get(), weapon());
    // A smaller field of view magnifies more, so startZoomFOV is the slider's upper end and
    // maxZoomFOV its lower.
    EXPECT_FLOAT_EQ(slider->max_value(), 20);
    EXPECT_FLOAT_EQ(slider->min_value(), 10);
    EXPECT_FLOAT_EQ(weapon()->zoomFOV, 20);

    control->Zoom(true);
    step();
    control->Zoom(false);
    step_seconds(0.6);
    ASSERT_TRUE(player->zoomed);
    EXPECT_NEAR(sights->camera_fov(), 20, 0.5f);
    slider->set_value(10);
    // The change handler is called by hand after the value is set, and the wait lets the camera
    // follow to the new field of view.
    zoom->OnZoomValueChange();
    step_seconds(0.6);
    EXPECT_FLOAT_EQ(weapon()->zoomFOV, 10);
    EXPECT_NEAR(sights->camera_fov(), 10, 0.5f);
    // Each press of the zoom control starts again at the weakest magnification.
    zoom->ZoomPressed();
    EXPECT_FLOAT_EQ(weapon()->zoomFOV, 20);
}

TEST_F(ScopeMotion, OpenScopeHidesRifleAndArmsAndKeepsTheSliderUp) {
    build({[](WeaponBehavior&) {}});
    eng::Node* sniper = engine.scene().create_node("Sniper", weapons[0]);
    eng::Node* arms = engine.scene().create_node("ArmMeshes", sniper);
    eng::Node* all = engine.scene().create_node("All", sniper);
    settle();
    // The flag is written directly, skipping the zoom transition, so a single step is enough to
    // see the effect.
    player->zoomed = true;
    // Earlier calls are dropped so that the ones examined come from frames with the scope open.
    sliderCalls.clear();
    step();
    EXPECT_FALSE(arms->active_self());
    EXPECT_FALSE(all->active_self());
    EXPECT_FALSE(sliderCalls.empty());
    EXPECT_TRUE(sliderCalls.back());
    Constants::headShotDetect = true;
    step();
    EXPECT_FALSE(sliderCalls.back()) << "the hold flag hides the slider without closing the scope";
    player->zoomed = false;
    step();
    EXPECT_TRUE(arms->active_self());
    EXPECT_TRUE(all->active_self());
}

TEST_F(ScopeMotion, CrosshairSpawnedLaterTurnsRedOverFlesh) {
    build({[](WeaponBehavior&) {}});
    wall->set_tag("Flesh");
    settle();
    EXPECT_FALSE(weapon()->crossHair);
    // The weapon finds the crosshair by this exact name, and one step is enough to find it and
    // colour it.
    eng::Node* ch = engine.scene().create_node("Crosshair(Clone)");
    auto* img = ch->add_component<eng::Image>();
    step();
    EXPECT_EQ(weapon()->crossHair.get(), ch);
    EXPECT_EQ(img->color.r, 1);
    EXPECT_EQ(img->color.g, 0);
    EXPECT_EQ(weapon()->hitEnemy.node.get(), wall);
}

TEST_F(ScopeMotion, KickRaisesTheViewAndTheRigBringsItBack) {
    build({[](WeaponBehavior& w) {
        w.semiAuto = true;
        w.kickUp = 7;
        w.useViewClimb = true;
    }});
    settle();
    // delta_angle turns the Euler angle into a signed one, so 350 degrees reads as -10 and an
    // upward kick compares as smaller even across zero.
    const float pitchBefore = eng::delta_angle(0, cam->local_euler_angles().x);
    tap_fire();
    const float kicked = eng::delta_angle(0, cam->local_euler_angles().x);
    EXPECT_LT(kicked, pitchBefore - 0.5f) << "the view jumps up (negative pitch)";
    // Hip fire: up is 1.5..2 x kickUp x 1.75, and the climb is up x 0.125.
    EXPECT_GE(look->recoilY, 7 * 1.75f * 1.5f * 0.125f - 1e-3f);
    EXPECT_LE(look->recoilY, 7 * 1.75f * 2.0f * 0.125f + 1e-3f);
    step_seconds(1.5);
    EXPECT_NEAR(eng::delta_angle(0, cam->local_euler_angles().x), pitchBefore, 0.2f);
}

TEST_F(ScopeMotion, ThirdPersonShotDoesNotMoveTheCamera) {
    build({[](WeaponBehavior& w) { w.semiAuto = true; }});
    settle();
    camera->thirdPersonActive = true;
    const eng::Quat before = cam->local_rotation();
    // Called directly with no frame in between, so nothing else can turn the camera and the
    // rotations can be compared exactly.
    weapon()->WeaponKick();
    EXPECT_EQ(cam->local_rotation(), before);
}

TEST_F(ScopeMotion, SprintLowersTheWeaponAndRaisingWaitsForRecovery) {
    build({[](WeaponBehavior& w) { w.fireRate = 0.1f; }});
    settle();
    input->set_virtual_axis("Vertical", 1);
    step_seconds(1.0);
    ASSERT_TRUE(walker->sprintActive);
    EXPECT_FALSE(weapon()->canShoot);
    auto* sprint = weapons[0]->get_component<eng::Animation>();
    // Lowering and raising share one clip: positive speed lowers the weapon, and the negative
    // speed at the end of the test plays it back.
    EXPECT_GT(sprint->state("RifleSprinting").speed(), 0);
    EXPECT_GT(sprint->state("RifleSprinting").normalized_time(), 0.9f);

    input->set_virtual_axis("Vertical", 0);
    control->Fire(true);
    // canShoot is already true after 0.2 s, yet the held trigger must still wait out the recovery;
    // the further 0.4 s takes it past that.
    step_seconds(0.2);
    EXPECT_TRUE(weapon()->canShoot);
    EXPECT_EQ(weapon()->bulletsLeft, 30) << "no shot inside the 0.4 s recovery";
    step_seconds(0.4);
    control->Fire(false);
    EXPECT_LT(weapon()->bulletsLeft, 30);
    EXPECT_LT(sprint->state("RifleSprinting").speed(), 0);
}

} // namespace
