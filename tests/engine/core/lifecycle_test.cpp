/*
 * Drives an engine by hand, frame by frame, and checks the order of component hooks, the moment
 * nodes are destroyed, copying, messages, lookups, scaled time, random numbers and the clock.
 * Probe writes each hook it gets to a shared list, which the Lifecycle fixture installs before a
 * test and removes after it; tests compare that list with the exact order they expect. Counter,
 * Gauge and Stepper count or store instead, for tests where the result matters more than the
 * order.
 */
#include "engine/core/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

using eng::Engine;
using eng::Node;

// Points at the running fixture's list, or is null between tests. Probe reaches it through a
// global because the engine creates the components and passes them no arguments.
std::vector<std::string>* g_events = nullptr;

// Records every hook it gets, prefixed with its node's name.
struct Probe : eng::Component {
    std::string label() const { return node()->name(); }
    static void rec(std::string e) {
        if (g_events) g_events->push_back(std::move(e)); // teardown runs after the test
    }
    void on_create() override { rec(label() + ".create"); }
    void on_start() override { rec(label() + ".start"); }
    void on_update() override { rec(label() + ".update"); }
    void on_late_update() override { rec(label() + ".late"); }
    void on_activate() override { rec(label() + ".activate"); }
    void on_deactivate() override { rec(label() + ".deactivate"); }
    void on_destroy() override { rec(label() + ".destroy"); }
};

// The engine is destroyed after TearDown has cleared g_events, so destroy hooks that run during
// its teardown are not recorded.
struct Lifecycle : ::testing::Test {
    std::vector<std::string> events;
    Engine engine;
    void SetUp() override { g_events = &events; }
    void TearDown() override { g_events = nullptr; }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine.frame(1 / 60.0);
    }
};

TEST_F(Lifecycle, CreateRunsAtOnceStartBeforeFirstUpdateLateAfterUpdate) {
    Node* a = engine.scene().create_node("A");
    a->add_component<Probe>();
    EXPECT_EQ(events, (std::vector<std::string>{"A.create", "A.activate"}));
    events.clear();
    step();
    EXPECT_EQ(events, (std::vector<std::string>{"A.start", "A.update", "A.late"}));
}

TEST_F(Lifecycle, InactiveNodeStartsAtFirstActivationAfterCallsMadeRightAfterIt) {
    Node* a = engine.scene().create_node("A");
    // Switched off before the component is added, so even on_create waits: the list is still empty
    // after two frames, and create comes with the first activation.
    a->set_active(false);
    a->add_component<Probe>();
    step(2);
    EXPECT_TRUE(events.empty());
    a->set_active(true);
    events.push_back("caller.after-activation");
    step();
    EXPECT_EQ(events, (std::vector<std::string>{"A.create", "A.activate", "caller.after-activation",
                                                "A.start", "A.update", "A.late"}));
}

TEST_F(Lifecycle, DeactivatedSubtreeGetsNoFramesAndDeactivateHook) {
    Node* parent = engine.scene().create_node("P");
    Node* child = engine.scene().create_node("C", parent);
    child->add_component<Probe>();
    step();
    events.clear();
    // Only the parent's own flag changes. The child stays active by itself but not in the
    // hierarchy, and that is enough to stop its frame hooks.
    parent->set_active(false);
    EXPECT_FALSE(child->active_in_hierarchy());
    EXPECT_TRUE(child->active_self());
    step();
    EXPECT_EQ(events, (std::vector<std::string>{"C.deactivate"}));
}

TEST_F(Lifecycle, DisabledComponentIsSkippedAndStartsWhenEnabled) {
    Node* a = engine.scene().create_node("A");
    auto* p = a->add_component<Probe>();
    p->set_enabled(false);
    // Drops the events of adding and disabling. Create has already run by now, so the list
    // expected after enabling starts with activate.
    events.clear();
    step();
    EXPECT_TRUE(events.empty()); // a disabled component gets no frame hooks at all
    p->set_enabled(true);
    step();
    EXPECT_EQ(events, (std::vector<std::string>{"A.activate", "A.start", "A.update", "A.late"}));
}

