// Collider and Rigidbody components driving the physics world from a small scene.
#include "engine/core/engine.h"
#include "engine/geometry/mesh.h"
#include "engine/physics/physics_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eng {
namespace {

// Runs small scenes through whole engine frames and checks that nodes and physics world agree:
// bodies move their nodes, node and field edits reach ray casts, and trigger hooks arrive in a
// fixed order. The fixture owns the Engine and a log, and Recorder components write into that log
// through this pointer, which is set before a test body and cleared after it. Tests build nodes,
// usually advance time with frames(), then compare positions, hits or logged lines. The registry
// test at the end needs no engine.
std::vector<std::string>* g_log = nullptr;

// Writes "<node>.<hook>:<other node>" for trigger hooks and "<node>.update" for frames.
struct Recorder : Component {
    bool log_updates = false;
    void rec(const std::string& what, Collider& other) {
        if (g_log) g_log->push_back(node()->name() + "." + what + ":" + other.node()->name());
    }
    void on_trigger_enter(Collider& o) override { rec("enter", o); }
    void on_trigger_stay(Collider& o) override { rec("stay", o); }
    void on_trigger_exit(Collider& o) override { rec("exit", o); }
    void on_update() override {
        if (log_updates && g_log) g_log->push_back(node()->name() + ".update");
    }
};

struct Binding : ::testing::Test {
    std::vector<std::string> log;
    Engine engine;
    Scene* scene = nullptr;

    void SetUp() override {
        g_log = &log;
        scene = &engine.new_scene("Physics");
    }
    // TearDown runs before the fixture's members are destroyed, so a hook fired while the engine
    // shuts down finds a null pointer and writes nothing.
    void TearDown() override { g_log = nullptr; }
    PhysicsSystem& physics() { return PhysicsSystem::of(engine); }
    // Advances n * 0.02 s, so frames(50) is one second. Time left over from a shorter frame is
    // carried along and does not change the one step per frame.
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.frame(0.02); // one fixed step each
    }
    // A static slab, 1 m thick and centred at y = -0.5, so its top lies at y = 0 and a unit box
    // resting on it is centred at 0.5.
    Node* ground() {
        Node* g = scene->create_node("Ground");
        g->set_position({0, -0.5f, 0});
        g->add_component<BoxCollider>()->size = {40, 1, 40};
        return g;
    }
    // Events of the log that mention `fragment`.
    std::vector<std::string> with(const std::string& fragment) const {
        std::vector<std::string> out;
        for (const auto& l : log)
            if (l.find(fragment) != std::string::npos) out.push_back(l);
        return out;
    }
};

TEST_F(Binding, BodyFallsAndWritesItsPoseToTheNode) {
    ground();
    Node* crate = scene->create_node("Crate");
    crate->set_position({0, 4, 0});
    crate->add_component<BoxCollider>();
    Rigidbody* rb = crate->add_component<Rigidbody>();
    frames(5);
    EXPECT_LT(crate->position().y, 4);
    EXPECT_EQ(crate->position(), rb->position());
    frames(150);
    EXPECT_NEAR(crate->position().y, 0.5f, 0.05f);

    // Game code placing the node moves the body with it.
    crate->set_position({5, 3, 0});
    // The new node position has to reach the body before the step; if the body's old pose won, x
    // would go back to 0. Gravity in that step then puts y just under 3.
    frames(1);
    EXPECT_NEAR(rb->position().x, 5, 1e-3f);
    EXPECT_LT(crate->position().y, 3);
}

TEST_F(Binding, StaticCollidersFollowTheirNodesAndHitsMapToNodes) {
    Node* target = scene->create_node("Target");
    target->set_tag("Head");
    target->set_layer(13);
    target->set_position({0, 0, 10});
    target->add_component<SphereCollider>()->radius = 0.5f;
    engine.frame(0.01); // no fixed step: queries bring colliders up to date themselves

    auto hit = physics().ray_cast({0, 0, 0}, {0, 0, 1}, 100, 1u << 13);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node, target);
    EXPECT_EQ(hit->collider->tag(), "Head");
    EXPECT_EQ(hit->rigidbody, nullptr);
    EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);

    target->set_position({0, 0, 20});
    EXPECT_NEAR(physics().ray_cast({0, 0, 0}, {0, 0, 1})->distance, 19.5f, 1e-3f);
    target->set_layer(2);
    EXPECT_FALSE(physics().ray_cast({0, 0, 0}, {0, 0, 1}, 100, 1u << 13))
        << "layer changes apply at once";
    // Scale multiplies the radius: 0.5 * 2 = 1, so the hit moves to 20 - 1 = 19. The radius of 1.5
    // set below becomes 3 in the world and gives 17.
    target->set_local_scale(Vec3(2));
    EXPECT_NEAR(physics().ray_cast({0, 0, 0}, {0, 0, 1})->distance, 19, 1e-3f)
        << "so do scale changes";
    // Nothing has moved since that query: a field change alone must still reach the world.
    target->get_component<SphereCollider>()->radius = 1.5f;
    EXPECT_NEAR(physics().ray_cast({0, 0, 0}, {0, 0, 1})->distance, 17, 1e-3f)
        << "and shape changes";

    target->get_component<SphereCollider>()->set_enabled(false);
    EXPECT_FALSE(physics().ray_cast({0, 0, 0}, {0, 0, 1}));
    target->get_component<SphereCollider>()->set_enabled(true);
    EXPECT_TRUE(physics().ray_cast({0, 0, 0}, {0, 0, 1}));
    target->set_active(false);
    EXPECT_FALSE(physics().ray_cast({0, 0, 0}, {0, 0, 1}));
}

