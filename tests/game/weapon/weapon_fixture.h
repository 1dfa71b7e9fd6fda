// A headless engine with input, audio, animation, physics and prefs, and a player rig built
// from the rig's own components: root "FPS Player" (InputControl, walker, aiming, FPSPlayer,
// WeaponEffects), a look pivot with SmoothMouseLook, the main camera (CameraControl, camera
// clips), and a weapon holder with PlayerWeapons over weapons the test describes. A floor to
// stand on and a target wall 12 m ahead (near enough that a shotgun's lowest pellets reach it before the floor) that counts the hits it is told about.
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
#include "engine/ui/ui_service.h"
#include "game/player/InputControl.h"
#include "game/player/ScreenHooks.h"
#include "game/player/SmoothMouseLook.h"
#include "game/player/register.h"
#include "game/rig/CameraControl.h"
#include "game/rig/FPSPlayer.h"
#include "game/rig/FPSRigidBodyWalker.h"
#include "game/rig/HorizontalBob.h"
#include "game/rig/Ironsights.h"
#include "game/rig/PlayerWeapons.h"
#include "game/rig/WeaponPivot.h"
#include "game/rig/register.h"
#include "game/state/constants.h"
#include "game/weapon/ShotHit.h"
#include "game/weapon/WeaponBehavior.h"
#include "game/weapon/WeaponEffects.h"
#include "game/weapon/WeaponScreen.h"
#include "game/weapon/register.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace eng {
// engine/render/components.h; not included here, as its eng::Image (a picture) and the UI's
// eng::Image (engine/ui/graphic.h) cannot meet in one file.
void register_render_types(TypeRegistry& reg);
} // namespace eng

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

inline std::string read_file(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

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
struct WeaponWorld {
    eng::Engine engine{eng::EngineDesc{.seed = 7}};
    eng::InputService* input = nullptr;
    eng::AudioService* audio = nullptr;
    eng::MemoryPrefs* prefs = nullptr;
    eng::PhysicsSystem* physics = nullptr;

    eng::Node* root = nullptr;
    eng::Node* pivot = nullptr;
    eng::Node* cam = nullptr;
    eng::Node* holder = nullptr;
    eng::Node* wall = nullptr;
    HitCounter* wallHits = nullptr;
    std::vector<eng::Node*> weapons;
    FPSPlayer* player = nullptr;
    InputControl* control = nullptr;
    FPSRigidBodyWalker* walker = nullptr;
    Ironsights* sights = nullptr;
    SmoothMouseLook* look = nullptr;
    CameraControl* camera = nullptr;
    PlayerWeapons* switcher = nullptr;
    WeaponEffects* effects = nullptr;
    std::vector<bool> sliderCalls;
    // Puts render components on each weapon's muzzle and flash light (tests that need them).
    std::function<void(eng::Node& muzzle, eng::Node& light)> dressMuzzle;

    WeaponWorld() {
        Constants::reset();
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
        input = &engine.add_service(std::make_unique<eng::InputService>(
            std::string_view(read_file(std::string(SNIPER_CONTENT_DIR) + "/input.json"))));
        engine.add_service(std::make_unique<eng::UiService>());
        audio = &engine.add_service(std::make_unique<eng::AudioService>());
        engine.add_service(std::make_unique<eng::AnimationSystem>());
        physics = &eng::PhysicsSystem::of(engine);
        auto p = std::make_unique<eng::MemoryPrefs>();
        prefs = p.get();
        engine.add_service<eng::Prefs>(std::move(p));
        prefs->set_int("soundPref", 1);
        for (const char* name : {"shot", "click", "reload", "reload_last", "ready", "switch"})
            audio->add_clip(eng::make_clip(name, std::vector<float>(4800, 0.1f)));
        screen_hooks().zoom_slider_active = [this](bool on) { sliderCalls.push_back(on); };
    }
    virtual ~WeaponWorld() {
        screen_hooks() = {};
        weapon_screen::hooks() = {};
    }

    // A weapon object with its model and clips; `tune` sets the record before creation.
    eng::Node* add_weapon(const std::string& name, const std::function<void(WeaponBehavior&)>& tune) {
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
        eng::Node* w = engine.instantiate(eng::PrefabRef{prefab}, eng::Vec3(0), eng::identity_quat(), holder);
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

        root = engine.scene().create_node("FPS Player");
        root->set_tag("Player");
        root->set_layer(11);
        // Input first, so its fields are this frame's when the weapon reads them.
        control = root->add_component<InputControl>();
        pivot = engine.scene().create_node("Look", root);
        pivot->set_local_position({0, 0.9f, 0});
        cam = engine.scene().create_node("Main Camera", pivot);
        camera = cam->add_component<CameraControl>();
        camera->playerObj = root;
        auto* camAnim = cam->add_component<eng::Animation>();
        camAnim->play_automatically = false;
        holder = engine.scene().create_node("Weapons", cam);
        camera->weaponObj = holder;
        holder->add_component<WeaponPivot>();
        for (size_t i = 0; i < tunes.size(); ++i) add_weapon("Weapon " + std::to_string(i), tunes[i]);
        for (const std::string& p : prefabWeapons) add_prefab_weapon(p);
        switcher = holder->add_component<PlayerWeapons>();
        for (eng::Node* w : weapons) switcher->weaponOrder.push_back(w);
        walker = root->add_component<FPSRigidBodyWalker>();
        root->add_component<HorizontalBob>();
        sights = root->add_component<Ironsights>();
        eng::Node* fx = engine.scene().create_node("Effects", root);
        effects = fx->add_component<WeaponEffects>();
        look = pivot->add_component<SmoothMouseLook>();
        player = root->add_component<FPSPlayer>();
    }

    WeaponBehavior* weapon(int i = 0) { return weapons[static_cast<size_t>(i)]->get_component<WeaponBehavior>(); }

    void step(int n = 1) {
        for (int i = 0; i < n; ++i) engine.frame(1 / 60.0);
    }
    void step_seconds(double s) { step(static_cast<int>(s * 60 + 0.5)); }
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
    std::string clip_of(eng::SourceId s) const {
        eng::AudioClip c = audio->source_clip(s);
        return c ? c->name : "";
    }
};

struct WeaponTest : ::testing::Test, WeaponWorld {};

} // namespace weapontest
