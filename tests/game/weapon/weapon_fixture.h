// A headless engine with input, audio, animation, physics and prefs, and a player rig built
// from the rig's own components: root "FPS Player" (InputControl, walker, aiming, FPSPlayer,
// WeaponEffects), a look pivot with SmoothMouseLook, the main camera (CameraControl, camera
// clips), and a weapon holder with PlayerWeapons over weapons the test describes. A floor to
// stand on and a target wall 12 m ahead (near enough that a shotgun's lowest pellets reach it
// before the floor) that counts the hits it is told about.
#pragma once

#include "engine/anim/animation.h"
#include "engine/anim/animation_system.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_service.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/input/input_service.h"
#include "engine/physics/physics_system.h"
#include "engine/prefs/memory_prefs.h"
#include "engine/render/components.h"
#include "engine/ui/ui_service.h"
#include "game/player/CameraControl.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/HorizontalBob.h"
#include "game/player/InputControl.h"
#include "game/player/Ironsights.h"
#include "game/player/ScreenHooks.h"
#include "game/player/SmoothMouseLook.h"
#include "game/player/WeaponEffects.h"
#include "game/player/WeaponPivot.h"
#include "game/player/register.h"
#include "game/range/register.h"
#include "game/state/constants.h"
#include "game/weapon/PlayerWeapons.h"
#include "game/weapon/ShotHit.h"
#include "game/weapon/WeaponBehavior.h"
#include "game/weapon/register.h"
#include "tests/game/support/game_world.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace weapontest {

// A target that counts what the weapon tells it.
class HitCounter : public eng::Component, public ShotTarget {
public:
    int hits = 0, headshots = 0, beyondWater = 0;
    void OnShot(const ShotHit& hit) override {
        ++hits;
        headshots += hit.headshot ? 1 : 0;
        beyondWater += hit.isSecondCast ? 1 : 0;
    }
};

using game_test::read_file;

// The weapon model's clips and the weapon object's sprint clip.
inline const char* kMeshClips = R"({"clips": [
  {"name": "Fire", "tracks": [{"path": "", "property": "position", "keys": [[0, [0, 0, 0]], [0.1, [0, 0, -0.03]], [0.2, [0, 0, 0]]]}]},
  {"name": "Ready", "tracks": [{"path": "", "property": "position", "keys": [[0, [0, -0.2, 0]], [0.3, [0, 0, 0]]]}]},
  {"name": "Reload", "tracks": [{"path": "", "property": "position", "keys": [[0, [0, 0, 0]], [0.5, [0, -0.1, 0]], [1, [0, 0, 0]]]}]},
  {"name": "Neutral", "tracks": [{"path": "", "property": "position", "keys": [[0, [0, 0, 0]], [0.2, [0, 0, 0]]]}]}
]})";
inline const char* kSprintClip =
    R"({"name": "RifleSprinting", "wrap": "clamp_forever", "tracks": [{"path": "", "property": "position", "keys": [[0, [0, 0, 0]], [0.5, [0.1, -0.15, 0]]]}]})";

// The scene; `WeaponTest` is the gtest fixture over it, and a test may build more of them.
struct WeaponWorld : game_test::GameWorld, game_test::RigServices, game_test::Rig {
    eng::PhysicsSystem* physics = nullptr;
    eng::Node* wall = nullptr;
    HitCounter* wallHits = nullptr;
    WeaponEffects* effects = nullptr;
    std::vector<bool> sliderCalls;
    // Puts render components on each weapon's muzzle and flash light (tests that need them).
    std::function<void(eng::Node& muzzle, eng::Node& light)> dressMuzzle;

    WeaponWorld() : GameWorld(7) {
        Constants::modeSelected = "Desert";
        Constants::gunSelected = 0;
        eng::register_ui_types(engine.types());
        eng::register_physics_types(engine.types());
        eng::register_audio_types(engine.types());
        eng::register_anim_types(engine.types());
        eng::register_render_types(engine.types());
        register_weapon_types(engine.types());
        register_player_types(engine.types());
        register_rig_types(engine.types());
        register_range_types(engine.types());
        static_cast<game_test::RigServices&>(*this) = game_test::add_rig_services(engine);
        engine.add_service(std::make_unique<eng::AnimationSystem>());
        physics = &eng::PhysicsSystem::of(engine);
        add_clips({"shot", "click", "reload", "reload_last", "ready", "switch"}, 4800);
        screen_hooks().zoom_slider_active = [this](bool on) { sliderCalls.push_back(on); };
    }