TEST_F(Binding, ChildCollidersMoveWithTheirBody) {
    Node* deer = scene->create_node("Deer");
    deer->set_position({0, 10, 0});
    Rigidbody* rb = deer->add_component<Rigidbody>();
    rb->use_gravity = false;
    deer->add_component<BoxCollider>()->size = {1, 1, 2};
    Node* head = scene->create_node("Head", deer);
    head->set_local_position({0, 1, 1});
    head->set_tag("Head");
    auto* skull = head->add_component<SphereCollider>();
    skull->radius = 0.3f;
    EXPECT_EQ(skull->attached_rigidbody(), rb);

    rb->set_velocity({2, 0, 0});
    frames(50); // one second
    EXPECT_NEAR(deer->position().x, 2, 0.05f);
    EXPECT_NEAR(head->position().x, 2, 0.05f);
    // The deer's box ends at y = 10.5 and the skull spans 10.7 to 11.3, so a ray at 11 meets the
    // head alone. The hit names the child as node but the parent's component as rigidbody.
    auto hit = physics().ray_cast({head->position().x, 11, -5}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node, head);
    EXPECT_EQ(hit->rigidbody, rb);
}

TEST_F(Binding, TriggerHooksReachBothNodesBeforeTheFramesUpdates) {
    Node* volume = scene->create_node("Volume");
    volume->add_component<BoxCollider>()->is_trigger = true;
    volume->add_component<Recorder>()->log_updates = true;
    Node* walker = scene->create_node("Walker");
    walker->set_position({-3, 0, 0});
    walker->add_component<CapsuleCollider>()->radius = 0.3f;
    walker->add_component<Recorder>();
    for (float x : {-3.f, -0.5f, 0.f, 3.f}) {
        walker->set_position({x, 0, 0});
        frames(1);
    }
    EXPECT_EQ(with(":"), (std::vector<std::string>{"Volume.enter:Walker", "Walker.enter:Volume",
                                                   "Volume.stay:Walker", "Walker.stay:Volume",
                                                   "Volume.exit:Walker", "Walker.exit:Volume"}));
    // Phase 2 comes before the frame's updates.
    auto enter = std::find(log.begin(), log.end(), "Volume.enter:Walker");
    ASSERT_NE(enter, log.end());
    EXPECT_EQ(*(enter + 2), "Volume.update");
    // This update belongs to the previous frame, at x = -3, so the enter is the first line of its
    // own frame.
    EXPECT_EQ(*(enter - 1), "Volume.update");
}

TEST_F(Binding, DestroyedInsideExitsAtOnceDeactivatedExitsNextStep) {
    Node* volume = scene->create_node("Volume");
    volume->add_component<BoxCollider>()->size = Vec3(4);
    volume->get_component<BoxCollider>()->is_trigger = true;
    volume->add_component<Recorder>();
    Node* a = scene->create_node("A");
    a->add_component<SphereCollider>();
    Node* b = scene->create_node("B");
    b->add_component<SphereCollider>();
    frames(1);
    // One line per sphere: the volume alone carries a Recorder, so hooks on the spheres leave no
    // trace.
    EXPECT_EQ(with(".enter:").size(), 2u);
    log.clear();

    engine.destroy(a);
    b->set_active(false);
    // 0.01 s is half a fixed step and stays in the accumulator. The next frame of 0.02 s brings it
    // to 0.03, which runs one step, and that step reports B's exit.
    engine.frame(0.01); // the end of this frame destroys A, no step runs
    EXPECT_EQ(with("exit"), (std::vector<std::string>{"Volume.exit:A"}));
    frames(1);
    EXPECT_EQ(with("exit"), (std::vector<std::string>{"Volume.exit:A", "Volume.exit:B"}));
    frames(2);
    EXPECT_EQ(with("exit").size(), 2u);
    EXPECT_TRUE(with("stay").empty());
}

