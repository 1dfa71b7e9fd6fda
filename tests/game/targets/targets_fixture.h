// A headless engine for the targets: physics, animation, the targets' and the weapon's types,
// and stand-ins for the mission side (the gameplay screen, the level handler, the cover-wave
// controller) that install the mission hooks as the real ones do and count the calls they get.
// Prefabs come from a small in-code content source, so tests can say what a bullet or a dead body
// is made of.
#pragma once

#include "engine/anim/animation.h"
#include "engine/anim/animation_system.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_system.h"
#include "engine/sdk/minimap.h"
#include "engine/sdk/path_follower.h"
#include "engine/sdk/sdk_types.h"
#include "game/player/ScreenHooks.h"
#include "game/state/constants.h"
#include "game/targets/AnimalAttack.h"
#include "game/targets/AnimalHandler.h"
#include "game/targets/DamageManager.h"
#include "game/targets/register.h"
#include "game/weapon/register.h"
#include "tests/game/support/game_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace targets_test {

struct Calls {
    int game_complete = 0;
    int head_shot = 0;
    int reset_player = 0;
    int next_cover = 0;
};
inline Calls calls;

// Each stand-in clears only the hooks it installed itself, as the real components do: a real
// gameplay screen created after a stand-in keeps its hooks when the stand-in goes.
struct FakeScreen : eng::Component {
    inline static eng::Handle<FakeScreen> installed;
    eng::Handle<eng::Node> playerUi;
    void on_create() override {
        installed = this;
        ScreenHooks& h = screen_hooks();
        h.game_complete = [] { ++calls.game_complete; };
        h.head_shot = [] { ++calls.head_shot; };
        h.player_ui_active = [self = eng::Handle<FakeScreen>(this)](bool on) {
            if (FakeScreen* s = self.get(); s && s->playerUi) s->playerUi->set_active(on);
        };
    }
    void on_destroy() override {
        if (installed.get() != this) return;
        installed.reset();
        ScreenHooks& h = screen_hooks();
        h.game_complete = nullptr;
        h.head_shot = nullptr;
        h.player_ui_active = nullptr;
    }
};
struct FakeLevelHandler : eng::Component {
    inline static eng::Handle<FakeLevelHandler> installed;
    void on_create() override {
        installed = this;
        screen_hooks().reset_player = [] { ++calls.reset_player; };
    }
    void on_destroy() override {
        if (installed.get() != this) return;
        installed.reset();
        screen_hooks().reset_player = nullptr;
    }
};
struct FakeZombies : eng::Component {
    inline static eng::Handle<FakeZombies> installed;
    void on_create() override {
        installed = this;
        screen_hooks().active_next_cover = [] { ++calls.next_cover; };
    }
    void on_destroy() override {
        if (installed.get() != this) return;
        installed.reset();
        screen_hooks().active_next_cover = nullptr;
    }
};

// Prefabs built by code, by name.
class CodeContent : public eng::ContentSource {
public:
    std::map<std::string, std::function<eng::Node*(eng::Scene&, eng::Node*)>> prefabs;
    int scene_count() const override { return 0; }
    std::string scene_name(int) const override { return {}; }
    int scene_index(std::string_view) const override { return -1; }
    std::shared_ptr<const void> prepare_scene(std::string_view, std::string& error) override {
        error = "no scenes";
        return nullptr;
    }
    bool build_scene(const std::shared_ptr<const void>&, eng::Scene&, std::string&) override {
        return false;
    }
    eng::Node* build_prefab(std::string_view name, eng::Scene& scene, eng::Node* parent,
                            std::string& error) override {
        auto it = prefabs.find(std::string(name));
        if (it == prefabs.end()) {
            error = "unknown prefab";
            return nullptr;
        }
        return it->second(scene, parent);
    }
};

inline const char* kAnimalClips = R"({"clips": [
  {"name": "Run", "wrap": "loop", "tracks": [{"path": "", "property": "scale", "keys": [[0, [1, 1, 1]], [0.5, [1, 1, 1]]]}]},
  {"name": "Attack", "wrap": "loop", "tracks": [{"path": "", "property": "scale", "keys": [[0, [1, 1, 1]], [0.5, [1, 1, 1]]]}]},
  {"name": "Death", "wrap": "clamp_forever", "tracks": [{"path": "", "property": "scale", "keys": [[0, [1, 1, 1]], [0.5, [1, 1, 1]]]}]}
]})";