TEST_F(Lifecycle, DestroyHappensAtEndOfFrameAndHandlesGoNull) {
    Node* a = engine.scene().create_node("A");
    Node* b = engine.scene().create_node("B", a);
    b->add_component<Probe>();
    eng::Handle<Node> hb = b;
    step();
    events.clear();
    // Only marks the node. Lookups by name skip it at once, yet its child B still gets update and
    // late in the coming frame before it is deactivated and destroyed.
    engine.destroy(a);
    EXPECT_TRUE(hb); // still there until the frame ends
    EXPECT_EQ(engine.find("A"), nullptr);
    step();
    EXPECT_FALSE(hb);
    EXPECT_EQ(events,
              (std::vector<std::string>{"B.update", "B.late", "B.deactivate", "B.destroy"}));
}

TEST_F(Lifecycle, DelayedDestroyFollowsScaledTime) {
    Node* a = engine.scene().create_node("A");
    eng::Handle<Node> h = a;
    // At 60 frames a second, 20 frames are 0.33 s, short of the delay, and 35 frames are 0.58 s,
    // past it.
    engine.destroy(a, 0.5);
    step(20);
    EXPECT_TRUE(h);
    step(15);
    EXPECT_FALSE(h);
}

struct Counter : eng::Component {
    int updates = 0;
    eng::Handle<Node> target;
    eng::Handle<Counter> buddy;
    int value = 0;
    void on_update() override { ++updates; }
    void Bump() { ++value; }
    void Add(int n) { value += n; }
    // Both results differ from the values the tests have reached before, so a call with false can
    // be told from no call.
    void Hold(bool on) { value = on ? 100 : -100; }
};

void register_counter(eng::TypeRegistry& r) {
    r.add<Counter>("Counter")
        .field("target", &Counter::target)
        .field("buddy", &Counter::buddy)
        .field("value", &Counter::value)
        .op("Bump", &Counter::Bump)
        .op("Add", &Counter::Add)
        .op("Hold", &Counter::Hold);
}

TEST_F(Lifecycle, InstantiateCopiesFieldsNamesCloneAndRemapsInnerReferences) {
    register_counter(engine.types());
    Node* tpl = engine.scene().create_node("Soldier");
    Node* head = engine.scene().create_node("Head", tpl);
    Node* outside = engine.scene().create_node("Outside");
    auto* c = static_cast<Counter*>(tpl->add_component(*engine.types().find("Counter")));
    auto* hc = static_cast<Counter*>(head->add_component(*engine.types().find("Counter")));
    c->target = head;
    c->buddy = hc;
    c->value = 5;
    // Points out of the copied subtree, so the copy must keep this very node, while references to
    // Head must move to the copy's own Head.
    hc->target = outside;

    Node* copy = engine.instantiate(*tpl, eng::Vec3(3, 0, 0), eng::identity_quat());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Soldier(Clone)");
    auto* cc = copy->get_component<Counter>();
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->value, 5);
    EXPECT_EQ(cc->target.get(), copy->find_child("Head"));
    EXPECT_EQ(cc->buddy.get(), copy->find_child("Head")->get_component<Counter>());
    EXPECT_EQ(copy->find_child("Head")->get_component<Counter>()->target.get(), outside);
    EXPECT_FLOAT_EQ(copy->position().x, 3);
}

TEST_F(Lifecycle, SendMessageCallsTheOperationOnEveryComponentThatHasIt) {
    register_counter(engine.types());
    Node* n = engine.scene().create_node("N");
    auto* a = static_cast<Counter*>(n->add_component(*engine.types().find("Counter")));
    auto* b = static_cast<Counter*>(n->add_component(*engine.types().find("Counter")));
    n->add_component<Probe>();
    // Returns how many components ran the operation. The Probe has none and is not counted. Each
    // Counter goes from 0 to 1 here and to 5 with the Add of 4.
    EXPECT_EQ(n->send_message("Bump"), 2);
    EXPECT_EQ(n->send_message("Add", 4), 2);
    EXPECT_EQ(n->send_message("Missing"), 0);
    EXPECT_EQ(a->value, 5);
    EXPECT_EQ(b->value, 5);
    // Hold takes a bool, so the number sent is converted: 1.0 reads as true and gives 100, 0 reads
    // as false and gives -100.
    n->send_message("Hold", 1.0f);
    EXPECT_EQ(a->value, 100);
    n->send_message("Hold", 0);
    EXPECT_EQ(a->value, -100);
}

