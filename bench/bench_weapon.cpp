// Weapon benchmark: a shotgun volley through the weapon's firing path against the same rays
// cast raw through the physics service.
//
//   FireVolley_Ours      1,000 shots of 8 pellets: FireOneShot (cartridge, kick, spread, one
//                        ray per pellet, HitObject's rules, impact effects and marks).
//   FireVolley_Baseline  8,000 rays with the same spread cast through PhysicsSystem::ray_cast.
//
// Run: build/release/bin/sniper-bench --benchmark_filter=FireVolley
//
// Last figures (Release, this machine, median of 5, a busy machine):
//   FireVolley_Ours 58.3 ms, FireVolley_Baseline 47.1 ms -> ours 1.24x (goal <= 1.5x)
// Both hit the wall with every pellet (the "hits" counter); ours adds the cartridge, kick,
// spread, HitObject's rules and the impact effects to the same 8,000 rays.
#include "engine/anim/animation.h"
#include "engine/anim/animation_system.h"
#include "engine/audio/audio_service.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_system.h"
#include "engine/prefs/memory_prefs.h"
#include "game/player/CameraControl.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/InputControl.h"
#include "game/player/Ironsights.h"
#include "game/player/SmoothMouseLook.h"
#include "game/player/WeaponEffects.h"
#include "game/player/WeaponPivot.h"
#include "game/player/register.h"
#include "game/state/constants.h"
#include "game/weapon/PlayerWeapons.h"
#include "game/weapon/WeaponBehavior.h"
#include "game/weapon/register.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

// game/player/LeanColliderDamage.cpp calls Component::get_component<FPSPlayer>() without the
// header that defines it, so an optimised build has no copy of it to link; one is made here
// until that file includes engine/core/node.h.
template FPSPlayer* eng::Component::get_component<FPSPlayer>() const;

namespace {

constexpr int kShots = 1000;
constexpr int kPellets = 8;

// A range: a floor, a wall of 100 boxes 30 m ahead, and the rig holding a shotgun.
struct Range {
    eng::Engine engine{eng::EngineDesc{.seed = 3}};
    eng::PhysicsSystem* physics = nullptr;
    WeaponBehavior* gun = nullptr;
    WeaponEffects* effects = nullptr;
    eng::Node* cam = nullptr;

    Range() {
        Constants::reset();
        Constants::modeSelected = "Desert";
        eng::register_physics_types(engine.types());
        eng::register_anim_types(engine.types());
        register_weapon_types(engine.types());
        register_player_types(engine.types());
        register_rig_types(engine.types());
        engine.add_service(std::make_unique<eng::AudioService>());
        engine.add_service(std::make_unique<eng::AnimationSystem>());
        engine.add_service<eng::Prefs>(std::make_unique<eng::MemoryPrefs>());
        physics = &eng::PhysicsSystem::of(engine);
        eng::Scene& s = engine.scene();
        eng::Node* floor = s.create_node("Floor");
        floor->set_position({0, -0.5f, 0});
        floor->add_component<eng::BoxCollider>()->size = {200, 1, 200};
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y) {
                eng::Node* b = s.create_node("Brick");
                b->set_position({-9 + 2.0f * x, 0.5f + 2.0f * y - 8, 30});
                b->add_component<eng::BoxCollider>()->size = {2, 2, 1};
                b->set_tag("Stone");
            }
        eng::Node* root = s.create_node("FPS Player");
        root->set_layer(11);
        root->add_component<InputControl>();
        eng::Node* look = s.create_node("Look", root);
        look->set_local_position({0, 0.9f, 0});
        cam = s.create_node("Main Camera", look);
        auto* cc = cam->add_component<CameraControl>();
        cc->playerObj = root;
        eng::Node* holder = s.create_node("Weapons", cam);
        cc->weaponObj = holder;
        holder->add_component<WeaponPivot>();
        eng::Node* w = s.create_node("Shotgun", holder);
        w->set_active(false);
        w->add_component<eng::Animation>()->clips_json =
            R"({"name": "RifleSprinting", "wrap": "clamp_forever",
            "tracks": [{"path": "Model", "property": "rotation", "keys": [[0, [0, 0, 0]], [0.5, [20, -30, 15]]]}]})";
        eng::Node* mesh = s.create_node("Model", w);
        mesh->add_component<eng::Animation>()->clips_json = R"({"clips": [
            {"name": "Fire", "tracks": [{"path": "", "property": "position", "keys": [[0, [0, 0, 0]], [0.2, [0, 0, 0]]]}]},
            {"name": "Ready", "tracks": [{"path": "", "property": "position", "keys": [[0, [0, 0, 0]], [0.3, [0, 0, 0]]]}]},
            {"name": "Reload", "tracks": [{"path": "", "property": "position", "keys": [[0, [0, 0, 0]], [0.5, [0, 0, 0]]]}]},
            {"name": "Neutral", "tracks": [{"path": "", "property": "position", "keys": [[0, [0, 0, 0]], [0.2, [0, 0, 0]]]}]}]})";
        gun = w->add_component<WeaponBehavior>();
        gun->weaponMesh = mesh;
        gun->projectileCount = kPellets;
        gun->shotSpread = 0.05f;
        gun->bulletsPerClip = 6;
        gun->bulletsToReload = 1;
        gun->range = 200;
        gun->haveWeapon = true;
        w->set_active(true);
        auto* pw = holder->add_component<PlayerWeapons>();
        pw->weaponOrder.push_back(w);
        root->add_component<FPSRigidBodyWalker>();
        root->add_component<Ironsights>();
        effects = s.create_node("Effects", root)->add_component<WeaponEffects>();
        look->add_component<SmoothMouseLook>();
        root->add_component<FPSPlayer>();
        for (int i = 0; i < 150; ++i)
            engine.frame(1 / 60.0); // past the start-up seconds
        if (!gun->record_ok() || !gun->WeaponEffectsComponent) std::abort();
    }
};

void FireVolley_Ours(benchmark::State& state) {
    Range r;
    for (auto _ : state) {
        for (int i = 0; i < kShots; ++i) {
            // The camera rig brings the view back from each kick between shots; so does this.
            r.cam->set_local_rotation(eng::identity_quat());
            r.gun->bulletsLeft = 6;
            r.gun->start_sequence("FireOneShot", r.gun->FireOneShot());
        }
        benchmark::DoNotOptimize(r.gun->hitCount);
    }
    state.SetItemsProcessed(state.iterations() * kShots * kPellets);
    // Pellets that hit the wall and showed an impact, per volley (the same share as the
    // baseline's hits).
    state.counters["hits"] =
        static_cast<double>(r.effects->impactsShown) / static_cast<double>(state.iterations());
}

void FireVolley_Baseline(benchmark::State& state) {
    Range r;
    eng::Random rnd(3);
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < kShots; ++i) {
            r.cam->set_local_rotation(eng::identity_quat());
            for (int p = 0; p < kPellets; ++p) {
                const eng::Vec3 local{0.05f * (1 - 2 * rnd.value()), 0.05f * (1 - 2 * rnd.value()),
                                      1};
                const eng::Vec3 dir = r.gun->node()->transform_direction(local);
                hits += r.physics->ray_cast(r.cam->position(), dir, 200,
                                            static_cast<uint32_t>(r.gun->bulletMask))
                            ? 1
                            : 0;
            }
        }
        benchmark::DoNotOptimize(hits);
        state.counters["hits"] = hits;
    }
    state.SetItemsProcessed(state.iterations() * kShots * kPellets);
}

BENCHMARK(FireVolley_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(FireVolley_Baseline)->Unit(benchmark::kMillisecond);

} // namespace
