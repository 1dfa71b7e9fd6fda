// Rigid bodies: gravity, kinematic, forces, rotation limits, ids, refusals, determinism.
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <cmath>

namespace eng {
namespace {

// Exercises rigid bodies directly on a PhysicsWorld, without nodes or an engine: falling, pushing,
// spinning, limits, collision filters, id reuse, refused input and time stepping. The fixture
// holds one world with a static ground whose top is at y = 0; tests add bodies, change them by id,
// advance with steps() and read the state back. A fixed step lasts 0.02 s, which the expected
// values build on. The stepping tests at the end create their own worlds, since they depend on a
// fresh accumulator or on two identical starts.
struct BodyWorld : ::testing::Test {
    PhysicsWorld world;
    ColliderId ground;

    void SetUp() override {
        ground = world.create_collider(
            {.shape = {.kind = ShapeKind::Box, .size = {50, 1, 50}}, .position = {0, -0.5f, 0}});
    }
    // Creates the body first, because the collider refers to it by id. The collider's own id is
    // dropped, so tests that need it build the pair by hand.
    BodyId crate(BodyDesc d, Vec3 size = Vec3(1)) {
        BodyId b = world.create_body(d);
        world.create_collider({.shape = {.kind = ShapeKind::Box, .size = size}, .body = b});
        return b;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            world.step_fixed();
    }
};

TEST_F(BodyWorld, FallsUnderGravityAndRestsOnTheGround) {
    BodyId b = crate({.position = {0, 5, 0}});
    steps(10);
    // The bound is the exact free fall after 0.2 s, 0.196 m. Ten steps that update velocity before
    // position drop 9.81 * 0.0004 * (1 + ... + 10) = 0.216 m and pass; moving first would give
    // 0.177 m and fail.
    EXPECT_LT(world.body_position(b).y, 5 - 0.5f * 9.81f * 0.04f);
    EXPECT_LT(world.velocity(b).y, -1.5f);
    steps(200);
    EXPECT_NEAR(world.body_position(b).y, 0.5f, 0.05f);
    EXPECT_TRUE(world.is_sleeping(b)) << "a body at rest falls asleep";
    // The sleep state is read with no step in between, so the impulse itself has to wake the body.
    world.add_force(b, {0, 100, 0}, ForceMode::Impulse);
    EXPECT_FALSE(world.is_sleeping(b)) << "a push wakes it";
}

TEST_F(BodyWorld, GravityOffFloatsAndKinematicStaysPut) {
    BodyId floating = crate({.position = {-5, 5, 0}, .use_gravity = false});
    BodyId pinned = crate({.position = {5, 5, 0}, .is_kinematic = true});
    steps(50);
    EXPECT_NEAR(world.body_position(floating).y, 5, 1e-4f);
    EXPECT_NEAR(world.body_position(pinned).y, 5, 1e-4f);

    world.set_use_gravity(floating, true);
    world.set_kinematic(pinned, false);
    EXPECT_FALSE(world.is_kinematic(pinned));
    steps(20);
    EXPECT_LT(world.body_position(floating).y, 4.5f);
    EXPECT_LT(world.body_position(pinned).y, 4.5f) << "kinematic back to dynamic falls";
}

TEST_F(BodyWorld, KinematicBodyMovedByPosePushesDynamicOnes) {
    BodyId pusher = crate({.position = {-3, 0.5f, 0}, .is_kinematic = true});
    BodyId box = crate({.position = {0, 0.5f, 0}});
    // The pusher advances 0.05 m per step, or 2.5 m/s. The 1 m boxes touch when its centre reaches
    // x = -1, at i = 40, and the remaining steps push. The last i is 59, which gives the final x
    // of -0.05 checked below.
    for (int i = 0; i < 60; ++i) {
        world.set_body_pose(pusher, {-3 + i * 0.05f, 0.5f, 0}, identity_quat());
        world.step_fixed();
    }
    EXPECT_NEAR(world.body_position(pusher).x, -3 + 59 * 0.05f, 1e-4f);
    EXPECT_GT(world.body_position(box).x, 0.3f);
}

TEST_F(BodyWorld, ImpulseAtAPointSpinsAndCentralImpulseDoesNot) {
    BodyId a = crate({.position = {0, 10, 0}, .use_gravity = false, .angular_drag = 0});
    BodyId b = crate({.position = {5, 10, 0}, .use_gravity = false, .angular_drag = 0});
    // The point is 1 m from the centre, outside the box, whose half width is 0.5; the lever arm
    // counts, not the surface. With a mass of 1, the impulse of 2 gives a speed of 2 before a step
    // has run.
    world.add_force_at_position(a, {0, 0, 2}, {1, 10, 0},
                                ForceMode::Impulse); // off-centre, +x side
    world.add_force(b, {0, 0, 2}, ForceMode::Impulse);
    EXPECT_NEAR(world.velocity(a).z, 2, 1e-4f);
    EXPECT_NEAR(world.velocity(b).z, 2, 1e-4f);
    // r x J = (1,0,0) x (0,0,2) = (0,-2,0): spin about -Y.
    EXPECT_LT(world.angular_velocity(a).y, -1);
    EXPECT_NEAR(glm::length(world.angular_velocity(b)), 0, 1e-5f);
    steps(5);
    EXPECT_LT(world.angular_velocity(a).y, -1);
}

TEST_F(BodyWorld, ForceModesScaleByMassAsDocumented) {
    struct Case {
        ForceMode mode;
        float expect_velocity; // after one step, 2 kg, push of 10 along +x
    };
    // Force and Impulse divide by the mass, while Force and Acceleration are spread over the step.
    // A push of 10 on 2 kg therefore gives 0.1, 0.2, 5 and 10 m/s.
    const Case cases[] = {
        {ForceMode::Force, 10 / 2.0f * 0.02f},
        {ForceMode::Acceleration, 10 * 0.02f},
        {ForceMode::Impulse, 10 / 2.0f},
        {ForceMode::VelocityChange, 10},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        // Earlier bodies stay in the world, so x grows by 10 per case to keep them from touching.
        BodyId b = crate({.position = {x += 10, 20, 0}, .mass = 2, .use_gravity = false});
        world.add_force(b, {10, 0, 0}, c.mode);
        world.step_fixed();
        EXPECT_NEAR(world.velocity(b).x, c.expect_velocity, 1e-4f);
        world.step_fixed();
        EXPECT_NEAR(world.velocity(b).x, c.expect_velocity, 1e-4f) << "a force lasts one step";
    }
}

TEST_F(BodyWorld, RelativeTorqueUsesTheBodysAxes) {
    // Turned 90 degrees about Y: local +X is world -Z.
    BodyId b = crate({.position = {0, 10, 0},
                      .rotation = angle_axis(90, kUp),
                      .use_gravity = false,
                      .angular_drag = 0,
                      .max_angular_velocity = 100});
    // Had the torque been taken in world axes, the spin would be about X and both checks below
    // would fail. The raised limit in the description keeps the cap out of the result.
    world.add_relative_torque(b, {1, 0, 0}, ForceMode::Impulse);
    Vec3 w = world.angular_velocity(b);
    EXPECT_LT(w.z, -0.1f);
    EXPECT_NEAR(w.x, 0, 1e-4f);
}

TEST_F(BodyWorld, FreezeRotationAndMaxAngularVelocity) {
    BodyId frozen = crate({.position = {0, 10, 0}, .use_gravity = false, .freeze_rotation = true});
    world.add_force_at_position(frozen, {0, 0, 5}, {1, 10, 0}, ForceMode::Impulse);
    world.add_torque(frozen, {5, 5, 5}, ForceMode::Impulse);
    steps(3);
    EXPECT_NEAR(glm::length(world.angular_velocity(frozen)), 0, 1e-6f);
    EXPECT_GT(world.velocity(frozen).z, 4) << "still moves";

    BodyId spun = crate({.position = {5, 10, 0}, .use_gravity = false, .angular_drag = 0});
    world.set_max_angular_velocity(spun, 10);
    world.add_torque(spun, {0, 500, 0}, ForceMode::Impulse);
    steps(1);
    EXPECT_NEAR(glm::length(world.angular_velocity(spun)), 10, 1e-3f);
    // Setting the velocity directly is capped as well, and at once: no step runs before the read.
    world.set_angular_velocity(spun, {0, 50, 0});
    EXPECT_NEAR(world.angular_velocity(spun).y, 10, 1e-3f);
}

TEST_F(BodyWorld, DragSlowsTheBody) {
    BodyId b =
        crate({.position = {0, 10, 0}, .use_gravity = false, .drag = 5, .velocity = {10, 0, 0}});
    world.step_fixed();
    // Drag divides the speed: 10 / 1.1 = 9.09. The tolerance of 0.01 is tight enough to tell this
    // from 10 * (1 - 0.1) = 9.0 and from exponential decay, about 9.05.
    EXPECT_NEAR(world.velocity(b).x, 10 / (1 + 5 * 0.02f), 1e-2f);
}

TEST_F(BodyWorld, TriggerToSolidMakesTheBodyLand) {
    BodyId b = world.create_body({.position = {0, 3, 0}});
    ColliderId c =
        world.create_collider({.shape = {.kind = ShapeKind::Box}, .body = b, .is_trigger = true});
    steps(60);
    EXPECT_LT(world.body_position(b).y, 0) << "a trigger does not stop the fall";
    world.set_body_pose(b, {0, 3, 0}, identity_quat());
    // After 1.2 s the body falls at nearly 12 m/s. Zeroing the velocity lets the second fall start
    // from rest, so that only the trigger flag differs.
    world.set_velocity(b, Vec3(0));
    world.set_collider_trigger(c, false);
    steps(100);
    EXPECT_NEAR(world.body_position(b).y, 0.5f, 0.05f);
}

TEST_F(BodyWorld, IgnoredPairsAndLayerMatrixLetBodiesPass) {
    BodyId a = world.create_body({.position = {0, 3, 0}});
    ColliderId ca = world.create_collider({.shape = {.kind = ShapeKind::Sphere}, .body = a});
    world.ignore_collision(ca, ground);
    // The arguments are swapped on purpose: an ignored pair has no order. The layer matrix is
    // checked the same way below, set as (0, 9) and read as (9, 0).
    EXPECT_TRUE(world.collision_ignored(ground, ca));

    BodyId b = world.create_body({.position = {5, 3, 0}});
    world.create_collider({.shape = {.kind = ShapeKind::Sphere}, .body = b, .layer = 9});
    LayerMatrix m;
    m.set(0, 9, false);
    world.set_layer_matrix(m);
    EXPECT_FALSE(world.layer_matrix().collides(9, 0));
    EXPECT_TRUE(world.layer_matrix().collides(9, 9));

    // The control case: same shape and height but no exception, so it lands while the other two
    // fall through.
    BodyId c = world.create_body({.position = {-5, 3, 0}});
    world.create_collider({.shape = {.kind = ShapeKind::Sphere}, .body = c});
    steps(100);
    EXPECT_LT(world.body_position(a).y, -1);
    EXPECT_LT(world.body_position(b).y, -1);
    EXPECT_NEAR(world.body_position(c).y, 0.5f, 0.05f);

    // Undoing the ignore lets the pair collide again.
    world.set_body_pose(a, {0, 3, 0}, identity_quat());
    world.set_velocity(a, Vec3(0));
    world.ignore_collision(ca, ground, false);
    steps(100);
    EXPECT_NEAR(world.body_position(a).y, 0.5f, 0.05f);
}

TEST_F(BodyWorld, CompoundBodyKeepsEachColliderIdentifiable) {
    BodyId b = world.create_body({.position = {0, 10, 0}, .use_gravity = false});
    ColliderId torso = world.create_collider(
        {.shape = {.kind = ShapeKind::Box, .size = {1, 2, 1}}, .body = b, .user = 1});
    // The position is relative to the body, so the head's centre is at 10 + 1.4 = 11.4 in the
    // world. The torso ends at y = 11 and the head starts at 11.1, which lets a level ray pick out
    // either one.
    ColliderId head = world.create_collider({.shape = {.kind = ShapeKind::Sphere, .radius = 0.3f},
                                             .position = {0, 1.4f, 0},
                                             .body = b,
                                             .layer = 13,
                                             .user = 2});
    EXPECT_EQ(world.body_colliders(b).size(), 2u);
    auto hit_head = world.ray_cast({0, 11.4f, -5}, {0, 0, 1});
    ASSERT_TRUE(hit_head);
    EXPECT_EQ(hit_head->collider, head);
    EXPECT_EQ(hit_head->body, b);
    auto hit_torso = world.ray_cast({0, 10, -5}, {0, 0, 1});
    ASSERT_TRUE(hit_torso);
    EXPECT_EQ(hit_torso->collider, torso);
    // The mask drops the torso, and the head is above this ray, so nothing is left to hit.
    EXPECT_FALSE(world.ray_cast({0, 10, -5}, {0, 0, 1}, 100, {.layer_mask = 1u << 13}));
    EXPECT_NEAR(world.collider_position(head).y, 11.4f, 1e-4f);

    // Moving the body moves the colliders; destroying it leaves them static where they were.
    world.set_body_pose(b, {3, 10, 0}, identity_quat());
    EXPECT_EQ(world.ray_cast({3, 11.4f, -5}, {0, 0, 1})->collider, head);
    world.destroy_body(b);
    EXPECT_FALSE(world.valid(b));
    EXPECT_TRUE(world.valid(head));
    EXPECT_FALSE(world.collider_body(head));
    EXPECT_NEAR(world.collider_position(head).x, 3, 1e-4f);
    EXPECT_EQ(world.ray_cast({3, 11.4f, -5}, {0, 0, 1})->collider, head);
}

TEST_F(BodyWorld, StaleIdsAreInertAndSlotsAreReusedWithNewGenerations) {
    BodyId b = crate({.position = {0, 5, 0}});
    world.destroy_body(b);
    world.set_velocity(b, {1, 1, 1});
    world.add_force(b, {1, 0, 0});
    EXPECT_EQ(world.velocity(b), Vec3(0));
    BodyId again = world.create_body({});
    // The slot index comes back at once, so the generation is what keeps the old id from reaching
    // the new body.
    EXPECT_EQ(again.index, b.index);
    EXPECT_NE(again.generation, b.generation);
    EXPECT_FALSE(world.valid(b));
    EXPECT_TRUE(world.valid(again));

    ColliderId c = world.create_collider({});
    world.destroy_collider(c);
    world.destroy_collider(c); // twice is harmless
    EXPECT_FALSE(world.valid(c));
    EXPECT_EQ(world.collider_layer(c), 0);
}

TEST_F(BodyWorld, NonFiniteInputsAreRefusedWithALogLine) {
    BodyId b = crate({.position = {0, 5, 0}, .use_gravity = false});
    LogCapture log;
    world.set_velocity(b, {NAN, 0, 0});
    world.add_force(b, {0, INFINITY, 0});
    world.add_force_at_position(b, {1, 0, 0}, {NAN, 0, 0});
    world.set_body_pose(b, {0, NAN, 0}, identity_quat());
    world.set_angular_velocity(b, {0, 0, -INFINITY});
    world.set_mass(b, NAN);
    EXPECT_FALSE(world.create_body({.position = {NAN, 0, 0}}));
    EXPECT_FALSE(world.create_collider({.position = {0, 0, INFINITY}}));
    steps(5);
    EXPECT_TRUE(is_finite(world.body_position(b)));
    // With gravity off and the bad calls dropped, nothing may move the body, so the comparison is
    // exact.
    EXPECT_EQ(world.body_position(b), Vec3(0, 5, 0));
    EXPECT_EQ(world.velocity(b), Vec3(0));
    EXPECT_EQ(world.mass(b), 1);
    EXPECT_TRUE(log.contains("refused non-finite velocity"));
    EXPECT_TRUE(log.contains("refused non-finite force"));
    EXPECT_TRUE(log.contains("refused non-finite force position"));
    EXPECT_TRUE(log.contains("refused non-finite body position"));
    EXPECT_TRUE(log.contains("refused body mass"));
    EXPECT_TRUE(log.contains("collider with a non-finite pose"));
}

TEST(BodyStepping, AccumulatesScaledTimeAndCapsStepsPerFrame) {
    PhysicsWorld world({.max_steps_per_frame = 8});
    // Time in seconds through the accumulator: 0.01 is too little, 0.02 runs one step, 0.0167
    // waits, and 0.0667 runs three with 0.0067 left. The frame of 5 s would need about 250 steps,
    // runs 8 and drops the rest. The total is 1 + 3 + 8 = 12.
    EXPECT_EQ(world.step(0.01f), 0);
    EXPECT_EQ(world.step(0.01f), 1);
    EXPECT_EQ(world.step(1 / 60.0f), 0);
    EXPECT_EQ(world.step(0.05f), 3);
    EXPECT_EQ(world.step(5.0f), 8) << "a long frame is capped";
    EXPECT_EQ(world.step(0.01f), 0) << "and leaves no backlog behind";
    EXPECT_EQ(world.step(0), 0);
    EXPECT_EQ(world.step_count(), 12u);
}

// The same inputs give the same poses, bit for bit, frame by frame.
TEST(BodyStepping, IsDeterministic) {
    // Builds a fresh world on each call, drops 20 tumbling bodies into a pile and appends their
    // positions after every frame. A frame of 1/60 s is shorter than a step, so some frames run
    // none.
    auto run = [](std::vector<Vec3>& trace) {
        PhysicsWorld world;
        world.create_collider(
            {.shape = {.kind = ShapeKind::Box, .size = {40, 1, 40}}, .position = {0, -0.5f, 0}});
        std::vector<BodyId> bodies;
        for (int i = 0; i < 20; ++i) {
            BodyId b = world.create_body(
                {.position = {0.3f * float(i % 4), 1.0f + 1.1f * float(i), 0.2f * float(i % 3)},
                 .rotation = angle_axis(float(i) * 17, {0.3f, 1, 0.1f})});
            ShapeDesc s =
                i % 2 ? ShapeDesc{.kind = ShapeKind::Box, .size = {1, 0.6f, 0.8f}}
                      : ShapeDesc{.kind = ShapeKind::Capsule, .radius = 0.3f, .height = 1.2f};
            world.create_collider({.shape = s, .body = b});
            bodies.push_back(b);
        }
        for (int frame = 0; frame < 150; ++frame) {
            // The push lands mid-run, at a fixed world point near where body 3 started, (0.9, 4.3,
            // 0).
            if (frame == 30)
                world.add_force_at_position(bodies[3], {50, 0, 0}, {0, 4, 0}, ForceMode::Impulse);
            world.step(1 / 60.0f);
            for (BodyId b : bodies)
                trace.push_back(world.body_position(b));
        }
    };
    std::vector<Vec3> first, second;
    run(first);
    run(second);
    ASSERT_EQ(first.size(), second.size());
    // The trace holds 20 positions per frame, so sample 610 is body 10 in frame 30. The assert
    // stops at the first difference, since later ones would follow from it.
    for (size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(first[i], second[i]) << "diverged at sample " << i << " (frame " << i / 20 << ")";
    }
}

} // namespace
} // namespace eng
