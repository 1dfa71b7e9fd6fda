/*
 * Runs the SDK features as they are used in a game, as components on nodes and services of an
 * engine. SceneFixture creates an engine with one scene, and frames() advances it in fixed steps,
 * so expected positions follow from frame count, step and speed. Tests fill in a component's
 * fields before the first frame, because that is when it starts working with them. The last test
 * checks the type registry, through which fields and operations are reached by name.
 */
#include "engine/core/engine.h"
#include "engine/sdk/ad_network.h"
#include "engine/sdk/minimap.h"
#include "engine/sdk/path_follower.h"
#include "engine/sdk/sdk_types.h"
#include "engine/sdk/tween.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

// Fifty frames make one second.
constexpr double kDt = 0.02;

struct SceneFixture : ::testing::Test {
    Engine engine{{.seed = 11}};
    // Relies on engine being declared above it, since members are initialised in order of
    // declaration.
    Scene* scene = &engine.new_scene("Test");
    Node* waypoint(Vec3 p, Node* parent = nullptr) {
        Node* n = scene->create_node("wp", parent);
        n->set_position(p);
        return n;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.frame(kDt);
    }
};

TEST_F(SceneFixture, PathFollowerMovesItsNodeAndObeysPauseStopSpeed) {
    Node* deer = scene->create_node("Deer");
    auto* f = deer->add_component<PathFollower>();
    f->waypoints = {waypoint({0, 0, 0}), waypoint({0, 0, 20})};
    f->speed = 2;
    int ends = 0;
    f->on_path_end = [&] { ++ends; };
    frames(50); // 1 s
    // The tolerance leaves room for one frame of travel, which is 0.04 m at this speed.
    EXPECT_NEAR(deer->position().z, 2, 0.05);
    EXPECT_NEAR((deer->rotation() * kForward).z, 1, 1e-3);
    f->pause();
    frames(50);
    EXPECT_NEAR(deer->position().z, 2, 0.05);
    f->resume();
    f->change_speed(4);
    frames(50);
    EXPECT_NEAR(deer->position().z, 6, 0.1);
    f->set_enabled(false); // a disabled follower stands
    frames(50);
    EXPECT_NEAR(deer->position().z, 6, 0.1);
    f->set_enabled(true);
    // Four seconds at 4 m/s is 16 m, enough for the 14 m left from z = 6. A follower that started
    // over when enabled would only reach 16.
    frames(200);
    EXPECT_NEAR(deer->position().z, 20, 1e-3);
    // The end was reached after about 3.5 s, and the frames after it must not report it again.
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(f->finished());
    f->stop();
    EXPECT_FALSE(f->moving());
}

TEST_F(SceneFixture, PathFollowerOperationsPauseUntilResumed) {
    TypeRegistry reg;
    register_sdk_types(reg);
    const TypeInfo* type = reg.find("PathFollower");
    Node* deer = scene->create_node("Deer");
    auto* f = deer->add_component<PathFollower>();
    f->waypoints = {waypoint({0, 0, 0}), waypoint({0, 0, 20})};
    f->speed = 2;
    // Calls an operation by its registered name, passing the component and an optional argument,
    // instead of using the C++ method.
    auto call = [&](const char* op, OpArg arg = {}) { type->op(op)->call(f, arg); };
    frames(50);
    call("pause"); // a button's pause has no duration: it holds until resumed
    frames(100);
    EXPECT_NEAR(deer->position().z, 2, 0.05);
    call("resume");
    call("change_speed", 4.0f);
    frames(50);
    EXPECT_NEAR(deer->position().z, 6, 0.1);
    call("stop");
    EXPECT_FALSE(f->moving());
    call("start_move");
    EXPECT_TRUE(f->moving());
    // Starting after a stop goes back to the first waypoint at once, without a frame in between.
    EXPECT_NEAR(deer->position().z, 0, 1e-3);
}

TEST_F(SceneFixture, DisabledFollowerStartsWhenEnabledAndPathChildrenServe) {
    Node* route = scene->create_node("Route");
    waypoint({0, 0, 0}, route);
    waypoint({10, 0, 0}, route);
    Node* animal = scene->create_node("Animal");
    auto* f = animal->add_component<PathFollower>();
    // No waypoints are set, so the children of this node serve as the route, in the order they
    // were created.
    f->path = route;
    // Done before the first frame, so the node must not be moved to the start of the route yet.
    f->set_enabled(false);
    animal->set_position({5, 0, 5});
    frames(10);
    EXPECT_EQ(animal->position(), Vec3(5, 0, 5));
    f->set_enabled(true);
    frames(1);
    EXPECT_TRUE(f->moving());
    // One frame both places the node at the start of the route and takes a step: 0.1 m in 0.02 s,
    // a default speed of 5.
    EXPECT_NEAR(animal->position().x, 0.1, 1e-3);
}

