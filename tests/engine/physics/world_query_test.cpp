// Queries: ray, line and sphere casts and sphere overlaps against a small fixed scene.
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eng {
namespace {

// Checks ray, line and sphere casts and sphere overlaps on a PhysicsWorld built from static
// colliders. The fixture places five shapes, mostly along the z axis, and gives each a user number
// from 1 to 5; table-driven tests compare that number and the distance, with 0 standing for no
// hit. Queries run without a physics step, so edits to colliders must show at once. Later tests
// build their own worlds for meshes, height-fields, refused shapes and a large level. This helper
// turns a layer from 0 to 31 into its mask bit.
constexpr uint32_t bit(int layer) {
    return 1u << layer;
}

// A floor (layer 0), a wall box at z = 10 (layer 13), a sphere at z = 20 (layer 1), a trigger
// box at z = 5 (layer 0) and a capsule the "camera" sits in at the origin (layer 11).
struct QueryScene : ::testing::Test {
    PhysicsWorld world;
    ColliderId floor, wall, ball, volume, capsule;

    // The faces that the expected distances come from: floor top at y = -2, trigger from z = 4 to
    // 6, wall from z = 9.5 to 10.5 and 2 m to either side, ball from z = 19 to 21, capsule 0.5 m
    // around the y axis.
    void SetUp() override {
        floor = world.create_collider({.shape = {.kind = ShapeKind::Box, .size = {100, 1, 100}},
                                       .position = {0, -2.5f, 0},
                                       .user = 1});
        wall = world.create_collider({.shape = {.kind = ShapeKind::Box, .size = {4, 4, 1}},
                                      .position = {0, 0, 10},
                                      .layer = 13,
                                      .user = 2});
        ball = world.create_collider({.shape = {.kind = ShapeKind::Sphere, .radius = 1},
                                      .position = {0, 0, 20},
                                      .layer = 1,
                                      .user = 3});
        volume = world.create_collider({.shape = {.kind = ShapeKind::Box, .size = {2, 2, 2}},
                                        .position = {0, 0, 5},
                                        .is_trigger = true,
                                        .user = 4});
        capsule = world.create_collider(
            {.shape = {.kind = ShapeKind::Capsule, .radius = 0.5f, .height = 2},
             .position = {0, 0, 0},
             .layer = 11,
             .user = 5});
    }
};

TEST_F(QueryScene, RayCastCases) {
    struct Case {
        const char* name;
        Vec3 origin, direction;
        float length;
        QueryFilter filter;
        uint64_t expect_user; // 0: no hit
        float expect_distance;
    };
    // A shape that contains the origin is not hit: from the capsule's centre the first hit is the
    // trigger at 4, and from inside the wall at z = 10 it is the ball, 19 - 10 = 9. Distances are
    // in metres even for a direction of length 7, which still gives 9.5.
    const Case cases[] = {
        {"starts inside the capsule, hits the trigger", {0, 0, 0}, {0, 0, 1}, 100, {}, 4, 4},
        {"triggers off reaches the wall",
         {0, 0, 0},
         {0, 0, 1},
         100,
         {.hit_triggers = false},
         2,
         9.5f},
        {"unnormalised direction", {0, 0, 0}, {0, 0, 7}, 100, {.hit_triggers = false}, 2, 9.5f},
        {"mask skips the wall",
         {0, 0, 0},
         {0, 0, 1},
         100,
         {.layer_mask = bit(1), .hit_triggers = false},
         3,
         19},
        {"too short", {0, 0, 0}, {0, 0, 1}, 3, {}, 0, 0},
        {"pointing away", {0, 0, 0}, {0, 0, -1}, 50, {}, 0, 0},
        {"down onto the floor", {3, 0, 0}, {0, -1, 0}, 10, {}, 1, 2},
        {"zero direction", {0, 0, 0}, {0, 0, 0}, 10, {}, 0, 0},
        {"starts inside the wall", {0, 0, 10}, {0, 0, 1}, 100, {}, 3, 9},
        {"capsule hit from outside", {0, 0, -5}, {0, 0, 1}, 100, {}, 5, 4.5f},
        {"empty mask", {0, 0, -5}, {0, 0, 1}, 100, {.layer_mask = 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto hit = world.ray_cast(c.origin, c.direction, c.length, c.filter);
        if (c.expect_user == 0) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->user, c.expect_user);
        EXPECT_NEAR(hit->distance, c.expect_distance, 1e-3f);
        EXPECT_FALSE(hit->body);
    }
}

TEST_F(QueryScene, HitGivesPointNormalAndCollider) {
    // The ray is off-centre, so x and y of the hit point are tested with values other than 0. The
    // normal faces back along the ray.
    auto hit = world.ray_cast({1, 0.5f, 0}, {0, 0, 1}, 100, {.hit_triggers = false});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, wall);
    EXPECT_NEAR(hit->point.x, 1, 1e-3f);
    EXPECT_NEAR(hit->point.y, 0.5f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 9.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1, 1e-3f);

    auto on_ball = world.ray_cast({0, 0, 30}, {0, 0, -1});
    ASSERT_TRUE(on_ball);
    EXPECT_EQ(on_ball->collider, ball);
    EXPECT_NEAR(on_ball->point.z, 21, 1e-3f);
    EXPECT_NEAR(on_ball->normal.z, 1, 1e-3f);
}

TEST_F(QueryScene, RayCastAllIsSortedOncePerColliderAndSkipsStartInside) {
    auto hits = world.ray_cast_all({0, 0, 0}, {0, 0, 1}, 100);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider, volume);
    EXPECT_EQ(hits[1].collider, wall);
    EXPECT_EQ(hits[2].collider, ball);
    EXPECT_LT(hits[0].distance, hits[1].distance);
    EXPECT_LT(hits[1].distance, hits[2].distance);

    // The ray passes through the capsule, trigger, wall and ball. The mask leaves layer 0, the
    // flag then removes the trigger, and the floor lies 2 m below, so the list is empty.
    auto masked = world.ray_cast_all({0, 0, -5}, {0, 0, 1}, 100,
                                     {.layer_mask = bit(0), .hit_triggers = false});
    EXPECT_TRUE(masked.empty());
}

TEST_F(QueryScene, DisabledAndDestroyedCollidersLeaveQueriesAtOnce) {
    world.set_collider_enabled(volume, false);
    world.set_collider_enabled(wall, false);
    auto hit = world.ray_cast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, ball);

    world.set_collider_enabled(wall, true);
    // The trigger in front is still disabled, which is why the wall is the nearest hit.
    EXPECT_EQ(world.ray_cast({0, 0, 0}, {0, 0, 1})->collider, wall);

    world.destroy_collider(wall);
    EXPECT_FALSE(world.valid(wall));
    EXPECT_EQ(world.ray_cast({0, 0, 0}, {0, 0, 1})->collider, ball);
    EXPECT_TRUE(world.overlap_sphere({0, 0, 10}, 1).empty());
}

