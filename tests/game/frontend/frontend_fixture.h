// A headless engine with input, UI, prefs and a headless platform, plus recording menu hooks
// and a tiny content source that "has" the gameplay scenes, so the menu can be driven by
// button clicks and its ads, events and scene loads observed.
#pragma once

#include "engine/anim/animation_system.h"
#include "engine/core/engine.h"
#include "engine/input/input_service.h"
#include "engine/platform/headless_platform.h"
#include "engine/prefs/memory_prefs.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_call.h"
#include "engine/ui/ui_service.h"
#include "game/frontend/MenuHooks.h"
#include "game/frontend/register.h"
#include "game/localization/LocalizationGeneric.h"
#include "game/state/constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fetest {

// Scenes by name; each builds one root node named after the scene.
class FakeContent final : public eng::ContentSource {
public:
    // The position in this list is the scene's index, which the lookups below use in both
    // directions.
    std::vector<std::string> names;
    explicit FakeContent(std::vector<std::string> n) : names(std::move(n)) {}
    int scene_count() const override { return static_cast<int>(names.size()); }
    std::string scene_name(int i) const override {
        // An index outside the list gives an empty name instead of reading past the end.
        return i >= 0 && i < scene_count() ? names[i] : "";
    }
    int scene_index(std::string_view name) const override {
        auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1 : static_cast<int>(it - names.begin());
    }
    // The prepared scene is just its name in a shared string, handed on as an untyped pointer.
    // build_scene casts it back to std::string, so the two must change together. An unknown name
    // returns null and sets the error.
    std::shared_ptr<const void> prepare_scene(std::string_view name, std::string& error) override {
        if (scene_index(name) < 0) {
            error = "no scene";
            return nullptr;
        }
        return std::make_shared<std::string>(name);
    }
    bool build_scene(const std::shared_ptr<const void>& p, eng::Scene& scene,
                     std::string&) override {
        scene.create_node(*static_cast<const std::string*>(p.get()) + " Root");
        return true;
    }
    eng::Node* build_prefab(std::string_view, eng::Scene&, eng::Node*,
                            std::string& error) override {
        error = "no prefabs";
        return nullptr;
    }
};

// What the menu did through its hooks, filled by the lambdas of install_recording_hooks and read
// by the tests.
struct MenuCalls {
    int clicks = 0, hides = 0, interstitials = 0;
    std::vector<eng::BannerSize> banners;
    std::vector<std::string> events;
    // An input, not a record: the interstitial_due hook returns it, so a test sets it to false to
    // act as if no ad were due yet.
    bool delay_complete = true;
    bool has_event(const std::string& e) const {
        return std::count(events.begin(), events.end(), e) > 0;
    }
};

// Base fixture for menu tests. The seed and the deterministic loads keep runs repeatable. Types
// and services are registered before the first scene is made, and the hooks are installed last.
// Static state such as Constants and the selected language is set again for each test because it
// outlives the engine.
struct FrontendTest : ::testing::Test {
    eng::Engine engine{eng::EngineDesc{.seed = 3, .deterministic_loads = true}};
    eng::InputService* input = nullptr;
    eng::UiService* ui = nullptr;
    eng::MemoryPrefs* prefs = nullptr;
    eng::HeadlessPlatform* platform = nullptr;
    FakeContent content{{"MainMenu", "GamePlay", "GamePlayDesert", "GamePlayMilitary"}};
    MenuCalls calls;

    FrontendTest() {
        Constants::reset();
        LocalizationGeneric::selectedLanguage = "English";
        eng::register_ui_types(engine.types());
        eng::install_animation(engine, {});
        register_frontend_types(engine.types());
        input = &engine.add_service(std::make_unique<eng::InputService>());
        ui = &engine.add_service(std::make_unique<eng::UiService>());
        auto mp = std::make_unique<eng::MemoryPrefs>();
        // The typed pointer is taken before the move gives ownership to the engine, which files
        // the service under its base type. The platform below is handled the same way.
        prefs = mp.get();
        engine.add_service<eng::Prefs>(std::move(mp));
        auto p = std::make_unique<eng::HeadlessPlatform>();
        p->open_window({.width = 1280, .height = 720});
        platform = p.get();
        engine.add_service<eng::Platform>(std::move(p));
        engine.set_content(&content);
        engine.new_scene("MainMenu", 0);
        install_recording_hooks();
    }
    // The hooks are global and their lambdas capture this fixture, so they are emptied before it
    // goes away.
    ~FrontendTest() override { menu_hooks() = {}; }

    void install_recording_hooks() {
        MenuHooks& h = menu_hooks();
        // Clearing first drops whatever was set before, so hooks not assigned below are empty.
        h = {};
        h.button_sound = [this] { ++calls.clicks; };
        h.show_banner1 = [this](eng::BannerSize s, eng::AdPosition) { calls.banners.push_back(s); };
        h.hide_banners = [this] { ++calls.hides; };
        h.show_interstitial = [this] { ++calls.interstitials; };
        h.interstitial_due = [this] { return calls.delay_complete; };
        h.design_event = [this](const std::string& e) { calls.events.push_back(e); };
        menu::set_main_menu_showed(false);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.frame(1 / 60.0);
    }
    // Adding 0.5 rounds to the nearest frame: 0.33 s is 19.8 frames, which runs 20 and not 19.
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    // Press and release each get a frame of their own; both within one frame could go unseen by
    // code that checks once per frame.
    void press_key(const char* key) {
        input->key(key, true);
        frames(1);
        input->key(key, false);
        frames(1);
    }

    eng::Node* node(const std::string& name, eng::Node* parent = nullptr) {
        return engine.scene().create_node(name, parent);
    }
    eng::Text* text_node(const std::string& name, eng::Node* parent = nullptr) {
        return node(name, parent)->add_component<eng::Text>();
    }
};

} // namespace fetest
