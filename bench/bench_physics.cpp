// Physics benchmarks: our world against raw Bullet doing the same work.
//
//   RayCast_*      100,000 closest-hit rays into 10,000 static boxes.
//   PhysicsStep_*  60 fixed steps of 200 dynamic boxes falling into a pile on a ground box.
//   FirstRay/N     the first ray after N static boxes were added one by one (a level loading).
//
// Run: build/release/bin/sniper-bench --benchmark_filter='RayCast|PhysicsStep|FirstRay'
// (figures in bench/RESULTS.md, made with bench/run.sh).
//
// The RayCast baseline is raw Bullet used as well as it plainly can be for the same answers:
// the boxes added, the broadphase tree rebuilt once (optimize()), and the GJK ray cast our
// world uses. The game keeps GJK: checked against an exact slab test on 20,000 rays like these,
// Bullet's default sub-simplex cast reported 64 hits that are not there (near box edges), GJK
// none, missing 46 that graze a corner inside its 4 cm collision margin. A shot stopped by air
// beside a tree is worse than one passing a corner's last centimetres, and the animals' hit
// zones (spheres, capsules) are cast the same way. The baseline checks that both sides hit the
// same box at the same distance for every ray.
#include "engine/core/random.h"
#include "engine/physics/physics_world.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>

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
            Vec3 size{rng.range_float(1.0f, 6.0f), rng.range_float(1.0f, 12.0f),
                      rng.range_float(1.0f, 6.0f)};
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
            Vec3 o{rng.range_float(-500.0f, 500.0f), rng.range_float(12.5f, 30.0f),
                   rng.range_float(-500.0f, 500.0f)};
            Vec3 d{rng.range_float(-1.0f, 1.0f), rng.range_float(-0.4f, -0.05f),
                   rng.range_float(-1.0f, 1.0f)};
            out.push_back({o, d});
        }
        return out;
    }();
    return descs;
}

constexpr float kRayLength = 200;

// The box each ray hits first (-1: none) and how far along the ray, metres.
struct RayHits {
    std::vector<int> box;
    std::vector<float> distance;
};

// Our world with the boxes; a collider's user value is its box's index.
std::unique_ptr<PhysicsWorld> our_world() {
    auto world = std::make_unique<PhysicsWorld>();
    for (size_t i = 0; i < boxes().size(); ++i)
        world->create_collider({.shape = {.kind = ShapeKind::Box, .size = boxes()[i].size},
                                .position = boxes()[i].position,
                                .user = i});
    return world;
}

const RayHits& our_hits() {
    static const RayHits hits = [] {
        RayHits out;
        auto world = our_world();
        for (const RayDesc& r : rays()) {
            auto h = world->ray_cast(r.origin, r.direction, kRayLength);
            out.box.push_back(h ? int(h->user) : -1);
            out.distance.push_back(h ? h->distance : 0);
        }
        return out;
    }();
    return hits;
}

void RayCast_Ours(benchmark::State& state) {
    auto world = our_world();
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const RayDesc& r : rays())
            if (auto h = world->ray_cast(r.origin, r.direction, kRayLength)) {
                benchmark::DoNotOptimize(h->distance);
                ++hits;
            }
    }
    state.counters["hits"] = hits;
    state.SetItemsProcessed(int64_t(state.iterations()) * kRays);
}
BENCHMARK(RayCast_Ours)->Unit(benchmark::kMillisecond);

struct RawWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    RawWorld() {
        for (size_t i = 0; i < boxes().size(); ++i) {
            const BoxDesc& b = boxes()[i];
            shapes.push_back(
                std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f));
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shapes.back().get());
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                             btVector3(b.position.x, b.position.y, b.position.z)));
            o->setUserIndex(int(i));
            world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter);
            objects.push_back(std::move(o));
        }
        world.updateAabbs();
        broadphase.optimize(); // once, the level being loaded
    }
    ~RawWorld() {
        for (auto& o : objects)
            world.removeCollisionObject(o.get());
    }
    // The closest hit's object, or null; `fraction` of the ray's length.
    const btCollisionObject* cast(const RayDesc& r, float& fraction) {
        const Vec3 d = r.direction / glm::length(r.direction) * kRayLength; // as ours normalises
        const btVector3 from(r.origin.x, r.origin.y, r.origin.z);
        const btVector3 to = from + btVector3(d.x, d.y, d.z);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces |
                     btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        world.rayTest(from, to, cb);
        fraction = cb.m_closestHitFraction;
        return cb.hasHit() ? cb.m_collisionObject : nullptr;
    }
};