TEST_F(QueryScene, MovedStaticColliderIsFoundWhereItIsNow) {
    world.set_collider_pose(wall, {0, 0, 15}, identity_quat());
    auto hit = world.ray_cast({0, 0, 0}, {0, 0, 1}, 100, {.hit_triggers = false});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 14.5f, 1e-3f);
}

TEST_F(QueryScene, LineCastStopsAtItsEnd) {
    // Both lines start at z = 6.5, behind the trigger's back face at 6, so triggers need no filter
    // here. The first ends half a metre short of the wall at 9.5.
    EXPECT_FALSE(world.line_cast({0, 0, 6.5f}, {0, 0, 9}));
    auto hit = world.line_cast({0, 0, 6.5f}, {0, 0, 12});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, wall);
    EXPECT_NEAR(hit->distance, 3, 1e-3f);
}

TEST_F(QueryScene, SphereCastCases) {
    struct Case {
        const char* name;
        Vec3 origin;
        float radius;
        Vec3 direction;
        float length;
        QueryFilter filter;
        uint64_t expect_user;
        float expect_distance;
    };
    // The grazing case: the sphere's centre is 0.9 m beside the wall's edge. A sharp edge gives
    // 9.5 - sqrt(1 - 0.81) - 6.5 = 2.564. With the margin the edge is an arc of radius 0.04 around
    // (1.96, 9.54), so 9.54 - sqrt(1.04 * 1.04 - 0.94 * 0.94) - 6.5 = 2.595.
    const Case cases[] = {
        // The wall face is at z = 9.5; the centre stops one radius before it.
        {"to the wall", {0, 0, 6.5f}, 0.5f, {0, 0, 1}, 100, {}, 2, 2.5f},
        {"passes beside the wall", {3, 0, 6.5f}, 0.5f, {0, 0, 1}, 100, {}, 0, 0},
        // Box edges are rounded by the 4 cm collision margin: 2.564 m for a sharp edge.
        {"fat sphere grazes the wall edge", {2.9f, 0, 6.5f}, 1, {0, 0, 1}, 100, {}, 2, 2.595f},
        {"down onto the floor", {3, 5, 0}, 0.5f, {0, -1, 0}, 10, {}, 1, 6.5f},
        {"starts overlapping the capsule",
         {0, 0, -0.8f},
         0.5f,
         {0, 0, 1},
         100,
         {.hit_triggers = false},
         2,
         9.8f},
        {"masked out", {0, 0, 6.5f}, 0.5f, {0, 0, 1}, 100, {.layer_mask = bit(0)}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto hit = world.sphere_cast(c.origin, c.radius, c.direction, c.length, c.filter);
        if (c.expect_user == 0) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->user, c.expect_user);
        // Wider than for rays, but still below the 0.031 between a sharp and a rounded edge.
        EXPECT_NEAR(hit->distance, c.expect_distance, 0.02f);
    }
}

