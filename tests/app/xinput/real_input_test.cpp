// The game played through the operating system, as a person plays it: the game's own window
// (SDL on a private Xvfb server) gets real pointer, button and key events from XTest, and the
// frame loop is the one the `sniper` executable runs (WindowLoop), stepped at a fixed 1/60 s.
// Nothing here calls the input service: every press travels X server -> SDL -> platform ->
// input service -> game. The scene is not drawn (no renderer), which the input path never needs.
//
// Skipped, saying why, where Xvfb is missing.
#include "app/common/boot.h"
#include "app/common/window_loop.h"
#include "engine/core/engine.h"
#include "engine/physics/colliders.h"
#include "engine/platform/platform.h"
#include "engine/ui/ui_service.h"
#include "game/mission/SceneUIManager.h"
#include "game/player/ControlSettings.h"
#include "game/player/FPSPlayer.h"
#include "game/player/InputControl.h"
#include "game/range/RangeTarget.h"
#include "game/state/constants.h"
#include "game/state/saved_prefs.h"
#include "game/weapon/WeaponBehavior.h"
#include "tests/app/xinput/xserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int kW = 1280, kH = 720;

// One X server for the whole test process: SDL's video subsystem stays up once started and
// keeps its connection to the display it first met.
xtest::XServer* shared_server(std::string& why) {
    static xtest::XServer server;
    static bool started = server.start(kW, kH, why);
    static std::string failure = why;
    why = failure;
    return started ? &server : nullptr;
}

float yaw_of(eng::Vec3 f) {
    return glm::degrees(std::atan2(f.x, f.z));
}

class RealInput : public ::testing::Test {
protected:
    std::unique_ptr<eng::Platform> platform;
    std::unique_ptr<eng::Game> game;
    std::unique_ptr<eng::WindowLoop> loop;
    std::filesystem::path data;

    void SetUp() override {
        std::string why;
        xs = shared_server(why);
        if (!xs) GTEST_SKIP() << why;
        setenv("DISPLAY", x().display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        char tmpl[] = "/tmp/sniper-xinput-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        data = tmpl;
        platform = eng::make_sdl_platform();
        ASSERT_TRUE(
            platform->open_window({.width = kW, .height = kH, .resizable = false, .vsync = false}))
            << "no window on " << x().display();
        eng::BootOptions opt{.seed = 3, .data_dir = data};
        game = eng::boot(opt, why);
        ASSERT_TRUE(game) << why;
        loop = std::make_unique<eng::WindowLoop>(*platform, *game->engine, nullptr);
        // The pointer in the window, so it has the keyboard (no window manager here).
        x().move_to(kW / 2, kH / 2);
    }

    void TearDown() override {
        loop.reset();
        game.reset();
        platform.reset();
        std::error_code ec;
        if (!data.empty()) std::filesystem::remove_all(data, ec);
    }

    eng::Engine& engine() { return *game->engine; }
    xtest::XServer& x() { return *xs; }
    xtest::XServer* xs = nullptr;

    void mission(const char* mode, int level) {
        std::string scene, error;
        ASSERT_TRUE(
            eng::mission_start_hook()(engine(), {.mode = mode, .level = level}, scene, error))
            << error;
        ASSERT_TRUE(engine().load_scene_now(scene, &error)) << error;
    }
    void scene(const char* name) {
        std::string error;
        ASSERT_TRUE(engine().load_scene_now(name, &error)) << error;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            x().sync();
            loop->step(1.0 / 60, true);
        }
    }
    // Steps until `done` holds, at most `limit` frames; true when it held.
    bool until(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }
    void click_at(eng::Vec2 p, int button = 1) {
        x().move_to(static_cast<int>(p.x), static_cast<int>(p.y));
        frames(2);
        x().button(button, true);
        frames(3);
        x().button(button, false);
        frames(2);
    }
    void click_button(const char* name) {
        const auto p = engine().service<eng::UiService>()->window_point_of(name);
        ASSERT_TRUE(p) << name << " is not on screen";
        click_at(*p);
    }
    void press_key(const char* key) {
        x().key(key, true);
        frames(2);
        x().key(key, false);
        frames(2);
    }
    WeaponBehavior* weapon() {
        FPSPlayer* p = FPSPlayer::instance.get();
        return p ? WeaponBehavior::of(p->WeaponBehaviorComponent) : nullptr;
    }
    eng::Node* camera() { return engine().find("Main Camera"); }
    // The rifle is up and the first seconds of a scene (no fire, no switch) have passed.
    void ready() {
        ASSERT_TRUE(until([&] { return weapon() != nullptr; }));
        frames(200);
    }
};