// Operations bound to a method that returns a value, to one that views a string, and to
// functions of the component where no single method fits.
struct Gauge : eng::Component {
    int value = 0;
    std::string label;
    bool grow() { return ++value > 1; }
    void set_label(std::string_view s) { label = s; }
    void add(int n, int times) { value += n * times; }
};

TEST_F(Lifecycle, OperationsBindReturningMethodsStringViewsAndFunctions) {
    engine.types()
        .add<Gauge>("Gauge")
        .op("grow", &Gauge::grow)
        .op("set_label", &Gauge::set_label)
        .op("triple", [](Gauge& g, int n) { g.add(n, 3); })
        .op("reset", [](Gauge& g) { g.value = 0; });
    const eng::TypeInfo* t = engine.types().find("Gauge");
    // The argument kind follows from the bound function's signature. For a lambda, the leading
    // Gauge& is the component itself and does not count as an argument.
    struct Case {
        const char* op;
        eng::OpArgKind kind;
    } cases[] = {{"grow", eng::OpArgKind::None},
                 {"set_label", eng::OpArgKind::String},
                 {"triple", eng::OpArgKind::Int},
                 {"reset", eng::OpArgKind::None}};
    for (const Case& c : cases) {
        ASSERT_NE(t->op(c.op), nullptr) << c.op;
        EXPECT_EQ(t->op(c.op)->arg, c.kind) << c.op;
    }
    Node* n = engine.scene().create_node("N");
    auto* g = static_cast<Gauge*>(n->add_component(*t));
    // grow takes value from 0 to 1 and its result is dropped. triple with 2 then adds 2 * 3, which
    // makes 7.
    n->send_message("grow");
    n->send_message("triple", 2);
    EXPECT_EQ(g->value, 7);
    n->send_message("set_label", std::string("far"));
    EXPECT_EQ(g->label, "far");
    n->send_message("set_label", 3); // not a string: reads as empty
    EXPECT_EQ(g->label, "");
    n->send_message("reset");
    EXPECT_EQ(g->value, 0);
}

TEST_F(Lifecycle, PersistentNodesSurviveSceneChanges) {
    Node* keep = engine.scene().create_node("Keeper");
    engine.make_persistent(keep);
    engine.scene().create_node("Gone");
    engine.new_scene("Next");
    EXPECT_EQ(engine.find("Gone"), nullptr);
    EXPECT_EQ(engine.find("Keeper"), keep);
}

TEST_F(Lifecycle, LookupsInParentsAndChildrenFollowStableOrder) {
    Node* root = engine.scene().create_node("R");
    Node* a = engine.scene().create_node("A", root);
    Node* b = engine.scene().create_node("B", root);
    Node* a1 = engine.scene().create_node("A1", a);
    auto* pr = root->add_component<Counter>();
    auto* pa1 = a1->add_component<Counter>();
    auto* pb = b->add_component<Counter>();
    b->set_active(false);
    // The search upwards begins at the node itself, so A1 finds its own Counter, while A has none
    // and gets the one on the root.
    EXPECT_EQ(a1->get_component_in_parent<Counter>(), pa1);
    EXPECT_EQ(a->get_component_in_parent<Counter>(), pr);
    // Order is depth first: the root, then A1 below A, then B. B is inactive and is left out
    // unless inactive nodes are asked for.
    EXPECT_EQ(root->get_components_in_children<Counter>(), (std::vector<Counter*>{pr, pa1}));
    EXPECT_EQ(root->get_components_in_children<Counter>(true),
              (std::vector<Counter*>{pr, pa1, pb}));
    EXPECT_EQ(engine.find("B"), nullptr);
    EXPECT_EQ(engine.find("B", true), b);
    EXPECT_EQ(root->find_child("A/A1"), a1);
}

TEST_F(Lifecycle, TimeScaleZeroFreezesScaledTimeButNotRealTime) {
    engine.set_time_scale(0);
    // 30 frames of 1/60 s make the 0.5 s of real time expected below.
    step(30);
    EXPECT_DOUBLE_EQ(engine.time().time, 0.0);
    EXPECT_NEAR(engine.time().unscaled_time, 0.5, 1e-6);
    engine.set_time_scale(-1); // refused
    EXPECT_EQ(engine.time().time_scale, 0.0f);
}

struct Stepper : eng::Component {
    int steps = 0;
    void on_physics_step() override { ++steps; }
};

