// Every screen a player can reach, laid out at a desktop window (1280x720), a phone in
// landscape (2340x1080) and a 4:3 window (1024x768): no visible texts or controls drawn over
// each other, no text larger than its box, nothing off screen, and nothing the player reads or
// presses under the ad banner slot that screen shows. One failure lists every finding.
#include "app/common/boot.h"
#include "engine/prefs/prefs.h"
#include "engine/sdk/ad_network.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_audit.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_service.h"
#include "game/mission/SceneUIManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Size {
    int w, h;
};
constexpr Size kSizes[] = {{1280, 720}, {2340, 1080}, {1024, 768}};

// The banner a screen shows in the top-left slot (none for full-screen pictures and dialogs
// over an advertisement).
enum class Slot { None, Smart, Standard, Medium };

struct LayoutCheck : ::testing::Test {
    fs::path data = fs::temp_directory_path() / ("sniper-layout-" + std::to_string(::getpid()));
    std::unique_ptr<eng::Game> game;
    std::string failures;
    int screens = 0;

    void TearDown() override {
        game.reset();
        fs::remove_all(data);
    }
    eng::Engine& engine() { return *game->engine; }
    eng::UiService& ui() { return *engine().service<eng::UiService>(); }

    void boot(const char* scene, const std::function<void(eng::Prefs&)>& before = {}) {
        std::string error;
        game.reset();
        game = eng::boot({.seed = 1, .data_dir = data, .content_dir = SNIPER_CONTENT_DIR}, error);
        ASSERT_TRUE(game) << error;
        // The real font, as a window lays text out with.
        game->fonts = eng::TrueTypeFontMetrics::load_dejavu();
        ASSERT_TRUE(game->fonts) << "DejaVu fonts are needed for the layout check";
        ui().set_font_metrics(game->fonts.get());
        if (before) before(*engine().service<eng::Prefs>());
        ASSERT_TRUE(engine().load_scene_now(scene, &error)) << error;
        frames(5);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine().frame(1 / 60.0);
    }
    // Clicks the active button at `path` (a scene path), as a player's tap would.
    void press(const std::string& path) {
        eng::Node* n = engine().scene().find_path(path);
        ASSERT_TRUE(n && n->active_in_hierarchy()) << "no active " << path;
        auto* b = n->get_component<eng::Button>();
        ASSERT_NE(b, nullptr) << path;
        ASSERT_TRUE(b->click()) << path;
        frames(2);
    }
    void check(const std::string& where, Slot slot) {
        ++screens;
        if (getenv("LAYOUT_DUMP")) {
            std::string on;
            for (const eng::UiLaidOut& e : ui().laid_out())
                if (e.graphic && dynamic_cast<const eng::Text*>(e.graphic))
                    on += e.node->path() + "; ";
            printf("%s: %s\n", where.c_str(), on.c_str());
        }
        for (const Size s : kSizes) {
            ui().set_screen_size(s.w, s.h);
            eng::LayoutAuditDesc d;
            // The ad overlays (the house ads and the cover shown while one loads) stand over
            // the screen by design; the slots below stand for their banners. The scope's black
            // vignette runs past the window's edges on purpose, so its round hole is whole.
            d.skip = [](const eng::Node& n) {
                if (n.name() == "HouseAds" || n.name() == "LoadingAd") return true;
                const eng::Node* p = n.parent();
                return n.name() == "Scope" && p && p->name() == "HUD";
            };
            if (slot != Slot::None) {
                const eng::BannerSize size = slot == Slot::Smart ? eng::BannerSize::Smart
                                             : slot == Slot::Standard
                                                 ? eng::BannerSize::Standard
                                                 : eng::BannerSize::MediumRectangle;
                float bw = 0, bh = 0;
                eng::banner_pixels(size, float(s.w), float(s.h), bw, bh);
                const char* name = slot == Slot::Smart      ? "the smart banner"
                                   : slot == Slot::Standard ? "the 320x50 banner"
                                                            : "the 300x250 card";
                d.reserved.push_back({name, {{0, 0}, {bw, bh}}});
            }
            const eng::LayoutAudit a = eng::audit_layout(ui(), d);
            if (!a.ok()) failures += a.report(where);
        }
        ui().set_screen_size(1280, 720);
    }
    void finish() {
        EXPECT_GT(screens, 0);
        EXPECT_TRUE(failures.empty()) << failures;
    }
};

