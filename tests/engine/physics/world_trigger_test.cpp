// Trigger enter / stay / exit sequences.
#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <string>

namespace eng {
namespace {

// One letter per event of the last step, for the trigger/other pair asked: "E", "S", "X" or "".
std::string phases(const PhysicsWorld& world, ColliderId trigger, ColliderId other) {
    // Both ids must match in their own roles, so asking for a pair the other way round gives an
    // empty string. Two events for one pair in a single step would give two letters, so a
    // duplicate fails the comparison.
    std::string out;
    for (const TriggerEvent& e : world.trigger_events())
        if (e.trigger == trigger && e.other == other)
            out += e.phase == TriggerPhase::Enter ? "E" : e.phase == TriggerPhase::Stay ? "S" : "X";
    return out;
}

// Each test gets a fresh world holding one trigger box at the origin. Its size is the full edge
// length, so it spans -2 to 2 on each axis; the positions used in the tests are chosen around
// those faces.
struct TriggerWorld : ::testing::Test {
    PhysicsWorld world;
    ColliderId volume;

    void SetUp() override {
        volume = world.create_collider(
            {.shape = {.kind = ShapeKind::Box, .size = {4, 4, 4}}, .is_trigger = true, .user = 77});
    }
    // Steps once and records this pair's phase letters ("." for none).
    std::string step(ColliderId other) {
        // The event list describes the last step only, so it has to be read after this step and
        // before the next one. The "." keeps one character per quiet step, which lets a test line
        // up letters with positions.
        world.step_fixed();
        std::string p = phases(world, volume, other);
        return p.empty() ? "." : p;
    }
};

TEST_F(TriggerWorld, StaticColliderMovedThroughByItsPose) {
    // A static (body-less) collider moved by hand, as a node's transform would move it.
    ColliderId walker = world.create_collider(
        {.shape = {.kind = ShapeKind::Capsule, .radius = 0.4f, .height = 1.8f},
         .position = {-5, 0, 0},
         .user = 5});
    std::string seq;
    // The capsule's radius of 0.4 makes it touch while x is within 2.4 of the centre: -3 is still
    // outside, -1 enters, 0 and 1 stay, and 3 exits. The repeated 5 at the end shows that an exit
    // is not raised again.
    for (float x : {-5.f, -3.f, -1.f, 0.f, 1.f, 3.f, 5.f, 5.f}) {
        world.set_collider_pose(walker, {x, 0, 0}, identity_quat());
        seq += step(walker);
    }
    EXPECT_EQ(seq, "..ESSX..");
    // Users travel with the events.
    world.set_collider_pose(walker, {0, 0, 0}, identity_quat());
    world.step_fixed();
    // The walker was outside before this step, so coming back raises a single enter. The size is
    // asserted first because the next lines index the list.
    ASSERT_EQ(world.trigger_events().size(), 1u);
    EXPECT_EQ(world.trigger_events()[0].trigger_user, 77u);
    EXPECT_EQ(world.trigger_events()[0].other_user, 5u);
}

TEST_F(TriggerWorld, MovingTriggerFindsStaticColliders) {
    ColliderId rock =
        world.create_collider({.shape = {.kind = ShapeKind::Sphere}, .position = {10, 0, 0}});
    std::string seq;
    // At x = 8 the box spans 6 to 10, so its face reaches the centre of the rock; at 20 it spans
    // 18 to 22 and has let go. The rock itself is never moved, so the events can come only from
    // the trigger's motion.
    for (float x : {0.f, 8.f, 10.f, 20.f}) {
        world.set_collider_pose(volume, {x, 0, 0}, identity_quat());
        seq += step(rock);
    }
    EXPECT_EQ(seq, ".ESX");
}

TEST_F(TriggerWorld, FallingBodyEntersAndLeaves) {
    // The sphere's lowest point starts at 3.5, above the box's top face at 2, so the sequence
    // opens with a quiet step. It is clear of the box again once its centre is below -2.5, a fall
    // of 6.5 units that must fit in the 80 steps.
    BodyId b = world.create_body({.position = {0, 4, 0}, .use_gravity = true});
    ColliderId c =
        world.create_collider({.shape = {.kind = ShapeKind::Sphere, .radius = 0.5f}, .body = b});
    std::string seq;
    for (int i = 0; i < 80; ++i)
        seq += step(c);
    // Compact runs: it must go none -> enter -> stays -> exit -> none.
    std::string runs;
    // Repeats collapse to one letter, so "..ESSSX." becomes ".ESX." and the result does not depend
    // on how many steps the fall takes. A second enter would still show up as an extra letter.
    for (char ch : seq)
        if (runs.empty() || runs.back() != ch) runs += ch;
    EXPECT_EQ(runs, ".ESX.");
}

TEST_F(TriggerWorld, DisablingOrDestroyingInsideRaisesExitOnTheNextStep) {
    ColliderId a = world.create_collider({.shape = {.kind = ShapeKind::Sphere}, .user = 1});
    ColliderId b = world.create_collider(
        {.shape = {.kind = ShapeKind::Box}, .position = {1, 0, 0}, .user = 2});
    // Only the letter for a is returned, but b overlaps the box too and enters in this same step,
    // which is what gives it an exit to raise later.
    EXPECT_EQ(step(a), "E");
    world.set_collider_enabled(a, false);
    world.destroy_collider(b);
    EXPECT_EQ(step(a), "X");
    // The destroyed one: its stale id and last user value.
    bool saw_b = false;
    for (const TriggerEvent& e : world.trigger_events())
        if (e.other == b) {
            // Without this flag the loop would pass silently when no event for b exists.
            saw_b = true;
            EXPECT_EQ(e.phase, TriggerPhase::Exit);
            EXPECT_EQ(e.other_user, 2u);
        }
    EXPECT_TRUE(saw_b);
    EXPECT_EQ(step(a), ".");
    world.set_collider_enabled(a, true);
    EXPECT_EQ(step(a), "E") << "re-enabled inside: enters again";

    world.set_collider_enabled(volume, false);
    EXPECT_EQ(step(a), "X") << "a disabled trigger lets go of what it held";
}

TEST_F(TriggerWorld, LayersIgnoresTriggersAndOwnBodyDoNotPair) {
    LayerMatrix m;
    m.set(0, 4, false);
    world.set_layer_matrix(m);
    ColliderId other_layer =
        world.create_collider({.shape = {.kind = ShapeKind::Sphere}, .layer = 4});
    ColliderId ignored = world.create_collider({.shape = {.kind = ShapeKind::Sphere}});
    world.ignore_collision(volume, ignored);
    ColliderId other_trigger =
        world.create_collider({.shape = {.kind = ShapeKind::Sphere}, .is_trigger = true});
    // All three colliders sit at the origin inside the volume, so only the layer, ignore and
    // trigger rules can keep them silent.
    world.step_fixed();
    EXPECT_EQ(phases(world, volume, other_layer), "");
    EXPECT_EQ(phases(world, volume, ignored), "");
    EXPECT_EQ(phases(world, volume, other_trigger), "");
    // Asked in both directions, because either trigger could have been reported as the one holding
    // the other.
    EXPECT_EQ(phases(world, other_trigger, volume), "");

    // A body carrying a trigger and a solid: the trigger ignores its own body.
    BodyId b = world.create_body({.position = {20, 0, 0}, .use_gravity = false});
    // The sensor and the hull share the body's centre and therefore overlap; x = 20 keeps them
    // away from the volume.
    ColliderId sensor = world.create_collider(
        {.shape = {.kind = ShapeKind::Sphere, .radius = 2}, .body = b, .is_trigger = true});
    ColliderId hull = world.create_collider({.shape = {.kind = ShapeKind::Box}, .body = b});
    world.step_fixed();
    EXPECT_EQ(phases(world, sensor, hull), "");
}

TEST_F(TriggerWorld, EachColliderOfACompoundPairsOnItsOwn) {
    BodyId b = world.create_body({.position = {0, 0, 0}, .use_gravity = false});
    // Collider positions are offsets from the body. With the body at the origin this part spans
    // 0.5 to 1.5 on x, inside the box, while the other spans 5.5 to 6.5, outside it.
    ColliderId near_part = world.create_collider(
        {.shape = {.kind = ShapeKind::Sphere, .radius = 0.5f}, .position = {1, 0, 0}, .body = b});
    ColliderId far_part = world.create_collider(
        {.shape = {.kind = ShapeKind::Sphere, .radius = 0.5f}, .position = {6, 0, 0}, .body = b});
    world.step_fixed();
    EXPECT_EQ(phases(world, volume, near_part), "E");
    EXPECT_EQ(phases(world, volume, far_part), "");
    // Trigger riding on a body follows it.
    ColliderId rider =
        world.create_collider({.shape = {.kind = ShapeKind::Sphere}, .position = {10, 0, 0}});
    BodyId carrier = world.create_body({.position = {0, 0, 0}, .is_kinematic = true});
    // The sensor is given no offset, so it can meet the rider at x = 10 only by following the
    // carrier's new pose.
    ColliderId sensor = world.create_collider(
        {.shape = {.kind = ShapeKind::Sphere}, .body = carrier, .is_trigger = true});
    world.set_body_pose(carrier, {10, 0, 0}, identity_quat());
    world.step_fixed();
    EXPECT_EQ(phases(world, sensor, rider), "E");
}

TEST_F(TriggerWorld, HeightFieldUnderATriggerPairs) {
    auto field = std::make_shared<HeightFieldData>();
    // The 5 by 5 samples need 25 heights, and at -1.5 the surface lies just above the box's bottom
    // face at -2.
    field->samples_x = field->samples_z = 5;
    field->heights.assign(25, -1.5f); // flat, inside the trigger's lower half
    ColliderId ground =
        world.create_collider({.shape = {.kind = ShapeKind::HeightField, .height_field = field}});
    world.step_fixed();
    EXPECT_EQ(phases(world, volume, ground), "E");
}

} // namespace
} // namespace eng