TEST_F(SceneFixture, PathFollowerWithTooFewWaypointsLogsAndStays) {
    Node* n = scene->create_node("Lonely");
    n->set_position({1, 2, 3});
    auto* f = n->add_component<PathFollower>();
    // The single waypoint is away from the node, so the position check would notice a jump to it.
    f->waypoints = {waypoint({0, 0, 0})};
    LogCapture log;
    frames(5);
    EXPECT_TRUE(log.contains("Lonely"));
    EXPECT_EQ(n->position(), Vec3(1, 2, 3));
    EXPECT_FALSE(f->moving());
}

TEST_F(SceneFixture, MinimapMarkerFollowsActivityAndDestruction) {
    Node* deer = scene->create_node("Deer");
    deer->set_position({0, 0, 30});
    auto* m = deer->add_component<MinimapMarker>();
    m->icon = "animal";
    frames(1);
    // The test adds no such service itself; it exists once the marker has had its first frame.
    MinimapService* map = engine.service<MinimapService>();
    ASSERT_NE(map, nullptr);
    auto views = map->relative_to({0, 0, 0}, 0);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].icon, "animal");
    EXPECT_NEAR(views[0].distance, 30, 1e-4);
    m->set_enabled(false); // a dead animal leaves the map
    EXPECT_TRUE(map->relative_to({0, 0, 0}, 0).empty());
    m->set_enabled(true);
    deer->set_position({0, 0, 40});
    // The marker's position is read at the time of the query, so the move shows without another
    // frame.
    EXPECT_NEAR(map->relative_to({0, 0, 0}, 0)[0].distance, 40, 1e-4);
    engine.destroy(deer);
    // Lets the engine carry the destruction through before the count; deer and m must not be used
    // from here on.
    frames(1);
    EXPECT_EQ(map->count(), 0u);
}

TEST_F(SceneFixture, TextTweenRunsOnRealTimeAndSwitchesOff) {
    Node* label = scene->create_node("Objective");
    auto* t = label->add_component<TextTween>();
    t->style = TweenStyle::Loop;
    t->from = Vec4(1);
    t->to = Vec4(2);
    t->duration = 1;
    t->ease = Ease::Linear;
    engine.set_time_scale(0); // still pulses while the game is paused
    frames(25);
    // Half a second would give 1.5, and the tolerance also accepts 1.48, which is one frame
    // behind.
    EXPECT_NEAR(t->values().scale.x, 1.48f, 0.03f);
    t->set_enabled(false);
    EXPECT_FALSE(t->playing());
    EXPECT_EQ(t->values().scale, Vec3(1));
    t->set_enabled(true); // switched on again: from the start
    frames(1);
    // One frame of 0.02 s from the start value of 1; progress kept from before would give more.
    EXPECT_NEAR(t->values().scale.x, 1.02f, 1e-3);
}

TEST_F(SceneFixture, AdNetworkAsServiceDeliversCallbacksInTheFrame) {
    auto& ads = engine.add_service(std::make_unique<AdNetwork>(
        AdNetworkDesc{.units = {{.unit_id = "b", .latency_seconds = 0.1f}}}));
    bool loaded = false;
    AdId id = ads.create_banner("b", BannerSize::Standard, AdPosition::TopLeft);
    ads.add_listener(id, {.loaded = [&] { loaded = true; }});
    ads.load(id);
    engine.set_time_scale(0); // ads answer in real time
    // The latency of 0.1 s equals five frames. Four reach 0.08 s, so the callback is due in the
    // fifth.
    frames(4);
    EXPECT_FALSE(loaded);
    frames(1);
    EXPECT_TRUE(loaded);
}

TEST(SdkTypesTest, ComponentsRegisterWithTheirFieldsAndOperations) {
    TypeRegistry reg;
    register_sdk_types(reg);
    const TypeInfo* pf = reg.find("PathFollower");
    ASSERT_NE(pf, nullptr);
    for (const char* f : {"waypoints", "path", "speed", "loop", "orient"})
        EXPECT_NE(pf->field(f), nullptr) << f;
    for (const char* op : {"pause", "resume", "stop", "change_speed", "start_move"})
        EXPECT_NE(pf->op(op), nullptr) << op;
    // The counts pin the number of names an enum field offers, so adding a loop mode or an easing
    // has to be matched here.
    EXPECT_EQ(pf->field("loop")->enum_names.size(), 3u);
    ASSERT_NE(reg.find("MinimapMarker"), nullptr);
    ASSERT_NE(reg.find("TextTween"), nullptr);
    EXPECT_EQ(reg.find("TextTween")->field("ease")->enum_names.size(), 10u);
}

} // namespace