TEST_F(LayoutCheck, MainMenu) {
    ASSERT_NO_FATAL_FAILURE(boot("MainMenu"));
    check("MainMenu / consent", Slot::None);
    press("Consent/Gdpr Panel/Box/Withdraw");
    check("MainMenu / consent, withdraw note", Slot::None);
    press("Consent/Gdpr Panel/Box/Accept");
    check("MainMenu / title", Slot::Smart);
    press("UI/Title/Settings");
    check("MainMenu / settings", Slot::Smart);
    press("UI/Options/Box/Open Keys");
    check("MainMenu / settings, key bindings", Slot::Smart);
    press("UI/Options/Box/Keys/Key Reload");
    check("MainMenu / settings, waiting for a key", Slot::Smart);
    press("UI/Options/Box/Keys/Keys Back");
    press("UI/Options/Box/Options Close");
    press("UI/Title/Exit");
    check("MainMenu / exit question", Slot::Smart);
    press("UI/Exit Panel/Box/No");
    press("UI/Title/Play");
    check("MainMenu / mode selection", Slot::Smart);
    press("UI/Mode Selection/Mountain");
    check("MainMenu / Mountain levels", Slot::Smart);
    press("UI/Mountain Levels/Strip/Content/Level 2"); // Mountain 1, with its special line
    check("MainMenu / Mountain levels, level 1 chosen", Slot::Smart);
    press("UI/Mountain Levels/Strip/Content/Level 8/Lock");
    check("MainMenu / Mountain levels, a locked level", Slot::Smart);
    press("UI/Mountain Levels/Weapon");
    check("MainMenu / gun shop", Slot::Smart);
    press("UI/Gun Selection/Gun Right");
    press("UI/Gun Selection/Gun Right"); // a weapon for sale: Buy and its price
    check("MainMenu / gun shop, for sale", Slot::Smart);
    press("UI/Gun Selection/Gun Buy"); // no coins: the shop says why
    check("MainMenu / gun shop, not enough coins", Slot::Smart);
    press("UI/Gun Selection/Gun Back");
    press("UI/Mode Selection/Desert");
    check("MainMenu / rifle shop", Slot::Smart);
    press("UI/Rifle Selection/Rifle Play");
    check("MainMenu / Desert levels", Slot::Smart);
    press("UI/Desert Levels/Strip/Content/Level 0");
    check("MainMenu / Desert levels, level 1 chosen", Slot::Smart);
    press("UI/Desert Levels/Level Play");
    check("MainMenu / loading", Slot::Medium);
    finish();
}

TEST_F(LayoutCheck, GamePlay) {
    ASSERT_NO_FATAL_FAILURE(boot("GamePlay"));
    check("GamePlay / start", Slot::Standard);
    frames(240); // the loading picture and the objective come and go
    check("GamePlay / playing", Slot::Standard);
    SceneUIManager* hud = SceneUIManager::instance.get();
    ASSERT_NE(hud, nullptr);
    hud->ZoomSliderActive(true);
    frames(2);
    check("GamePlay / scoped", Slot::Standard);
    hud->ZoomSliderActive(false);
    // The shot that makes a headshot is a press, which has sent the first-mission hint away.
    if (eng::Node* hint = engine().scene().find_path("Gameplay HUD/First Mission Hint"))
        hint->set_active(false);
    hud->HeadShot();
    frames(2);
    check("GamePlay / headshot banner", Slot::Standard);
    frames(180);
    if (eng::Node* pause = engine().scene().find_path("Gameplay HUD/Pause"))
        pause->get_component<eng::Button>()->click();
    frames(2);
    check("GamePlay / pause", Slot::Medium);
    // The settings open over the pause dialog and close back to it.
    press("Gameplay HUD/Pause Dialogue/Panel/Pause Settings");
    EXPECT_FALSE(engine().scene().find_path("Gameplay HUD/Pause Dialogue")->active_self());
    check("GamePlay / settings", Slot::Standard); // the card gives way to a banner meanwhile
    press("Gameplay HUD/Settings/Box/Open Keys");
    check("GamePlay / settings, key bindings", Slot::Standard);
    press("Gameplay HUD/Settings/Box/Keys/Keys Back");
    press("Gameplay HUD/Settings/Box/Options Close");
    EXPECT_FALSE(engine().scene().find_path("Gameplay HUD/Settings")->active_self());
    EXPECT_TRUE(engine().scene().find_path("Gameplay HUD/Pause Dialogue")->active_self());
    const char* dialogs[] = {"Objective Dialogue", "Rate Us Dialogue", "Rewarded Video Dialogue"};
    for (const char* d : dialogs) {
        for (const char* other : {"Pause Dialogue", "Objective Dialogue", "Rate Us Dialogue",
                                  "Rewarded Video Dialogue"})
            engine().scene().find_path(std::string("Gameplay HUD/") + other)->set_active(false);
        engine().scene().find_path(std::string("Gameplay HUD/") + d)->set_active(true);
        frames(2);
        check(std::string("GamePlay / ") + d, Slot::Standard);
    }
    engine().scene().find_path("Gameplay HUD/Rewarded Video Dialogue")->set_active(false);
    engine().set_time_scale(1);
    hud->GameOver();
    frames(240);
    check("GamePlay / game over", Slot::Medium);
    // A mission ends once: the won one is a mission of its own.
    ASSERT_NO_FATAL_FAILURE(boot("GamePlay"));
    frames(240);
    hud = SceneUIManager::instance.get();
    ASSERT_NE(hud, nullptr);
    hud->GameComplete();
    frames(600); // the score counts up
    check("GamePlay / game complete", Slot::Medium);
    finish();
}

TEST_F(LayoutCheck, RangeAndShowroom) {
    ASSERT_NO_FATAL_FAILURE(boot("Range"));
    frames(60);
    check("Range", Slot::None);
    ASSERT_NO_FATAL_FAILURE(boot("Showroom"));
    frames(60);
    check("Showroom", Slot::None);
    finish();
}

} // namespace