TEST_F(Binding, RuntimeFieldChangesApply) {
    Node* floor = ground();
    Node* crate = scene->create_node("Crate");
    crate->set_position({0, 3, 0});
    auto* box = crate->add_component<BoxCollider>();
    Rigidbody* rb = crate->add_component<Rigidbody>();
    rb->is_kinematic = true;
    frames(20);
    EXPECT_NEAR(crate->position().y, 3, 1e-4f);
    rb->is_kinematic = false;
    frames(20);
    EXPECT_LT(crate->position().y, 2.5f);

    box->is_trigger = true;
    // The last argument leaves triggers out. The crate hangs between the ray's start and the
    // floor, so it would be the hit if the changed flag had not reached the world.
    auto hit = physics().ray_cast({0, 10, 0}, {0, -1, 0}, 20, kAllLayers, false);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node, floor) << "a trigger now: rays that skip triggers pass it";
    rb->max_angular_velocity = 3;
    rb->add_torque({0, 1000, 0}, ForceMode::Impulse);
    frames(1);
    EXPECT_NEAR(glm::length(rb->angular_velocity()), 3, 1e-3f);
}

TEST_F(Binding, TerrainColliderMatchesTheRenderedHeightField) {
    Node* land = scene->create_node("Land");
    auto* t = land->add_component<TerrainCollider>();
    t->cells = 32;
    t->size = 200;
    t->height = 30;
    t->seed = 9;
    HeightField drawn = make_height_field({.cells = 32, .size = 200, .height = 30, .seed = 9});
    // The coordinates are multiples of size / cells = 200 / 32 = 6.25, for example 37.5 = 6 *
    // 6.25.
    for (Vec2 p : {Vec2{0, 0}, Vec2{37.5f, -12.5f}, Vec2{-81.25f, 62.5f}}) {
        auto hit = physics().ray_cast({p.x, 100, p.y}, {0, -1, 0}, 200);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->node, land);
        EXPECT_NEAR(hit->point.y, drawn.sample(p.x, p.y), 0.05f) << p.x << "," << p.y;
    }
}

TEST_F(Binding, MeshColliderFromPrimitiveOrTriangles) {
    Node* cone = scene->create_node("Cone");
    auto* m = cone->add_component<MeshCollider>();
    m->mesh = MeshCollider::Kind::Cylinder;
    m->radius = 1;
    m->height = 2;
    EXPECT_NEAR(physics().ray_cast({0, 10, 0}, {0, -1, 0})->point.y, 1, 1e-3f);
    m->mesh = MeshCollider::Kind::Custom;
    m->vertices = {{-1, 3, -1}, {1, 3, -1}, {0, 3, 1}};
    // The order 0, 2, 1 turns the face upward: (1,0,2) x (2,0,0) = (0,4,0). With 0, 1, 2 it would
    // face down, and rays pass through the back of a mesh.
    m->triangles = {0, 2, 1};
    EXPECT_NEAR(physics().ray_cast({0, 10, 0}, {0, -1, 0})->point.y, 3, 1e-3f);
}

// The field lists are samples, not inventories: TerrainCollider's size and height, for instance,
// are not named.
TEST(PhysicsRegistry, RegistersEveryComponentWithItsFields) {
    TypeRegistry reg;
    register_physics_types(reg);
    struct Case {
        const char* type;
        std::vector<const char*> fields;
    };
    const Case cases[] = {
        {"BoxCollider", {"size", "center", "is_trigger"}},
        {"SphereCollider", {"radius", "center", "is_trigger"}},
        {"CapsuleCollider", {"radius", "height", "direction", "center", "is_trigger"}},
        {"MeshCollider", {"mesh", "size", "vertices", "triangles", "is_trigger"}},
        {"TerrainCollider", {"cells", "seed", "heights", "is_trigger"}},
        {"Rigidbody",
         {"mass", "use_gravity", "is_kinematic", "freeze_rotation", "max_angular_velocity"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const TypeInfo* t = reg.find(c.type);
        // An assert, because t is dereferenced below and a missing type must end the test first.
        ASSERT_NE(t, nullptr);
        for (const char* f : c.fields)
            EXPECT_NE(t->field(f), nullptr) << f;
        EXPECT_NE(t->create(), nullptr);
    }
    EXPECT_EQ(reg.find("CapsuleCollider")->field("direction")->enum_names,
              (std::vector<std::string>{"X", "Y", "Z"}));
}

} // namespace
} // namespace eng