TEST_F(RealInput, TheViewTurnsOnPastTheScreenEdge) {
    mission("Mountain", 0);
    ready();
    ASSERT_TRUE(until([&] { return loop->mouse_captured(); }))
        << "a mission in play captures the mouse";
    // Far more motion than the screen is wide: an uncaptured pointer would stop at the edge
    // after 640 px and the view with it.
    const auto turn = [&](int steps) {
        float turned = 0, last = yaw_of(camera()->forward());
        for (int i = 0; i < steps; ++i) {
            x().move_by(40, 0);
            frames(1);
            const float now = yaw_of(camera()->forward());
            turned += eng::delta_angle(last, now);
            last = now;
        }
        frames(30); // the smoothing settles
        turned += eng::delta_angle(last, yaw_of(camera()->forward()));
        return turned;
    };
    const float first = turn(16);  // 640 px: as far as the pointer could go
    const float second = turn(16); // 640 px more, past the edge
    const float third = turn(16);
    EXPECT_GT(std::abs(first), 2.0f) << "the mouse turns the view";
    EXPECT_NEAR(second, first, 0.35f * std::abs(first)) << "the view keeps turning past the edge";
    EXPECT_NEAR(third, first, 0.35f * std::abs(first));
}

TEST_F(RealInput, EscapePausesAndAfterResumeTheRifleFires) {
    mission("Mountain", 0);
    ready();
    ASSERT_TRUE(until([&] { return loop->mouse_captured(); }));
    SceneUIManager* screen = SceneUIManager::instance.get();
    ASSERT_NE(screen, nullptr);

    press_key("Escape");
    ASSERT_TRUE(until([&] { return screen->paused(); }, 30)) << "Escape opens the pause dialog";
    EXPECT_EQ(engine().time().time_scale, 0.0f);
    EXPECT_TRUE(until([&] { return !loop->mouse_captured(); }, 10))
        << "the pointer comes back for the dialog";
    frames(60);
    EXPECT_EQ(engine().scene().name(), "GamePlay") << "Escape never drops the mission";

    click_button("Resume");
    ASSERT_TRUE(until([&] { return !screen->paused(); }, 30));
    EXPECT_TRUE(until([&] { return loop->mouse_captured(); }, 10)) << "look is captured again";
    frames(30);

    const int before = weapon()->bulletsLeft;
    x().button(1, true);
    frames(3);
    x().button(1, false);
    EXPECT_TRUE(until([&] { return weapon()->bulletsLeft == before - 1; }, 60))
        << "the rifle fires after Pause and Resume";

    // A second Escape resumes as well.
    press_key("Escape");
    ASSERT_TRUE(until([&] { return screen->paused(); }, 30));
    press_key("Escape");
    EXPECT_TRUE(until([&] { return !screen->paused(); }, 30));
    EXPECT_EQ(engine().time().time_scale, 1.0f);
}

TEST_F(RealInput, AClickOnReloadReloadsWithoutFiring) {
    // The on-screen controls in use: the mouse is a finger on them and is not captured.
    ControlSettings s;
    s.touchControls = ControlSettings::TouchControls::Always;
    s.save(saved::game_prefs(engine()));
    mission("Mountain", 0);
    ready();
    frames(10);
    EXPECT_FALSE(loop->mouse_captured());

    click_button("Fire");
    WeaponBehavior* w = weapon();
    ASSERT_TRUE(until([&] { return w->bulletsLeft < w->bulletsPerClip; }, 60)) << "FIRE fires";
    frames(static_cast<int>(w->fireRate * 60) + 30); // the bolt cycles
    const int left = w->bulletsLeft;
    int fewest = left;
    const auto watch = [&] {
        fewest = std::min(fewest, w->bulletsLeft);
        return w->bulletsLeft == w->bulletsPerClip;
    };
    click_button("Reload Button");
    watch();
    EXPECT_TRUE(until(watch, 600)) << "RELOAD reloads";
    EXPECT_EQ(fewest, left) << "the press on RELOAD fired a round";
}

