// FPSRigidBodyWalker on the physics service: standing on ground, walking where the camera
// looks, walls, falling off a ledge, jumping, and its capsule entering a trigger volume.
#include "engine/physics/colliders.h"
#include "game/player/GameOverTrigger.h"
#include "tests/game/player/rig_fixture.h"

namespace {

using rigtest::RigTest;

// Drives the player rig over a physics floor with held keys, then reads back the root's position
// and the walker's flags. SetUp brings up the physics system, lays the floor, picks the mode,
// builds the rig and runs one frame, so a test starts with a walker that has already stepped. A
// key stays down from its true call until its false call, and time passes only inside step() and
// step_seconds().
struct Walker : RigTest {
    void SetUp() override {
        eng::PhysicsSystem::of(engine);
        // A centre at -0.5 with height 1 puts the top of the floor at y = 0, and a depth of 20
        // puts its edges at z = -10 and 10.
        box("Ground", {0, -0.5f, 0}, {20, 1, 20});
        Constants::modeSelected = "Desert";
        build();
        step();
    }
    eng::Node* box(const std::string& name, eng::Vec3 pos, eng::Vec3 size, bool trigger = false) {
        eng::Node* n = engine.scene().create_node(name);
        n->set_position(pos);
        auto* c = n->add_component<eng::BoxCollider>();
        c->size = size;
        c->is_trigger = trigger;
        return n;
    }
};

TEST_F(Walker, StandsOnTheGroundAndWalksWhereTheCameraLooks) {
    step_seconds(0.5);
    EXPECT_TRUE(walker->grounded);
    EXPECT_NEAR(root->position().y, 0, 0.02f);
    input->key("w", true);
    step_seconds(1);
    EXPECT_TRUE(walker->moving);
    EXPECT_GT(root->position().z, 2.5f);
    EXPECT_NEAR(root->position().x, 0, 0.05f);
    input->key("w", false);
    // The yaw goes both to the pivot and to the look component's own rotationX, so the two agree
    // when the key goes down again.
    pivot->set_local_euler_angles({0, 90, 0}); // look along +X
    look->rotationX = 90;
    input->key("w", true);
    step_seconds(1);
    EXPECT_GT(root->position().x, 2.5f);
}

TEST_F(Walker, StaysOnItsPostAndThePostMovesWhenThePlayerIsPlaced) {
    walker->postRadius = 1.5f;
    step_seconds(0.5);
    const auto from_post = [&](eng::Vec3 post) {
        const eng::Vec3 p = root->position();
        return glm::length(eng::Vec2(p.x - post.x, p.z - post.z));
    };
    // The test above covers more than 2.5 units in one second, so three seconds would pass the 1.5
    // radius if nothing held the walker.
    input->key("w", true);
    step_seconds(3);
    EXPECT_NEAR(from_post({0, 0, 0}), 1.5f, 0.02f) << "held at the edge, not walked off";
    input->key("w", false);
    input->key("s", true);
    step_seconds(0.5);
    input->key("s", false);
    EXPECT_LT(from_post({0, 0, 0}), 1.4f) << "free to walk back";
    // A level's start places the player elsewhere: that is the post now.
    root->set_position({6, 0, 6});
    input->key("w", true);
    step_seconds(3);
    input->key("w", false);
    EXPECT_NEAR(from_post({6, 0, 6}), 1.5f, 0.02f);
}

TEST_F(Walker, AWallStopsIt) {
    box("Wall", {0, 1, 3}, {6, 2, 0.5f});
    input->key("w", true);
    step_seconds(2);
    // The wall's near face is at 3 - 0.25 = 2.75, and the capsule's centre stops one radius before
    // it, with 0.05 of slack.
    EXPECT_LT(root->position().z, 3 - 0.25f - walker->capsuleRadius + 0.05f);
}

TEST_F(Walker, WalkingOffALedgeFallsAndAJumpLandsAgain) {
    // The floor ends at z = 10, so half a unit of walking reaches the edge.
    root->set_position({0, 0, 9.5f});
    input->key("w", true);
    step_seconds(1);
    EXPECT_FALSE(walker->grounded);
    EXPECT_LT(root->position().y, -1);
    input->key("w", false);
    root->set_position({0, 0, 0});
    // The speed gathered in the fall is cleared, so the player settles on the floor from rest.
    walker->velocity = eng::Vec3(0);
    step_seconds(0.5);
    ASSERT_TRUE(walker->grounded);
    input->key("space", true);
    step();
    input->key("space", false);
    step_seconds(0.2);
    EXPECT_TRUE(walker->jumping);
    EXPECT_GT(root->position().y, 0.3f);
    step_seconds(1);
    EXPECT_TRUE(walker->grounded);
    EXPECT_NEAR(root->position().y, 0, 0.02f);
}

TEST_F(Walker, ItsCapsuleEnteringAGameOverVolumeLosesTheMissionOnce) {
    eng::Node* pit = box("Pit", {0, 1, 4}, {4, 2, 1}, true);
    pit->add_component<GameOverTrigger>();
    input->key("w", true);
    step_seconds(2);
    // The volume begins at z = 3.5. An exact count fails both when entry is missed and when it is
    // reported again.
    EXPECT_EQ(game_overs, 1);
}

} // namespace
