// The authored menu scene, loaded from content/ and played by clicking its buttons by name:
// every reference resolves, every label is authored in the eleven languages, and the flow
// from consent to the loading picture works as a player sees it.
#include "frontend_fixture.h"

#include "engine/audio/audio.h"
#include "engine/content/content.h"
#include "engine/render/components.h"
#include "engine/sdk/sdk_types.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "game/audio/register.h"
#include "game/devtools/register.h"
#include "game/frontend/LevelSelectionController.h"
#include "game/frontend/MainMenuScene.h"
#include "game/frontend/RifleSelectionMode.h"
#include "game/localization/register.h"
#include "game/services/AdsHandler.h"
#include "game/services/register.h"
#include "game/state/register.h"

namespace {

struct MenuScene : ::testing::Test {
    eng::Engine engine{eng::EngineDesc{.seed = 4, .deterministic_loads = true}};
    std::unique_ptr<eng::ContentLibrary> content;
    eng::UiService* ui = nullptr;
    eng::InputService* input = nullptr;
    eng::MemoryPrefs* prefs = nullptr;

    MenuScene() {
        Constants::reset();
        AdsHandler::reset_statics();
        menu_hooks() = {};
        eng::TypeRegistry& t = engine.types();
        eng::register_ui_types(t);
        eng::register_render_types(t);
        eng::register_sdk_types(t);
        eng::install_animation(engine, {.clip_folder = std::string(SNIPER_CONTENT_DIR) + "/anims"});
        eng::install_audio(engine, {.sound_folder = ""});
        register_state_types(t);
        register_game_audio_types(t);
        register_services_types(t);
        register_localization_types(t);
        register_devtools_types(t);
        register_frontend_types(t);
        input = &engine.add_service(std::make_unique<eng::InputService>());
        ui = &engine.add_service(std::make_unique<eng::UiService>());
        auto mp = std::make_unique<eng::MemoryPrefs>();
        prefs = mp.get();
        engine.add_service<eng::Prefs>(std::move(mp));
        content = std::make_unique<eng::ContentLibrary>(SNIPER_CONTENT_DIR, engine.types());
        EXPECT_TRUE(content->ok()) << content->error();
        engine.set_content(content.get());
    }
    ~MenuScene() override {
        engine.new_scene("Empty");
        AdsHandler::reset_statics();
    }
    void load() {
        std::string error;
        ASSERT_TRUE(engine.load_scene_now("MainMenu", &error)) << error;
        frames(2);
    }
    void frames(int n) {
        for (int k = 0; k < n; ++k)
            engine.frame(1 / 60.0);
    }
    void click(const char* name) {
        ASSERT_TRUE(ui->click(name)) << name;
        frames(1);
    }
    bool shown(const char* path) {
        eng::Node* n = engine.scene().find_path(path);
        EXPECT_NE(n, nullptr) << path;
        return n && n->active_in_hierarchy();
    }
};

TEST_F(MenuScene, IsTheFirstSceneAndEveryLabelIsAuthoredInElevenLanguages) {
    EXPECT_EQ(content->scene_name(0), "MainMenu");
    load();
    int labels = 0;
    for (LocalizationGeneric* l : engine.find_components<LocalizationGeneric>(true)) {
        ++labels;
        for (const char* lang : kLanguageNames)
            EXPECT_NE(*l->text_for(lang), "eng") << l->node()->path() << " " << lang;
    }
    EXPECT_GT(labels, 60);
    for (LevelSelectionController* c : engine.find_components<LevelSelectionController>(true))
        EXPECT_EQ(c->levels.size(), 29u) << c->node()->path();
}

TEST_F(MenuScene, FirstRunAsksForConsentThenThePlayerReachesTheLoadingPicture) {
    load();
    EXPECT_TRUE(shown("Consent/Gdpr Panel"));
    EXPECT_EQ(engine.time().time_scale, 0);
    click("Accept");
    EXPECT_FALSE(shown("Consent/Gdpr Panel"));
    EXPECT_EQ(engine.time().time_scale, 1);
    click("Play");
    EXPECT_TRUE(shown("UI/Mode Selection"));
    EXPECT_FALSE(shown("UI/Mode Selection/Zombie/Coming Soon")) << "its scene is shipped";
    click("Mountain");
    EXPECT_TRUE(shown("UI/Mountain Levels"));
    EXPECT_EQ(prefs->get_int("lastLevelUnlock"), 3);
    click("Weapon");
    EXPECT_TRUE(shown("UI/Gun Selection"));
    EXPECT_TRUE(shown("Gun Models/Model 2"));
    click("Gun Right");
    click("Gun Right"); // weapon 4: for sale
    EXPECT_TRUE(shown("UI/Gun Selection/Gun Buy"));
    prefs->set_int("totalCoins", 6000);
    click("Gun Buy");
    EXPECT_EQ(prefs->get_int("gun4"), 1);
    EXPECT_EQ(prefs->get_int("totalCoins"), 0);
    click("Gun Play");
    EXPECT_TRUE(shown("UI/Mountain Levels"));
    click("Level 2"); // Mountain 0
    EXPECT_EQ(Constants::modeSelected, "Mountain");
    EXPECT_EQ(Constants::gunSelected, 4);
    click("Level Play");
    EXPECT_TRUE(shown("UI/Loading"));
    EXPECT_FALSE(
        engine.find("Loading")->find_child("Tip")->get_component<eng::Text>()->text().empty());
}

// A new player opens Zombie: level 1 is open and shown, the rest locked; a saved zombie win
// opens the next one, and Play loads the level the list shows, as "Zombie".
TEST_F(MenuScene, TheZombieListOpensLevelOneAndEachWonLevelTheNext) {
    prefs->set_int("GDPR_PREF", 1);
    load();
    click("Play");
    click("Zombie");
    EXPECT_TRUE(shown("UI/Rifle Selection"));
    click("Rifle Play");
    ASSERT_TRUE(shown("UI/Zombie Levels"));
    const auto open = [&](int level) {
        const eng::Node* tile =
            engine.scene().find_path("UI/Zombie Levels/Tiles/Level " + std::to_string(level));
        return tile && !tile->find_child("Lock")->active_self();
    };
    EXPECT_TRUE(open(0));
    for (int level = 1; level < 20; ++level)
        EXPECT_FALSE(open(level)) << level;
    EXPECT_EQ(engine.find("Level Number")->get_component<eng::Text>()->text(), "LEVEL 1");
    EXPECT_FALSE(prefs->has_key("lastLevelUnlock") && prefs->get_int("lastLevelUnlock") != 3);

    click("Zombie Level Back");
    prefs->set_int("zombieLevelReached", 1); // level 1 won
    click("Rifle Play");
    EXPECT_TRUE(open(1));
    EXPECT_FALSE(open(2));
    EXPECT_EQ(engine.find("Level Number")->get_component<eng::Text>()->text(), "LEVEL 2");
    EXPECT_EQ(Constants::modeSelected, "Zombie");
    EXPECT_EQ(Constants::levelSelected, 1);
    click("Zombie Level Play");
    EXPECT_TRUE(shown("UI/Loading"));
}

TEST_F(MenuScene, EscapeWalksBackAndTheSettingsSwitchesSave) {
    prefs->set_int("GDPR_PREF", 1);
    load();
    click("Play");
    click("Desert");
    EXPECT_TRUE(shown("UI/Rifle Selection"));
    click("Rifle Play");
    EXPECT_TRUE(shown("UI/Desert Levels"));
    for (const char* back : {"UI/Rifle Selection", "UI/Mode Selection", "UI/Title"}) {
        input->key("escape", true);
        frames(1);
        input->key("escape", false);
        frames(1);
        EXPECT_TRUE(shown(back)) << back;
    }
    click("Settings");
    click("Invert Off");
    EXPECT_EQ(prefs->get_int("ctl_invert_y"), 1);
    EXPECT_TRUE(shown("UI/Options/Box/Invert On"));
    click("Sound On");
    EXPECT_EQ(prefs->get_int("soundPref"), 0);
    click("Options Close");
    EXPECT_FALSE(shown("UI/Options"));
}

// Back from a mission the menu opens the Mountain list; from there every screen the player
// walks to is the only one drawn: no title button stays active under it or takes a touch.
TEST_F(MenuScene, AfterAMissionEveryScreenIsTheOnlyOneShown) {
    prefs->set_int("GDPR_PREF", 1);
    menu::set_main_menu_showed(true); // the menu was shown before the mission
    load();
    auto* menu = engine.find("Menu Manager")->get_component<MainMenuScene>();
    const char* title_buttons[] = {"Play", "Settings", "Rate Us", "Exit", "More Apps"};
    const auto only = [&](const char* screen) {
        SCOPED_TRACE(screen);
        ASSERT_NE(menu->shown_screen(), nullptr);
        EXPECT_EQ(menu->shown_screen()->path(), screen);
        for (const char* p :
             {"UI/Title", "UI/Mode Selection", "UI/Gun Selection", "UI/Rifle Selection",
              "UI/Mountain Levels", "UI/Desert Levels", "UI/Zombie Levels"})
            EXPECT_EQ(shown(p), std::string(p) == screen) << p;
        for (const char* b : title_buttons) {
            const eng::Node* title_button = engine.scene().find_path(std::string("UI/Title/") + b);
            ASSERT_NE(title_button, nullptr);
            EXPECT_EQ(title_button->active_in_hierarchy(), std::string(screen) == "UI/Title") << b;
            // Nothing of the title answers a touch where its buttons sat.
            const eng::Vec2 at =
                ui->to_window(ui->rect_of(*title_button), ui->scale_of(*title_button)).center();
            if (std::string(screen) == "UI/Title") continue;
            const eng::Node* hit = ui->node_at(at);
            EXPECT_TRUE(!hit || !hit->path().starts_with("UI/Title")) << hit->path();
        }
    };
    only("UI/Mountain Levels");
    click("Weapon");
    only("UI/Gun Selection");
    EXPECT_TRUE(shown("Gun Models"));
    click("Gun Play");
    only("UI/Mountain Levels");
    EXPECT_FALSE(shown("Gun Models"));
    click("Level Back");
    only("UI/Gun Selection");
    click("Gun Back");
    only("UI/Mode Selection");
    click("Desert");
    only("UI/Rifle Selection");
    click("Rifle Play");
    only("UI/Desert Levels");
    click("Level Back");
    only("UI/Rifle Selection");
    click("Rifle Back");
    only("UI/Mode Selection");
    click("Mode Back");
    only("UI/Title");
}

// The numbers a player reads are the ones the game then uses: a level card shows the target
// the mission will ask (from the level table) and what a win pays; a locked level cannot be
// started; Buy without enough coins says so.
TEST_F(MenuScene, CardsLocksAndTheShopSayWhatHappens) {
    prefs->set_int("GDPR_PREF", 1);
    load();
    click("Play");
    click("Mountain");
    const auto text = [&](const char* path) {
        return engine.scene()
            .find_path(std::string("UI/Mountain Levels/") + path)
            ->get_component<eng::Text>()
            ->text();
    };
    // The list opens on level 1 of its mode, the level Play starts.
    EXPECT_EQ(Constants::modeSelected, "Mountain");
    EXPECT_EQ(text("Details/Objective Group/Objective"), "2");
    EXPECT_EQ(text("Details/Reward Group/Reward"), "600 + 100 / HEADSHOT");
    EXPECT_TRUE(shown("UI/Mountain Levels/Strip/Content/Level 2/h"));
    // Desert 3 is locked on a first run: its tile's lock face takes the tap.
    ASSERT_TRUE(engine.scene()
                    .find_path("UI/Mountain Levels/Strip/Content/Level 5/Lock")
                    ->get_component<eng::Button>()
                    ->click());
    frames(1);
    EXPECT_EQ(Constants::levelSelected, 0) << "a locked tile is never chosen";
    EXPECT_TRUE(shown("UI/Mountain Levels/Details/Locked"));
    EXPECT_FALSE(ui->click("Level Play")) << "Play is off while a locked level is shown";
    EXPECT_FALSE(shown("UI/Loading"));
    click("Level 2"); // Mountain 1 again
    EXPECT_TRUE(engine.scene()
                    .find_path("UI/Mountain Levels/Level Play")
                    ->get_component<eng::Button>()
                    ->interactable);

    click("Weapon");
    click("Gun Right");
    click("Gun Right"); // weapon 4: 6000 coins
    prefs->set_int("totalCoins", 3500);
    click("Gun Buy");
    EXPECT_EQ(prefs->get_int("gun4"), 0);
    EXPECT_EQ(prefs->get_int("totalCoins"), 3500);
    eng::Text* message =
        engine.scene().find_path("UI/Gun Selection/Gun Message")->get_component<eng::Text>();
    EXPECT_EQ(message->text(), "NOT ENOUGH COINS: 2500 MORE NEEDED");
    click("Gun Right"); // another weapon: the message was about the last one
    EXPECT_EQ(message->text(), "");
}

// The desktop settings: numbers beside the sliders, the field of view, scope hold or toggle,
// the on-screen controls choice, the language name and key rebinding, each saved at once.
TEST_F(MenuScene, DesktopSettingsAreShownSavedAndRebindKeys) {
    std::string error;
    ASSERT_TRUE(input->load_file(std::string(SNIPER_CONTENT_DIR) + "/input.json", &error)) << error;
    prefs->set_int("GDPR_PREF", 1);
    prefs->set_float("ctl_fov", 72);
    load();
    click("Settings");
    const auto text = [&](const char* path) {
        return engine.scene()
            .find_path(std::string("UI/Options/Box/") + path)
            ->get_component<eng::Text>()
            ->text();
    };
    EXPECT_EQ(text("Fov Value"), "72");
    EXPECT_EQ(text("Look Value"), "1.00");
    auto* fov = engine.scene().find_path("UI/Options/Box/Fov Slider")->get_component<eng::Slider>();
    fov->set_value(85.4f);
    frames(1);
    EXPECT_FLOAT_EQ(prefs->get_float("ctl_fov"), 85);
    EXPECT_EQ(text("Fov Value"), "85");

    click("Scope Toggle Off"); // the HOLD face: now a press toggles the scope
    EXPECT_EQ(prefs->get_int("ctl_scope_toggle"), 1);
    EXPECT_TRUE(shown("UI/Options/Box/Scope Toggle On"));
    for (const char* words : {"ALWAYS", "NEVER", "AUTO"}) {
        click("Touch Controls");
        EXPECT_EQ(text("Touch Controls/Value"), words);
    }
    EXPECT_EQ(prefs->get_int("ctl_touch"), 0);
    EXPECT_EQ(text("Language"), "English");
    click("Language Next");
    EXPECT_EQ(prefs->get_string("Language"), "German");
    click("Language Previous");
    click("Language Previous");
    EXPECT_EQ(text("Language"), "Korean"); // the list wraps

    click("Open Keys");
    EXPECT_EQ(text("Keys/Key Reload/Key"), "R");
    click("Key Reload");
    EXPECT_EQ(text("Keys/Key Reload/Key"), "PRESS A KEY");
    frames(1);
    input->key("t", true);
    frames(1);
    input->key("t", false);
    frames(1);
    EXPECT_EQ(text("Keys/Key Reload/Key"), "T");
    EXPECT_EQ(prefs->get_string("ctl_bind_Reload"), "t");
    input->key("t", true);
    frames(1);
    EXPECT_TRUE(input->button("Reload")) << "the new key works at once";
    input->key("t", false);
    // A key another action has: the two swap, so no key does two things.
    click("Key Jump");
    frames(1);
    input->key("c", true);
    frames(1);
    input->key("c", false);
    frames(1);
    EXPECT_EQ(text("Keys/Key Jump/Key"), "C");
    EXPECT_EQ(text("Keys/Key Crouch/Key"), "SPACE");
    // Escape while waiting keeps the key and leaves the panel open.
    click("Key Fire");
    frames(1);
    input->key("escape", true);
    frames(1);
    input->key("escape", false);
    frames(1);
    EXPECT_EQ(text("Keys/Key Fire/Key"), "LEFT MOUSE");
    EXPECT_TRUE(shown("UI/Options/Box/Keys"));
    click("Restore Keys");
    EXPECT_EQ(text("Keys/Key Reload/Key"), "R");
    EXPECT_FALSE(prefs->has_key("ctl_bind_Reload"));
    click("Keys Back");
    EXPECT_FALSE(shown("UI/Options/Box/Keys"));
}

} // namespace