TEST_F(Lifecycle, FixedStepsFollowScaledTimeAndAreCappedPerFrame) {
    auto* s = engine.scene().create_node("S")->add_component<Stepper>();
    engine.frame(1 / 60.0); // starts; 0.0167 s < one step
    for (int i = 0; i < 59; ++i)
        engine.frame(1 / 60.0);
    // 60 frames make one second, and about 50 steps in it means a step of 0.02 s. The tolerance of
    // 1 allows for rounding at the edges.
    EXPECT_NEAR(s->steps, 50, 1);
    const int before = s->steps;
    // Ten seconds would call for some 500 steps without the limit.
    engine.frame(10.0); // a very slow frame runs at most the cap
    EXPECT_LE(s->steps - before, 8);
}

TEST(Random, SameSeedSameSequenceAndRangesHoldTheirBounds) {
    // Each draw from one generator is matched by the same draw from the other. An extra call on
    // one side would put the two sequences out of step.
    eng::Random a(42), b(42);
    for (int i = 0; i < 1000; ++i) {
        const int x = a.range_int(3, 7);
        EXPECT_EQ(x, b.range_int(3, 7));
        EXPECT_GE(x, 3);
        EXPECT_LT(x, 7);
        const float f = a.range_float(-1, 1);
        EXPECT_EQ(f, b.range_float(-1, 1));
        EXPECT_GE(f, -1);
        EXPECT_LE(f, 1);
    }
    // An empty range gives its lower bound. In other ranges the upper bound is left out, so
    // range_int(3, 7) yields 3 to 6.
    EXPECT_EQ(a.range_int(5, 5), 5);
}

TEST(Clock, FixedClockAdvancesAcrossMidnight) {
    eng::Clock c;
    c.set_fixed({2026, 12, 31, 23, 59, 30, 0});
    // 23:59:30 plus 45 s is 15 s past midnight, which carries through day, month and year.
    c.advance(45);
    const eng::DateTime t = c.now_local();
    EXPECT_EQ(t.year, 2027);
    EXPECT_EQ(t.month, 1);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.minute, 0);
    EXPECT_EQ(t.second, 15);
}

// A headless engine's clock moves with the frames' real seconds only, paused or not.
TEST(Clock, AHeadlessEngineClockFollowsTheFrames) {
    Engine e({.clock_follows_frames = true});
    ASSERT_TRUE(e.clock().fixed());
    const double start = e.clock().utc_now_seconds();
    // 600 frames of 1/60 s are 10 s. The 60 frames run at time scale 0 still add one more second,
    // hence 11.
    for (int i = 0; i < 600; ++i)
        e.frame(1 / 60.0);
    EXPECT_NEAR(e.clock().utc_now_seconds() - start, 10.0, 1e-3);
    e.set_time_scale(0);
    for (int i = 0; i < 60; ++i)
        e.frame(1 / 60.0);
    EXPECT_NEAR(e.clock().utc_now_seconds() - start, 11.0, 1e-3);
    EXPECT_FALSE(Engine().clock().fixed());
}

// Stopped at the present, the clock still tells the local date and the UTC seconds apart.
TEST(Clock, StoppedAtNowKeepsLocalTimeAndUtcApart) {
    const char* old = std::getenv("TZ");
    // Copied before TZ is changed, because setenv may invalidate the string getenv returned. After
    // that, old only tells whether the variable was set.
    const std::string saved = old ? old : "";
    ::setenv("TZ", "IST-5:30", 1); // 5 h 30 min east of UTC, no daylight saving
    ::tzset();
    // The half-hour offset makes both hour and minute differ from UTC: 20:10 UTC is 01:40 on the
    // next day here. A mix-up of the two times therefore shows.
    eng::Clock c;
    c.stop_at_now();
    const double utc = c.utc_now_seconds();
    const eng::DateTime local = c.now_local();
    const std::time_t t = static_cast<std::time_t>(std::floor(utc));
    // Worked out by the C library from the same instant while the test's zone is still in force.
    std::tm expected{};
    localtime_r(&t, &expected);
    // The zone belongs to the whole process, so it is put back for later tests. A variable that
    // was not set is removed, since an empty TZ does not mean the same as none.
    if (old)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    EXPECT_EQ(local.day, expected.tm_mday);
    EXPECT_EQ(local.hour, expected.tm_hour);
    EXPECT_EQ(local.minute, expected.tm_min);
    EXPECT_EQ(local.second, expected.tm_sec);
}

} // namespace