struct TargetsTest : ::testing::Test, game_test::GameWorld {
    CodeContent content;
    eng::PhysicsSystem* physics = nullptr;
    eng::Node* screen = nullptr;
    eng::Node* hud = nullptr;

    TargetsTest() : GameWorld(11) {
        calls = {};
        auto& types = engine.types();
        eng::register_physics_types(types);
        eng::register_anim_types(types);
        eng::register_sdk_types(types);
        register_targets_types(types);
        register_weapon_types(types);
        engine.set_content(&content);
        engine.new_scene("Targets");
        physics = &eng::PhysicsSystem::of(engine);
        eng::install_animation(engine);
        screen = scene().create_node("GameUI");
        hud = scene().create_node("PlayerUi", screen);
        screen->add_component<FakeScreen>()->playerUi = hud;
    }
    void seconds(double s) { step_seconds(s); }

    void mission(const char* mode, int total, int kills = 0, int level = 0) {
        Constants::modeSelected = mode;
        Constants::totalEnemies = total;
        Constants::killCounter = kills;
        Constants::levelSelected = level;
    }

    // An animal as the prefabs build it: a root with the animation player, the body capsule
    // ("AnimalFlesh", layer 13) and a minimap marker, and a "Head" sphere child with its own
    // AnimalHandler. Optionally a disabled path follower (a fleeing animal) or an AnimalAttack
    // with its DamageManager (a charger).
    struct Animal {
        eng::Node* root = nullptr;
        eng::Node* head = nullptr;
        eng::Node* strike = nullptr;
        eng::Animation* anim = nullptr;
        eng::CapsuleCollider* body = nullptr;
        eng::MinimapMarker* marker = nullptr;
        eng::PathFollower* path = nullptr;
        AnimalHandler* handler = nullptr;
        AnimalAttack* attack = nullptr;
        DamageManager* health = nullptr;
    };
    enum class Kind { Standing, Fleeing, Charger };

    Animal make_animal(const std::string& name, eng::Vec3 at, Kind kind = Kind::Standing) {
        Animal a;
        a.root = scene().create_node(name);
        a.root->set_position(at);
        a.root->set_layer(13);
        a.root->set_tag("AnimalFlesh");
        a.anim = a.root->add_component<eng::Animation>();
        for (const eng::ClipPtr& c : eng::parse_clips(kAnimalClips, "test"))
            a.anim->add_clip(c);
        a.body = a.root->add_component<eng::CapsuleCollider>();
        a.body->radius = 0.5f;
        a.body->height = 2;
        a.body->center = {0, 1, 0};
        a.marker = a.root->add_component<eng::MinimapMarker>();
        a.head = scene().create_node("Head", a.root);
        a.head->set_layer(13);
        a.head->set_tag("Head");
        a.head->set_local_position({0, 2.2f, 0.6f});
        a.head->add_component<eng::SphereCollider>()->radius = 0.25f;
        a.head->add_component<AnimalHandler>();
        if (kind == Kind::Charger) {
            a.attack = a.root->add_component<AnimalAttack>();
            a.health = a.root->add_component<DamageManager>();
            a.health->isEnemy = true;
            a.strike = scene().create_node("Strike", a.root);
            a.strike->set_tag("Attack");
            auto* strike = a.strike->add_component<eng::CapsuleCollider>();
            strike->is_trigger = true;
            a.attack->attackCollider = strike;
        } else {
            a.handler = a.root->add_component<AnimalHandler>();
        }
        if (kind == Kind::Fleeing) {
            a.path = a.root->add_component<eng::PathFollower>();
            for (int i = 0; i < 3; ++i) {
                eng::Node* wp = scene().create_node(name + " wp" + std::to_string(i));
                wp->set_position(at + eng::Vec3(0, 0, 20.0f * static_cast<float>(i + 1)));
                a.path->waypoints.push_back(wp);
            }
            a.path->speed = 6;
            a.path->set_enabled(false);
        }
        return a;
    }
};

} // namespace targets_test
