// The shipped rig and range content: the PlayerRig prefab and the Range scene load whole
// through the content library, and the loaded rig holds its weapon and answers input.
#include "engine/content/content.h"
#include "engine/render/components.h"
#include "engine/sdk/path_follower.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "game/range/RangeScreen.h"
#include "game/range/RangeTarget.h"
#include "tests/game/player/rig_fixture.h"

namespace {

using rigtest::RigTest;

struct Content : RigTest {
    std::unique_ptr<eng::ContentLibrary> lib;
    void SetUp() override {
        eng::PhysicsSystem::of(engine);
        lib = std::make_unique<eng::ContentLibrary>(SNIPER_CONTENT_DIR, engine.types());
        ASSERT_TRUE(lib->ok()) << lib->error();
        engine.set_content(lib.get());
    }
    ~Content() override { engine.new_scene("Empty"); }

    void load_range() {
        std::string error;
        ASSERT_TRUE(engine.load_scene_now("Range", &error)) << error;
        step();
    }
    // A tap on an on-screen button, as a finger would.
    void tap(const char* button) {
        auto p = ui->window_point_of(button);
        ASSERT_TRUE(p) << button;
        input->touch(7, eng::TouchPhase::Began, p->x, p->y);
        step();
        input->touch(7, eng::TouchPhase::Ended, p->x, p->y);
        step();
    }
};

TEST_F(Content, TheRangeLoadsWithTheRigAndItsHud) {
    Constants::modeSelected = "Mountain";
    std::string error;
    ASSERT_TRUE(engine.load_scene_now("Range", &error)) << error;
    step();
    eng::Node* rig = engine.find("FPS Player");
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->layer(), 11);
    EXPECT_TRUE(rig->compare_tag("Player"));
    EXPECT_NE(engine.find("Crosshair(Clone)"), nullptr);
    ASSERT_TRUE(FPSPlayer::instance);
    PlayerWeapons* w = FPSPlayer::instance->PlayerWeaponsComponent.get();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->currentWeapon, 1); // the scoped rifle in "Mountain"
    EXPECT_TRUE(w->ammoGuiObjInstance);
    EXPECT_EQ(engine.find_components<RangeTarget>().size(), 14u);
    EXPECT_EQ(lib->scene_index("Range"), 12);
}

TEST_F(Content, TheRigDrawsTheWorldAndItsWeaponThroughTwoCameras) {
    Constants::modeSelected = "Mountain";
    load_range();
    eng::Camera* main = eng::Camera::main(engine);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->node()->name(), "Main Camera");
    EXPECT_TRUE(main->node()->compare_tag("MainCamera"));
    EXPECT_EQ(main->depth, 0);
    EXPECT_EQ(main->clear_flags, eng::ClearFlags::Sky);
    EXPECT_NE(main->node()->get_component<eng::AudioListener>(), nullptr);
    eng::Node* wc = main->node()->find_child("Weapon Camera");
    ASSERT_NE(wc, nullptr);
    auto* weaponCam = wc->get_component<eng::Camera>();
    ASSERT_NE(weaponCam, nullptr);
    EXPECT_EQ(weaponCam->depth, 1);
    EXPECT_EQ(weaponCam->clear_flags, eng::ClearFlags::Depth);
    const int layer = main->node()->get_component<CameraControl>()->weaponLayer;
    EXPECT_EQ(weaponCam->culling_mask, 1 << layer);
    EXPECT_EQ(main->culling_mask & (1 << layer), 0) << "the world camera leaves the weapon out";
    // Every weapon mesh, shown or not, is on the weapon camera's layer.
    eng::Node* holder = main->node()->find_child("Weapons");
    ASSERT_NE(holder, nullptr);
    const auto meshes = holder->get_components_in_children<eng::MeshRenderer>(true);
    ASSERT_GT(meshes.size(), 20u) << "the weapon prefabs are nested under the holder";
    for (const eng::MeshRenderer* m : meshes)
        EXPECT_EQ(m->node()->layer(), layer) << m->node()->path();
    EXPECT_NE(holder->find_child("Sniper Rifle/Sniper"), nullptr) << "index 1 is the scoped rifle";
}