void RayCast_Baseline(benchmark::State& state) {
    RawWorld raw;
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const RayDesc& r : rays()) {
            float fraction = 1;
            if (raw.cast(r, fraction)) {
                benchmark::DoNotOptimize(fraction);
                ++hits;
            }
        }
    }
    // The same answers as ours, ray by ray.
    const RayHits& ours = our_hits();
    int differ = 0;
    for (size_t i = 0; i < rays().size(); ++i) {
        float fraction = 1;
        const btCollisionObject* o = raw.cast(rays()[i], fraction);
        const int box = o ? o->getUserIndex() : -1;
        if (box != ours.box[i] || (o && std::abs(fraction * kRayLength - ours.distance[i]) > 1e-3f))
            ++differ;
    }
    if (differ) state.SkipWithError((std::to_string(differ) + " rays differ from ours").c_str());
    state.counters["hits"] = hits;
    state.SetItemsProcessed(int64_t(state.iterations()) * kRays);
}
BENCHMARK(RayCast_Baseline)->Unit(benchmark::kMillisecond);

// The first ray after a load of N boxes on a grid, added one by one in row order (the order
// that builds the deepest tree). Only that ray is timed; `load_ms` is the adding.
void FirstRay(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int count = int(state.range(0));
    const int side = int(std::sqrt(double(count)));
    const float cell = 1000.0f / float(side);
    double load_ms = 0;
    for (auto _ : state) {
        auto world = std::make_unique<PhysicsWorld>();
        const auto load_start = Clock::now();
        for (int i = 0; i < count; ++i)
            world->create_collider(
                {.shape = {.kind = ShapeKind::Box, .size = {2, 4, 2}},
                 .position = {float(i % side) * cell - 500, 2, float(i / side) * cell - 500}});
        const auto ray_start = Clock::now();
        benchmark::DoNotOptimize(world->ray_cast({0, 50, 0}, {0.3f, -1, 0.2f}, 200));
        const auto ray_end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(ray_end - ray_start).count());
        load_ms += std::chrono::duration<double, std::milli>(ray_start - load_start).count();
    }
    state.counters["load_ms"] = load_ms / double(state.iterations());
}
BENCHMARK(FirstRay)->Arg(1000)->Arg(10000)->Arg(50000)->UseManualTime()->Iterations(3)->Unit(
    benchmark::kMicrosecond);

constexpr int kBodies = 200;
constexpr int kSteps = 60;

Vec3 body_start(int i) {
    // Five by five columns, eight boxes high, slightly offset so the pile topples.
    return {float(i % 5) * 1.2f + 0.1f * float(i / 25), 1.0f + float(i / 25) * 1.3f,
            float((i / 5) % 5) * 1.2f};
}

void PhysicsStep_Ours(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<PhysicsWorld>();
        world->create_collider(
            {.shape = {.kind = ShapeKind::Box, .size = {100, 1, 100}}, .position = {0, -0.5f, 0}});
        for (int i = 0; i < kBodies; ++i) {
            BodyId b = world->create_body({.position = body_start(i), .angular_drag = 0});
            world->create_collider({.shape = {.kind = ShapeKind::Box}, .body = b});
        }
        state.ResumeTiming();
        for (int s = 0; s < kSteps; ++s)
            world->step_fixed();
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
        auto world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                               solver.get(), config.get());
        world->setGravity(btVector3(0, -9.81f, 0));
        btBoxShape ground_shape(btVector3(50, 0.5f, 50));
        btBoxShape box_shape(btVector3(0.5f, 0.5f, 0.5f));
        std::vector<std::unique_ptr<btRigidBody>> bodies;
        bodies.push_back(std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &ground_shape)));
        bodies.back()->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world->addRigidBody(bodies.back().get());
        btVector3 inertia;
        box_shape.calculateLocalInertia(1, inertia);
        for (int i = 0; i < kBodies; ++i) {
            Vec3 p = body_start(i);
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &box_shape, inertia);
            info.m_startWorldTransform =
                btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
            bodies.push_back(std::make_unique<btRigidBody>(info));
            world->addRigidBody(bodies.back().get());
        }
        state.ResumeTiming();
        for (int s = 0; s < kSteps; ++s)
            world->stepSimulation(0.02f, 0, 0.02f);
        benchmark::DoNotOptimize(bodies[1]->getWorldTransform().getOrigin().y());
        state.PauseTiming();
        for (auto& b : bodies)
            world->removeRigidBody(b.get());
        bodies.clear();
        world.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSteps);
}
BENCHMARK(PhysicsStep_Baseline)->Unit(benchmark::kMillisecond);

} // namespace