TEST_F(RealInput, AShotAtTheCrosshairHitsTheRangesTarget) {
    Constants::modeSelected = "Mountain";
    scene("Range");
    ready();
    ASSERT_TRUE(until([&] { return loop->mouse_captured(); }));
    // The nearest plate down range, turned onto with the mouse as a player would.
    RangeTarget* target = nullptr;
    float best = 1e9f;
    eng::Vec3 aim{0};
    const eng::Vec3 eye = camera()->position();
    for (RangeTarget* t : engine().find_components<RangeTarget>()) {
        const eng::Collider* c = t->node()->get_component_in_children<eng::Collider>();
        if (!c) continue;
        const eng::Vec3 p = c->node()->position();
        const float d = glm::length(p - eye);
        if (p.z > eye.z + 20 && d < best) best = d, target = t, aim = p;
    }
    ASSERT_NE(target, nullptr);
    const auto pitch_of = [](eng::Vec3 f) {
        return glm::degrees(std::asin(std::clamp(f.y, -1.0f, 1.0f)));
    };
    // Degrees per pixel, learned from one move.
    const eng::Vec3 f0 = camera()->forward();
    x().move_by(100, -100);
    frames(40);
    const eng::Vec3 f1 = camera()->forward();
    // degrees of yaw per pixel right, of pitch per pixel down
    const float gx = eng::delta_angle(yaw_of(f0), yaw_of(f1)) / 100,
                gy = (pitch_of(f1) - pitch_of(f0)) / -100;
    ASSERT_GT(std::abs(gx), 1e-4f);
    ASSERT_GT(std::abs(gy), 1e-4f);
    for (int i = 0; i < 12; ++i) {
        const eng::Vec3 f = camera()->forward(), to = glm::normalize(aim - camera()->position());
        const float ey = eng::delta_angle(yaw_of(f), yaw_of(to)), ep = pitch_of(to) - pitch_of(f);
        if (std::abs(ey) < 0.05f && std::abs(ep) < 0.05f) break;
        x().move_by(static_cast<int>(std::lround(ey / gx)), static_cast<int>(std::lround(ep / gy)));
        frames(40);
    }
    const eng::Vec3 to = glm::normalize(aim - camera()->position());
    ASSERT_GT(glm::dot(camera()->forward(), to), std::cos(glm::radians(0.3f)))
        << "the crosshair is on the plate";
    const int hits = target->hits;
    x().button(1, true);
    frames(3);
    x().button(1, false);
    EXPECT_TRUE(until([&] { return target->hits > hits; }, 60))
        << "the shot hits what the crosshair is on";
}

TEST_F(RealInput, AfterAMissionTheLevelListIsTheOnlyScreenOnTheMenu) {
    scene("MainMenu");
    eng::UiService* ui = engine().service<eng::UiService>();
    const auto shown = [&](const char* name) { return ui->window_point_of(name).has_value(); };
    const auto click_when_shown = [&](const char* name) {
        ASSERT_TRUE(until([&] { return shown(name); }, 3000)) << name << " never showed";
        frames(5);
        click_button(name);
    };
    click_when_shown("Accept"); // the first run asks for consent
    click_when_shown("Play");
    click_when_shown("Mountain");
    click_when_shown("Level Play");
    ASSERT_TRUE(until(
        [&] { return engine().scene().name() == "GamePlay" && SceneUIManager::instance; }, 20000));
    frames(120);
    press_key("Escape");
    click_when_shown("Home");
    ASSERT_TRUE(until([&] { return engine().scene().name() == "MainMenu"; }, 20000))
        << "Home leads to the menu";
    ASSERT_TRUE(until([&] { return shown("Level Play"); }, 3000))
        << "the menu comes back on the level list";
    frames(30);
    const eng::Node* title = engine().scene().find_path("UI/Title");
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->active_in_hierarchy()) << "the title is not drawn under the level list";
    // Where the title's buttons were, a click reaches the level list or nothing, never the title.
    for (const eng::Vec2 p : {eng::Vec2{640, 380}, eng::Vec2{640, 500}, eng::Vec2{1150, 660}}) {
        const eng::Node* hit = ui->node_at(p);
        for (const eng::Node* n = hit; n; n = n->parent())
            EXPECT_NE(n, title) << p.x << "," << p.y;
    }
}

} // namespace