TEST_F(Content, TheScopeNarrowsTheViewAndShowsItsPictureAndSlider) {
    Constants::modeSelected = "Mountain";
    load_range();
    step_seconds(3); // the first weapon is up and the switch window has passed
    eng::Camera* main = eng::Camera::main(engine);
    ASSERT_NE(main, nullptr);
    EXPECT_NEAR(main->fov, 60, 0.5);
    eng::Node* scope = engine.find("FPS Player")->find_child("HUD/Scope");
    eng::Node* slider = engine.find("Zoom Slider", true);
    ASSERT_TRUE(scope && slider);
    EXPECT_FALSE(scope->active_self());
    EXPECT_FALSE(slider->active_self());

    tap("Scope Button");
    step_seconds(1);
    ASSERT_TRUE(FPSPlayer::instance->zoomed);
    const WeaponBehavior* w = WeaponBehavior::of(FPSPlayer::instance->WeaponBehaviorComponent);
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(main->fov, w->zoomFOV, 0.5) << "the camera follows the rifle's zoom";
    EXPECT_LT(main->fov, 25);
    EXPECT_GE(main->node()->find_child("Weapon Camera")->get_component<eng::Camera>()->fov, 20)
        << "the weapon camera never narrows to a sliver";
    EXPECT_TRUE(scope->active_in_hierarchy());
    EXPECT_TRUE(slider->active_in_hierarchy());

    // The slider at its strongest end narrows the view further.
    auto* sd = slider->get_component<eng::Slider>();
    sd->set_value(sd->min_value());
    step_seconds(1);
    EXPECT_NEAR(main->fov, sd->min_value(), 0.5);

    tap("Scope Button");
    step_seconds(1);
    EXPECT_FALSE(FPSPlayer::instance->zoomed);
    EXPECT_NEAR(main->fov, 60, 0.5);
    EXPECT_FALSE(scope->active_in_hierarchy());
    EXPECT_FALSE(slider->active_in_hierarchy());
}

TEST_F(Content, EveryHudImageIsDrawnWithoutATexture) {
    // Textures are looked up by name in the renderer; none ships, so every HUD piece is built
    // from plain and rounded rectangles and nothing can come out as the missing checker.
    load_range();
    int images = 0;
    for (const eng::Image* img : engine.find_components<eng::Image>(true)) {
        ++images;
        EXPECT_TRUE(img->texture.empty())
            << img->node()->path() << " uses texture " << img->texture;
    }
    EXPECT_GT(images, 100);
}

TEST_F(Content, AHitOnARailTargetHoldsItsCarriageUntilItStandsUp) {
    load_range();
    eng::Node* mover = engine.find("Mover 75 m");
    ASSERT_NE(mover, nullptr);
    auto* rail = mover->find_child("Carriage")->get_component<eng::PathFollower>();
    auto* target = mover->find_child("Carriage")->get_component_in_children<RangeTarget>();
    ASSERT_TRUE(rail && target);
    step_seconds(1);
    ASSERT_TRUE(rail->moving());
    const eng::Vec3 before = rail->node()->position();
    step_seconds(0.5);
    EXPECT_GT(glm::length(rail->node()->position() - before), 0.3f) << "the carriage runs";

    target->OnShot(ShotHit{});
    EXPECT_TRUE(target->down);
    EXPECT_TRUE(rail->paused());
    const eng::Vec3 held = rail->node()->position();
    step_seconds(1);
    EXPECT_LT(glm::length(rail->node()->position() - held), 1e-4f)
        << "a fallen target stands still";
    // (The hit marker is the weapon's: a shot reaching a range target shows it.)

    step_seconds(2);
    EXPECT_FALSE(target->down);
    EXPECT_FALSE(rail->paused());
    step_seconds(0.5);
    EXPECT_GT(glm::length(rail->node()->position() - held), 0.3f) << "and runs on once it stands";
    ASSERT_TRUE(RangeScreen::instance);
    EXPECT_EQ(RangeScreen::instance->hits, 1);
}