    // A weapon object with its model and clips; `tune` sets the record before creation.
    eng::Node* add_weapon(const std::string& name,
                          const std::function<void(WeaponBehavior&)>& tune) {
        eng::Node* w = engine.scene().create_node(name, holder);
        w->set_active(false);
        auto* sprint = w->add_component<eng::Animation>();
        sprint->clips_json = kSprintClip;
        sprint->play_automatically = false;
        eng::Node* mesh = engine.scene().create_node("Model", w);
        auto* anim = mesh->add_component<eng::Animation>();
        anim->clips_json = kMeshClips;
        anim->play_automatically = false;
        eng::Node* muzzle = engine.scene().create_node("Muzzle", mesh);
        muzzle->set_local_position({0, 0, 0.6f});
        eng::Node* lightNode = engine.scene().create_node("Muzzle Light", muzzle);
        if (dressMuzzle) dressMuzzle(*muzzle, *lightNode);
        auto* wb = w->add_component<WeaponBehavior>();
        wb->haveWeapon = true;
        wb->weaponMesh = mesh;
        wb->muzzleFlash = muzzle;
        wb->muzzleLightObj = lightNode;
        wb->fireSnd = "shot";
        wb->noammoSnd = "click";
        wb->reloadSnd = "reload";
        wb->reloadLastSnd = "reload_last";
        wb->readySnd = "ready";
        wb->bulletsLeft = 30;
        wb->range = 200;
        if (tune) tune(*wb);
        // Content sets every field before the weapon is created; so does activating it now.
        w->set_active(true);
        weapons.push_back(w);
        return w;
    }

    // Weapon prefabs from content (e.g. "weapons/SniperRifle"), built in place of tuned ones.
    std::unique_ptr<eng::ContentLibrary> content;
    eng::Node* add_prefab_weapon(const std::string& prefab) {
        if (!content) {
            content = std::make_unique<eng::ContentLibrary>(SNIPER_CONTENT_DIR, engine.types());
            engine.set_content(content.get());
        }
        eng::Node* w =
            engine.instantiate(eng::PrefabRef{prefab}, eng::Vec3(0), eng::identity_quat(), holder);
        if (w) weapons.push_back(w);
        return w;
    }
    std::vector<std::string> prefabWeapons;

    // Builds the level and the rig; the tests' weapons go in `tunes` order.
    void build(std::vector<std::function<void(WeaponBehavior&)>> tunes) {
        eng::Node* floor = engine.scene().create_node("Floor");
        floor->set_position({0, -0.5f, 0});
        floor->add_component<eng::BoxCollider>()->size = {200, 1, 200};
        floor->set_tag("Dirt");
        wall = engine.scene().create_node("Wall");
        wall->set_position({0, 1, 12});
        wall->add_component<eng::BoxCollider>()->size = {60, 40, 1};
        wall->set_tag("Stone");
        wallHits = wall->add_component<HitCounter>();

        Rig::build(engine.scene(), {.add_weapons =
                                        [&](Rig& r) {
                                            auto* camAnim = r.cam->add_component<eng::Animation>();
                                            camAnim->play_automatically = false;
                                            for (size_t i = 0; i < tunes.size(); ++i)
                                                add_weapon("Weapon " + std::to_string(i), tunes[i]);
                                            for (const std::string& p : prefabWeapons)
                                                add_prefab_weapon(p);
                                        },
                                    .before_player =
                                        [&](Rig& r) {
                                            eng::Node* fx =
                                                engine.scene().create_node("Effects", r.root);
                                            effects = fx->add_component<WeaponEffects>();
                                        },
                                    .input_first = true});
    }

    WeaponBehavior* weapon(int i = 0) {
        return weapons[static_cast<size_t>(i)]->get_component<WeaponBehavior>();
    }

    // Past the scene's first seconds (reloads refused, no ready delay) and standing still.
    void settle() { step_seconds(2.5); }
    // Holds the trigger for `seconds`, then lets go for one frame.
    void hold_fire(double seconds) {
        control->Fire(true);
        step_seconds(seconds);
        control->Fire(false);
        step();
    }
    void tap_fire() {
        control->Fire(true);
        step();
        control->Fire(false);
        step();
    }
};

struct WeaponTest : ::testing::Test, WeaponWorld {};

} // namespace weapontest
