// The shipped rig and range content: the PlayerRig prefab and the Range scene load whole
// through the content library, and the loaded rig holds its weapon and answers input.
#include "engine/content/content.h"
#include "game/rig/RangeTarget.h"
#include "tests/game/rig/rig_fixture.h"

namespace {

using rigtest::RigTest;

// Loads scenes through a content library set on the engine and checks the live nodes, components
// and input state that result. The base fixture registers the component types first, because the
// library is built from the engine's type registry. The target test skips scene loading and
// strikes a target made by hand.
struct Content : RigTest {
    std::unique_ptr<eng::ContentLibrary> lib;
    void SetUp() override {
        eng::PhysicsSystem::of(engine);
        lib = std::make_unique<eng::ContentLibrary>(SNIPER_CONTENT_DIR, engine.types());
        ASSERT_TRUE(lib->ok()) << lib->error();
        engine.set_content(lib.get());
    }
    // This body runs before lib is destroyed, and the engine in the base outlives both. Switching
    // to an empty scene here drops the loaded nodes while their library still exists.
    ~Content() override { engine.new_scene("Empty"); }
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
    EXPECT_EQ(engine.find_components<RangeTarget>().size(), 11u);
    EXPECT_EQ(lib->scene_index("Range"), 12);
}

TEST_F(Content, TheLoadedFireButtonDrivesInputControl) {
    std::string error;
    ASSERT_TRUE(engine.load_scene_now("Range", &error)) << error;
    step();
    // The button's place is asked of the UI instead of being written down, so the touch follows
    // the layout. The same finger number must begin and end it.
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
    // A headshot counts in both headHits and hits. Standing up again clears down but leaves the
    // counts.
    hit.headshot = true;
    t->OnShot(hit);
    EXPECT_TRUE(t->down);
    EXPECT_EQ(t->headHits, 1);
    step_seconds(3);
    EXPECT_FALSE(t->down);
    EXPECT_EQ(t->hits, 1);
}

} // namespace