TEST_F(QueryScene, OverlapSphereCases) {
    struct Case {
        const char* name;
        Vec3 center;
        float radius;
        QueryFilter filter;
        std::vector<uint64_t> users; // in id order
    };
    // For the sphere at z = 7.5 the wall is 2 m away and the trigger 1.5 m, both within 2.1. Its
    // height of 0.5 matters: the floor is then 2.5 m below, while from y = 0 it would be 2 m away
    // and join the result.
    const Case cases[] = {
        {"capsule and nothing else", {0, 0, 0}, 0.2f, {}, {5}},
        {"inside the trigger", {0, 0, 5}, 0.3f, {}, {4}},
        {"trigger skipped", {0, 0, 5}, 0.3f, {.hit_triggers = false}, {}},
        {"between trigger and wall", {0, 0, 6.8f}, 1.0f, {}, {4}},
        {"touches both", {0, 0.5f, 7.5f}, 2.1f, {}, {2, 4}},
        {"floor under", {20, -1.5f, 20}, 0.6f, {}, {1}},
        {"mask", {0, 0.5f, 7.5f}, 2.1f, {.layer_mask = bit(13)}, {2}},
        {"empty space", {30, 10, 30}, 2, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint64_t> got;
        for (ColliderId id : world.overlap_sphere(c.center, c.radius, c.filter))
            got.push_back(world.collider_user(id));
        // Sorting makes the comparison independent of the order in which the overlap reports its
        // colliders; the expected lists must be ascending.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.users);
    }
}

TEST_F(QueryScene, NonFiniteQueriesAreRefusedAndLogged) {
    LogCapture log;
    EXPECT_FALSE(world.ray_cast({NAN, 0, 0}, {0, 0, 1}));
    EXPECT_FALSE(world.sphere_cast({0, 0, 0}, 0.5f, {0, INFINITY, 0}, 10));
    EXPECT_TRUE(world.overlap_sphere({0, 0, 0}, NAN).empty());
    EXPECT_TRUE(log.contains("ray cast"));
    EXPECT_TRUE(log.contains("sphere cast"));
    EXPECT_TRUE(log.contains("sphere overlap"));
}

TEST(QuerySurfaces, MeshIsOneSidedAndHeightFieldIsHitAtItsHeights) {
    PhysicsWorld world;
    // A 10 x 10 square at y = 1 facing up (counter-clockwise seen from above).
    auto quad = std::make_shared<TriangleMesh>();
    quad->vertices = {{-5, 1, -5}, {5, 1, -5}, {5, 1, 5}, {-5, 1, 5}};
    // Both triangles wind so that their normals point up; for the first, (10,0,10) x (10,0,0) =
    // (0,100,0). Swapping two indices would turn that half over and let the ray from above
    // through.
    quad->indices = {0, 2, 1, 0, 3, 2};
    ColliderId mesh = world.create_collider({.shape = {.kind = ShapeKind::Mesh, .mesh = quad}});
    ASSERT_TRUE(mesh);
    auto down = world.ray_cast({1, 5, 1}, {0, -1, 0});
    ASSERT_TRUE(down);
    EXPECT_NEAR(down->point.y, 1, 1e-3f);
    EXPECT_NEAR(down->normal.y, 1, 1e-3f);
    EXPECT_FALSE(world.ray_cast({1, -5, 1}, {0, 1, 0}))
        << "the back of a surface lets rays through";
    EXPECT_FALSE(world.ray_cast(down->point, {0, -1, 0})) << "a ray starting on the surface";

    // A 3 x 3 height-field, 10 m spacing, centred at x = 50: the middle sample is 8 m high.
    auto field = std::make_shared<HeightFieldData>();
    field->samples_x = field->samples_z = 3;
    field->spacing_x = field->spacing_z = 10;
    // Nine heights for 3 x 3 samples; the fifth is the middle one and lies over x = 50. The ground
    // falls from 8 to 0 over 10 m, so at x = 55 it is 4 m high and its normal leans towards +x.
    field->heights = {0, 0, 0, 0, 8, 0, 0, 0, 0};
    ColliderId terrain = world.create_collider(
        {.shape = {.kind = ShapeKind::HeightField, .height_field = field}, .position = {50, 0, 0}});
    ASSERT_TRUE(terrain);
    auto peak = world.ray_cast({50, 20, 0}, {0, -1, 0});
    ASSERT_TRUE(peak);
    EXPECT_EQ(peak->collider, terrain);
    EXPECT_NEAR(peak->point.y, 8, 1e-2f);
    auto slope = world.ray_cast({55, 20, 0}, {0, -1, 0});
    ASSERT_TRUE(slope);
    EXPECT_NEAR(slope->point.y, 4, 1e-2f);
    EXPECT_GT(slope->normal.y, 0.5f);
    EXPECT_GT(slope->normal.x, 0.1f);
    EXPECT_FALSE(world.ray_cast({55, -20, 0}, {0, 1, 0})) << "from under the ground";
}

TEST(QuerySurfaces, BadMeshesAreRefusedWithALogLine) {
    PhysicsWorld world;
    LogCapture log;
    auto broken = std::make_shared<TriangleMesh>();
    broken->vertices = {{0, 0, 0}, {1, 0, 0}};
    // Two vertices allow the indices 0 and 1, so 2 points past the end. The height-field below is
    // short in a similar way: 2 x 2 samples need four heights and get three.
    broken->indices = {0, 1, 2};
    EXPECT_FALSE(world.create_collider({.shape = {.kind = ShapeKind::Mesh, .mesh = broken}}));
    EXPECT_FALSE(world.create_collider({.shape = {.kind = ShapeKind::Mesh}}));
    auto field = std::make_shared<HeightFieldData>();
    field->samples_x = 2;
    field->samples_z = 2;
    field->heights = {0, 0, 0};
    EXPECT_FALSE(
        world.create_collider({.shape = {.kind = ShapeKind::HeightField, .height_field = field}}));
    EXPECT_TRUE(log.contains("past its 2 vertices"));
    EXPECT_TRUE(log.contains("height-field"));
    // A refused shape must leave no collider behind.
    EXPECT_EQ(world.collider_count(), 0u);
}

// A level of many static boxes added one by one, in row order, the way a load adds them: the
// broadphase tree is rebuilt several times along the way (at 256, 512 and 1024 boxes), and
// queries, a body resting on a box and removals must not notice.
TEST(QueryLargeWorld, BoxesStayFoundWhileALevelLoadsAndUnloads) {
    constexpr int kSide = 40; // 1600 boxes, 3 m apart
    // Maps a running number to a place in the grid, row by row: 41 becomes (3, 0, 3). Unit boxes 3
    // m apart leave gaps of 2 m, so a vertical ray meets one box at most.
    auto at = [](int i) { return Vec3{float(i % kSide) * 3, 0, float(i / kSide) * 3}; };
    PhysicsWorld world;
    std::vector<ColliderId> boxes;
    // Boxes are added in order, so boxes[i] is box i, and its user number i + 1 keeps 0 free for
    // no hit.
    auto add = [&](int i) {
        boxes.push_back(world.create_collider(
            {.shape = {.kind = ShapeKind::Box}, .position = at(i), .user = uint64_t(i + 1)}));
    };
    // From below, so the crate on box 0 is not in the way.
    auto hit_at = [&](Vec3 p) -> uint64_t {
        auto h = world.ray_cast(p - Vec3{0, 5, 0}, {0, 1, 0}, 10);
        return h ? h->user : 0;
    };
    add(0);
    // Created after box 0, so that the box is already there to catch it when the first step runs.
    BodyId crate = world.create_body({.position = {0, 1.5f, 0}});
    world.create_collider(
        {.shape = {.kind = ShapeKind::Box, .size = {0.5f, 0.5f, 0.5f}}, .body = crate});
    for (int i = 1; i < kSide * kSide; ++i) {
        add(i);
        if (i % 97 != 0) continue;
        // Samples old, middle and newest boxes; at i = 97 these are 0, 32, 48, 96 and 97. The ray
        // at i + 1 guards against hits where no box stands yet.
        for (int j : {0, i / 3, i / 2, i - 1, i})
            EXPECT_EQ(hit_at(at(j)), uint64_t(j + 1)) << "box " << j << " of " << i;
        EXPECT_EQ(hit_at(at(i + 1)), 0u) << "not added yet: " << i + 1;
        world.step_fixed();
    }
    for (int s = 0; s < 50; ++s)
        world.step_fixed();
    // Half a box plus half a crate: 0.5 + 0.25 = 0.75.
    EXPECT_NEAR(world.body_position(crate).y, 0.75f, 0.05f) << "the crate still rests on box 0";

    // Removes the even-numbered boxes, leaving gaps all over the tree instead of one empty region.
    for (size_t i = 0; i < boxes.size(); i += 2)
        world.destroy_collider(boxes[i]);
    // The stride of 37 is odd, so the samples alternate between removed and kept boxes. At j = 0
    // the ray now meets the crate, which was given no user number and so reads as 0 too.
    for (int j = 0; j < kSide * kSide; j += 37)
        EXPECT_EQ(hit_at(at(j)), j % 2 ? uint64_t(j + 1) : 0u)
            << "box " << j << " after the unload";
}

} // namespace
} // namespace eng
