/*
 * Tests the path code without nodes or frames. SplinePath turns waypoints into a curve that is
 * read by distance along it, and PathMotion travels such a path in steps, handling speed, pauses,
 * ends and facing. The square checks the shape of the curve, while the motion tests use straight
 * lines so that expected positions are simply speed times time.
 */
#include "engine/sdk/path_motion.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

// Three legs of 10 when open, which gives the lower bound of 30 used below; closing it adds a
// fourth.
const std::vector<Vec3> kSquare = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};

TEST(SplineTest, PassesThroughEveryWaypointAndMeasuresByDistance) {
    SplinePath p;
    ASSERT_TRUE(p.build(kSquare));
    EXPECT_GT(p.length(), 30.0f); // at least the straight legs
    EXPECT_LT(p.length(), 34.0f); // rounded corners, no loops
    EXPECT_NEAR(glm::length(p.point_at(0) - kSquare[0]), 0, 1e-4);
    EXPECT_NEAR(glm::length(p.point_at(p.length()) - kSquare[3]), 0, 1e-4);
    // Equal distance steps give nearly equal chord lengths (arc-length parametrisation).
    const float step = p.length() / 40;
    float lo = 1e9f, hi = 0;
    for (int i = 0; i < 40; ++i) {
        const float chord = glm::length(p.point_at((i + 1) * step) - p.point_at(i * step));
        lo = std::min(lo, chord);
        hi = std::max(hi, chord);
    }
    // Chords across a rounded corner are slightly shorter than the arc, so the ratio comes close
    // to 1 without reaching it.
    EXPECT_GT(lo / hi, 0.9f);
    EXPECT_NEAR(glm::dot(p.tangent_at(1), Vec3(1, 0, 0)), 1, 1e-2);
}

TEST(SplineTest, StraightLineStaysStraightAndClosedWraps) {
    SplinePath line;
    const std::vector<Vec3> two = {{0, 0, 0}, {0, 0, 8}};
    ASSERT_TRUE(line.build(two));
    EXPECT_NEAR(line.length(), 8, 1e-3);
    EXPECT_NEAR(line.point_at(4).z, 4, 1e-3);
    EXPECT_NEAR(line.point_at(-3).z, 0, 1e-6); // clamped
    SplinePath loop;
    ASSERT_TRUE(loop.build(kSquare, true));
    // A distance past the end wraps round on a closed path, where an open one clamps.
    EXPECT_NEAR(glm::length(loop.point_at(loop.length() + 0.5f) - loop.point_at(0.5f)), 0, 1e-3);
}

TEST(SplineTest, RefusesTooFewDistinctWaypoints) {
    // No points, one point, two equal points, and a pair in which NaN leaves one usable point.
    const std::vector<std::vector<Vec3>> bad = {
        {}, {{1, 2, 3}}, {{1, 1, 1}, {1, 1, 1}}, {{0, 0, 0}, {NAN, 0, 0}}};
    for (const auto& pts : bad) {
        LogCapture log;
        SplinePath p;
        EXPECT_FALSE(p.build(pts));
        EXPECT_FALSE(p.valid());
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(p.point_at(3), Vec3(0)); // an empty path answers harmlessly
    }
    PathMotion m;
    LogCapture log;
    // start() passes on the refusal of the path and leaves the motion inactive.
    EXPECT_FALSE(m.start(bad[1], {}));
    EXPECT_FALSE(m.active());
    m.step(1); // no-op
}

TEST(PathMotionTest, LoopModesAtTheEnds) {
    const std::vector<Vec3> line = {{0, 0, 0}, {0, 0, 10}};
    // At 4 m/s, 5.5 s covers 22 m of a 10 m line: the end at 10, the start again at 20, then 2 m
    // out. PingPong therefore reports two ends, one at either side.
    struct Case {
        LoopMode mode;
        float seconds; // at 4 m/s
        float expected_z;
        int ends;
        bool active;
    } cases[] = {
        {LoopMode::Once, 2, 8, 0, true},        {LoopMode::Once, 3, 10, 1, false},
        {LoopMode::PingPong, 3, 8, 1, true},    // 12 m: to the end and 2 m back
        {LoopMode::PingPong, 5.5f, 2, 2, true}, // 22 m
        {LoopMode::Loop, 3, 2, 1, true},        // open loop jumps back to the start
    };
    for (const Case& c : cases) {
        PathMotion m;
        int ends = 0;
        m.on_end = [&] { ++ends; };
        ASSERT_TRUE(m.start(line, {.speed = 4, .loop = c.mode, .closed_loop = false}));
        // Rounds to the nearest number of 0.02 s steps, so 5.5 s gives 275.
        for (int i = 0; i < static_cast<int>(c.seconds * 50 + 0.5f); ++i)
            m.step(0.02f);
        EXPECT_NEAR(m.position().z, c.expected_z, 1e-3)
            << static_cast<int>(c.mode) << " " << c.seconds;
        EXPECT_EQ(ends, c.ends);
        EXPECT_EQ(m.active(), c.active);
    }
}

TEST(PathMotionTest, PauseResumeStopAndSpeed) {
    const std::vector<Vec3> line = {{0, 0, 0}, {0, 0, 100}};
    PathMotion m;
    ASSERT_TRUE(m.start(line, {.speed = 2}));
    m.step(1);
    EXPECT_NEAR(m.distance(), 2, 1e-4);
    m.pause();
    m.step(5);
    EXPECT_NEAR(m.distance(), 2, 1e-4);
    EXPECT_TRUE(m.paused());
    m.resume();
    m.set_speed(3);
    m.step(1);
    EXPECT_NEAR(m.distance(), 5, 1e-4);
    m.pause(0.5f); // timed pause ends by itself
    m.step(0.25f);
    // The two quarter-second steps use up the pause exactly, so the next full second moves 3 m,
    // from 5 to 8.
    m.step(0.25f);
    m.step(1);
    EXPECT_NEAR(m.distance(), 8, 1e-4);
    // Stopping keeps the distance reached instead of resetting it.
    m.stop();
    m.step(1);
    EXPECT_NEAR(m.distance(), 8, 1e-4);
    EXPECT_FALSE(m.active());
}

TEST(PathMotionTest, OrientationFollowsTravelDirection) {
    const std::vector<Vec3> ramp = {{0, 0, 0}, {10, 5, 0}};
    PathMotion m;
    ASSERT_TRUE(
        m.start(ramp, {.speed = 1, .loop = LoopMode::PingPong, .orient = PathOrient::YawOnly}));
    m.step(1);
    Vec3 fwd = m.rotation() * kForward;
    EXPECT_NEAR(fwd.x, 1, 1e-3);
    EXPECT_NEAR(fwd.y, 0, 1e-3); // upright
    // The ramp is about 11.18 long, so a total of 12.5 turns round inside this one step and ends
    // about 1.3 on the way back.
    m.step(11.5f);               // past the end, on the way back
    fwd = m.rotation() * kForward;
    EXPECT_NEAR(fwd.x, -1, 1e-3);
}

} // namespace