TEST_F(Content, TheLoadedFireButtonDrivesInputControl) {
    std::string error;
    ASSERT_TRUE(engine.load_scene_now("Range", &error)) << error;
    step();
    auto p = ui->window_point_of("Fire");
    ASSERT_TRUE(p);
    input->touch(1, eng::TouchPhase::Began, p->x, p->y);
    step();
    ASSERT_TRUE(InputControl::instance);
    EXPECT_TRUE(InputControl::instance->fireHold);
    input->touch(1, eng::TouchPhase::Ended, p->x, p->y);
    step();
    EXPECT_FALSE(InputControl::instance->fireHold);
}

TEST_F(Content, AHitKnocksARangeTargetDownAndItStandsUpAgain) {
    eng::Node* n = engine.scene().create_node("Target");
    auto* t = n->add_component<RangeTarget>();
    ShotHit hit;
    hit.headshot = true;
    t->OnShot(hit);
    EXPECT_TRUE(t->down);
    EXPECT_EQ(t->headHits, 1);
    step_seconds(3);
    EXPECT_FALSE(t->down);
    EXPECT_EQ(t->hits, 1);
}

// A shot goes where the view points: a small target put on the centre line of the main camera
// is hit from the hip and through the scope with every weapon of the rig, however the weapon
// model sits in the view (it bobs, sways and is tilted by the rig).
TEST_F(Content, EveryWeaponHitsWhatTheCrosshairIsOn) {
    Constants::modeSelected = "Desert"; // every weapon of the rig is owned in the range
    load_range();
    step_seconds(3);
    PlayerWeapons* weapons = FPSPlayer::instance->PlayerWeaponsComponent.get();
    ASSERT_NE(weapons, nullptr);
    eng::Node* cam = engine.find("Main Camera");
    ASSERT_NE(cam, nullptr);
    eng::Node* mark = engine.scene().create_node("Mark");
    mark->set_layer(13);
    mark->add_component<eng::BoxCollider>()->size = {0.25f, 0.25f, 0.25f};
    auto* target = mark->add_component<RangeTarget>();
    const auto shoot_at_centre = [&](const char* how) {
        SCOPED_TRACE(how);
        // 40 m along the view, above everything on the firing line.
        mark->set_position(cam->position() + 40.0f * cam->forward());
        target->down = false;
        step();
        const int before = target->hits;
        InputControl::instance->Fire(true);
        step();
        InputControl::instance->Fire(false);
        step_seconds(0.5);
        EXPECT_GT(target->hits, before) << "the shot missed the mark under the crosshair";
    };
    for (int i = 0; i < static_cast<int>(weapons->weaponOrder.size()); ++i) {
        const std::string key = std::to_string(i); // "0" selects the first
        input->key(key, true);
        step();
        input->key(key, false);
        step_seconds(2.5); // switched and raised
        WeaponBehavior* w = WeaponBehavior::of(FPSPlayer::instance->WeaponBehaviorComponent);
        ASSERT_NE(w, nullptr);
        SCOPED_TRACE(w->node()->name());
        w->shotSpread = 0; // the spread aside, every pellet goes down the centre line
        shoot_at_centre("from the hip");
        step_seconds(1.5);
        if (!w->canZoom) continue;
        InputControl::instance->Zoom(true);
        step_seconds(1.2);
        ASSERT_TRUE(FPSPlayer::instance->zoomed);
        shoot_at_centre("through the scope");
        InputControl::instance->Zoom(false);
        step_seconds(1.5);
    }
}

} // namespace
