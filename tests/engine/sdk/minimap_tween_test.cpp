/*
 * Checks two small services without an engine or a scene: the minimap's view of markers relative
 * to a player, and the easing curves with the value tweener built on them. The minimap tests add
 * markers whose position is a callback, then compare the views that relative_to returns. The tween
 * tests advance a ValueTweener by hand with update and read values() along the way. Where a
 * refusal should be logged, a LogCapture is created just before the refused call.
 */
#include "engine/core/log.h"
#include "engine/sdk/minimap.h"
#include "engine/sdk/tween.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

TEST(MinimapTest, DistanceBearingAndOffsetFromThePlayer) {
    // Shared by all the cases, so a marker must be removed before the next one is added or the
    // check for a single view would fail.
    MinimapService map;
    struct Case {
        Vec3 marker;
        float yaw;
        float distance, bearing;
        Vec2 offset;
    } cases[] = {
        {{0, 0, 10}, 0, 10, 0, {0, 10}},     // straight ahead
        {{10, 5, 0}, 0, 10, 90, {10, 0}},    // to the right; height ignored
        {{-10, 0, 0}, 0, 10, -90, {-10, 0}}, // to the left
        {{0, 0, -10}, 0, 10, 180, {0, -10}}, // behind
        {{10, 0, 0}, 90, 10, 0, {0, 10}},    // facing +X it is ahead
        {{0, 0, 10}, 90, 10, -90, {-10, 0}}, // facing +X, +Z is on the left
    };
    for (const Case& c : cases) {
        // The callback refers to the loop variable, which works because the marker is removed
        // before the iteration ends.
        MarkerId id = map.add({.position = [&] { return c.marker; }, .icon = "deer"});
        const auto views = map.relative_to({0, 0, 0}, c.yaw);
        ASSERT_EQ(views.size(), 1u);
        const MarkerView& v = views[0];
        EXPECT_NEAR(v.distance, c.distance, 1e-4);
        // The bearing is signed and relative to the facing: a marker on +X gives 90 at yaw 0, but
        // 0 at yaw 90.
        EXPECT_NEAR(v.bearing_degrees, c.bearing, 1e-3);
        EXPECT_NEAR(v.offset.x, c.offset.x, 1e-4);
        EXPECT_NEAR(v.offset.y, c.offset.y, 1e-4);
        EXPECT_EQ(v.icon, "deer");
        map.remove(id);
    }
}

TEST(MinimapTest, DisabledFarAndRemovedMarkersAreLeftOutNearestFirst) {
    MinimapService map;
    Vec3 moving{0, 0, 50};
    MarkerId far = map.add({.position = [] { return Vec3(0, 0, 500); }});
    MarkerId mover = map.add({.position = [&] { return moving; }});
    // At about 1.4 m this would come first in the result if disabled markers were not left out.
    MarkerId off = map.add({.position = [] { return Vec3(1, 0, 1); }, .enabled = false});
    MarkerId near = map.add({.position = [] { return Vec3(3, 0, 4); }});
    // With a range of 300, the marker at 500 drops out. The others lie at 5 (from 3 and 4) and 50,
    // which fixes the order.
    auto v = map.relative_to({0, 0, 0}, 0, 300);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].id, near);
    EXPECT_EQ(v[1].id, mover);
    moving = {0, 0, 2}; // read when asked
    v = map.relative_to({0, 0, 0}, 0, 300);
    EXPECT_EQ(v[0].id, mover);
    map.set_enabled(off, true);
    map.remove(far);
    EXPECT_FALSE(map.exists(far));
    // The mover, the marker just enabled and the near one remain.
    EXPECT_EQ(map.relative_to({0, 0, 0}, 0).size(), 3u);
    LogCapture log;
    EXPECT_FALSE(map.add({})); // no position source
    EXPECT_TRUE(log.contains("no position source"));
}

TEST(TweenTest, EasingsStartAtZeroAndEndAtOne) {
    for (Ease e :
         {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
          Ease::InOutCubic, Ease::InOutSine, Ease::OutBack, Ease::OutBounce}) {
        EXPECT_NEAR(ease_value(e, 0), 0, 1e-5) << static_cast<int>(e);
        EXPECT_NEAR(ease_value(e, 1), 1, 1e-5) << static_cast<int>(e);
        EXPECT_NEAR(ease_value(e, 2), 1, 1e-5); // clamped
    }
    EXPECT_GT(ease_value(Ease::OutBack, 0.7f), 1.0f); // overshoots
}

TEST(TweenTest, StylesOverTime) {
    // From 1 to 2 in one second, alpha is 1 plus the progress. Loop at 2.25 s is a quarter into
    // its third pass, giving 1.25. PingPong at 1.25 s is a quarter of the way back, giving 1.75,
    // and two ping-pong loops end where they began.
    struct Case {
        TweenStyle style;
        int loops;
        float at_seconds;
        float expected;
        bool playing;
    } cases[] = {
        {TweenStyle::Once, -1, 0.5f, 1.5f, true},   {TweenStyle::Once, -1, 3, 2, false},
        {TweenStyle::Loop, -1, 2.25f, 1.25f, true}, {TweenStyle::PingPong, -1, 1.25f, 1.75f, true},
        {TweenStyle::PingPong, 2, 5, 1, false},     {TweenStyle::Punch, 1, 3, 1, false},
    };
    for (const Case& c : cases) {
        ValueTweener t;
        t.play({.property = TweenProperty::Alpha,
                .style = c.style,
                .from = Vec4(1),
                .to = Vec4(2),
                .duration = 1,
                .loops = c.loops});
        // Adding 0.5 rounds to the nearest step count, so a product just under a whole number does
        // not lose a step: 2.25 s gives 45 steps.
        for (int i = 0; i < static_cast<int>(c.at_seconds * 20 + 0.5f); ++i)
            t.update(0.05f);
        EXPECT_NEAR(t.values().alpha, c.expected, 1e-4)
            << static_cast<int>(c.style) << " @" << c.at_seconds;
        EXPECT_EQ(t.playing(), c.playing);
    }
}

TEST(TweenTest, PunchShakesAroundTheBaseAndSwitchingOffRestoresIt) {
    ValueTweener t({.scale = Vec3(2)});
    t.play({.property = TweenProperty::Scale,
            .style = TweenStyle::Punch,
            .to = Vec4(0.5f),
            .duration = 1,
            .loops = 1,
            .vibrato = 1});
    t.update(0.25f); // a quarter of one oscillation: the peak, somewhat decayed
    EXPECT_GT(t.values().scale.x, 2.2f);
    // At 0.75 s the oscillation is in its other half, so the scale lies below the base of 2.
    t.update(0.5f);
    EXPECT_LT(t.values().scale.x, 2.0f);
    t.play({.property = TweenProperty::Color,
            .style = TweenStyle::Once,
            .from = Vec4(1),
            .to = Vec4(0, 0, 0, 1)});
    t.update(0.5f);
    EXPECT_NEAR(t.values().color.r, 0.5f, 1e-4);
    // Switching off drops both tweens at once: scale returns to the base given at construction,
    // color to its default.
    t.set_enabled(false);
    EXPECT_EQ(t.values().scale, Vec3(2));
    EXPECT_EQ(t.values().color, Color{});
    EXPECT_EQ(t.play({.duration = 1}), 0u); // refused while off
    t.set_enabled(true);
    LogCapture log;
    // The tweener is on again here, so the refusal comes from the zero duration alone.
    EXPECT_EQ(t.play({.duration = 0}), 0u);
    EXPECT_TRUE(log.contains("duration"));
}

} // namespace
