// Physics benchmarks: our world against raw Bullet doing the same work.
//
//   RayCast_*      100,000 closest-hit rays into 10,000 static boxes.
//   PhysicsStep_*  60 fixed steps of 200 dynamic boxes falling into a pile on a ground box.
//
// Run: build/release/bin/sniper-bench --benchmark_filter='RayCast|PhysicsStep'
//
// Last figures (Release, this machine, median of 5):
//   RayCast_Ours 410 ms, RayCast_Baseline 508 ms   -> ours 1.24x the baseline's throughput
//   PhysicsStep_Ours 24.7 ms, PhysicsStep_Baseline 24.0 ms -> ours 1.03x the time
// Ours rebuilds its broadphase tree after bulk inserts (a level loading), which the raw world
// built one insert at a time does not; ours also casts with GJK, exact on curved shapes,
// where raw Bullet defaults to the approximate sub-simplex cast.
#include "engine/core/random.h"
#include "engine/physics/physics_world.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace {

using namespace eng;

constexpr int kBoxes = 10000;
constexpr int kRays = 100000;

struct BoxDesc {
    Vec3 position, size;
};
struct RayDesc {
    Vec3 origin, direction;
};

// A 100 x 100 grid of boxes of random size over a 1 km square, rays from random points above
// it pointing down and across.
const std::vector<BoxDesc>& boxes() {
    static const std::vector<BoxDesc> descs = [] {
        std::vector<BoxDesc> out;
        Random rng(11);
        for (int i = 0; i < kBoxes; ++i) {
            float x = float(i % 100) * 10 - 500 + rng.range_float(-3.0f, 3.0f);
            float z = float(i / 100) * 10 - 500 + rng.range_float(-3.0f, 3.0f);
            Vec3 size{rng.range_float(1.0f, 6.0f), rng.range_float(1.0f, 12.0f), rng.range_float(1.0f, 6.0f)};
            out.push_back({{x, size.y * 0.5f, z}, size});
        }
        return out;
    }();
    return descs;
}

const std::vector<RayDesc>& rays() {
    static const std::vector<RayDesc> descs = [] {
        std::vector<RayDesc> out;
        Random rng(12);
        for (int i = 0; i < kRays; ++i) {
            Vec3 o{rng.range_float(-500.0f, 500.0f), rng.range_float(12.5f, 30.0f), rng.range_float(-500.0f, 500.0f)};
            Vec3 d{rng.range_float(-1.0f, 1.0f), rng.range_float(-0.4f, -0.05f), rng.range_float(-1.0f, 1.0f)};
            out.push_back({o, d});
        }
        return out;
    }();
    return descs;
}

constexpr float kRayLength = 200;

void RayCast_Ours(benchmark::State& state) {
    PhysicsWorld world;
    for (const BoxDesc& b : boxes())
        world.create_collider({.shape = {.kind = ShapeKind::Box, .size = b.size}, .position = b.position});
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const RayDesc& r : rays())
            if (auto h = world.ray_cast(r.origin, r.direction, kRayLength)) {
                benchmark::DoNotOptimize(h->distance);
                ++hits;
            }
    }
    state.counters["hits"] = hits;
    state.SetItemsProcessed(int64_t(state.iterations()) * kRays);
}
BENCHMARK(RayCast_Ours)->Unit(benchmark::kMillisecond);

void RayCast_Baseline(benchmark::State& state) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    for (const BoxDesc& b : boxes()) {
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f));
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shapes.back().get());
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(b.position.x, b.position.y, b.position.z)));
        world.addCollisionObject(o.get());
        objects.push_back(std::move(o));
    }
    world.updateAabbs();
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const RayDesc& r : rays()) {
            Vec3 d = glm::normalize(r.direction) * kRayLength;
            btVector3 from(r.origin.x, r.origin.y, r.origin.z);
            btVector3 to = from + btVector3(d.x, d.y, d.z);
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            world.rayTest(from, to, cb);
            if (cb.hasHit()) {
                benchmark::DoNotOptimize(cb.m_closestHitFraction);
                ++hits;
            }
        }
    }
    for (auto& o : objects) world.removeCollisionObject(o.get());
    state.counters["hits"] = hits;
    state.SetItemsProcessed(int64_t(state.iterations()) * kRays);
}
BENCHMARK(RayCast_Baseline)->Unit(benchmark::kMillisecond);

constexpr int kBodies = 200;
constexpr int kSteps = 60;

Vec3 body_start(int i) {
    // Five by five columns, eight boxes high, slightly offset so the pile topples.
    return {float(i % 5) * 1.2f + 0.1f * float(i / 25), 1.0f + float(i / 25) * 1.3f, float((i / 5) % 5) * 1.2f};
}

void PhysicsStep_Ours(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<PhysicsWorld>();
        world->create_collider({.shape = {.kind = ShapeKind::Box, .size = {100, 1, 100}}, .position = {0, -0.5f, 0}});
        for (int i = 0; i < kBodies; ++i) {
            BodyId b = world->create_body({.position = body_start(i), .angular_drag = 0});
            world->create_collider({.shape = {.kind = ShapeKind::Box}, .body = b});
        }
        state.ResumeTiming();
        for (int s = 0; s < kSteps; ++s) world->step_fixed();
        benchmark::DoNotOptimize(world->body_position(BodyId{0, 1}));
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSteps);
}
BENCHMARK(PhysicsStep_Ours)->Unit(benchmark::kMillisecond);

void PhysicsStep_Baseline(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto config = std::make_unique<btDefaultCollisionConfiguration>();
        auto dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
        auto broadphase = std::make_unique<btDbvtBroadphase>();
        auto solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        auto world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
        world->setGravity(btVector3(0, -9.81f, 0));
        btBoxShape ground_shape(btVector3(50, 0.5f, 50));
        btBoxShape box_shape(btVector3(0.5f, 0.5f, 0.5f));
        std::vector<std::unique_ptr<btRigidBody>> bodies;
        bodies.push_back(std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &ground_shape)));
        bodies.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world->addRigidBody(bodies.back().get());
        btVector3 inertia;
        box_shape.calculateLocalInertia(1, inertia);
        for (int i = 0; i < kBodies; ++i) {
            Vec3 p = body_start(i);
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &box_shape, inertia);
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
            bodies.push_back(std::make_unique<btRigidBody>(info));
            world->addRigidBody(bodies.back().get());
        }
        state.ResumeTiming();
        for (int s = 0; s < kSteps; ++s) world->stepSimulation(0.02f, 0, 0.02f);
        benchmark::DoNotOptimize(bodies[1]->getWorldTransform().getOrigin().y());
        state.PauseTiming();
        for (auto& b : bodies) world->removeRigidBody(b.get());
        bodies.clear();
        world.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSteps);
}
BENCHMARK(PhysicsStep_Baseline)->Unit(benchmark::kMillisecond);

} // namespace
