// What a player sees through the rifle's scope in a mission: the GamePlay scene drawn on a real
// GL context (offscreen), hip view and scoped view, checked by their pixels. The scoped view
// is the scope picture the Range shows: black corners and sides, a lit round lens. Skipped
// where no GL context can be made. Set SNIPER_MISSION_SHOTS to a folder to keep the pictures.
#include "app/common/boot.h"
#include "engine/input/input_service.h"
#include "engine/platform/platform.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_service.h"
#include "game/mission/SceneUIManager.h"
#include "game/mission/mission_start.h"
#include "game/player/FPSPlayer.h"
#include "tests/support/offscreen_gl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
constexpr int kW = 640, kH = 360;

struct MissionScope : ::testing::Test {
    static void SetUpTestSuite() {
        gl_ = new test_support::OffscreenGl({.width = kW, .height = kH, .renderer = false});
    }
    static void TearDownTestSuite() {
        delete gl_;
        gl_ = nullptr;
    }
    void SetUp() override {
        if (!gl_->ok()) GTEST_SKIP() << gl_->skip_reason();
        dir = fs::temp_directory_path() / ("mission-scope-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        std::string error;
        game = eng::boot({.seed = 3,
                          .data_dir = dir,
                          .content_dir = SNIPER_CONTENT_DIR,
                          .headless = false,
                          .platform = &gl_->platform(),
                          .audio_device = false},
                         error);
        ASSERT_TRUE(game) << error;
        game->engine->service<eng::UiService>()->set_screen_size(kW, kH);
        std::string scene;
        ASSERT_TRUE(mission_start::setup(engine(), {.mode = "Mountain", .level = 0}, scene, error))
            << error;
        ASSERT_TRUE(engine().load_scene_now(scene, &error)) << error;
        step(30);
        // The objective card opens the mission; Ok lets it run.
        if (auto* ui = engine().service<eng::UiService>(); ui->window_point_of("Ok"))
            ui->click("Ok");
        step(120);
    }
    void TearDown() override {
        game.reset();
        fs::remove_all(dir);
    }
    eng::Engine& engine() { return *game->engine; }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine().frame(1 / 60.0);
    }
    eng::Bitmap shot(const std::string& name) {
        step(2);
        eng::Bitmap img = game->renderer->capture();
        if (const char* d = std::getenv("SNIPER_MISSION_SHOTS"))
            eng::write_png(img, std::string(d) + "/" + name + ".png");
        return img;
    }
    static float brightness(const eng::Bitmap& img, int x, int y) {
        const uint8_t* p = img.pixel(x, y);
        return (p[0] + p[1] + p[2]) / (3.0f * 255.0f);
    }

    fs::path dir;
    std::unique_ptr<eng::Game> game;
    static inline test_support::OffscreenGl* gl_ = nullptr;
};

TEST_F(MissionScope, TheScopedViewIsTheRoundLensInABlackVignette) {
    const FPSPlayer* player = FPSPlayer::instance.get();
    ASSERT_NE(player, nullptr);
    const eng::Bitmap hip = shot("mission_hip");
    EXPECT_GT(brightness(hip, 4, 4), 0.2f) << "from the hip the sky fills the corner";

    auto* input = engine().service<eng::InputService>();
    input->mouse_button(1, true); // the right button raises the scope
    step(60);
    ASSERT_TRUE(player->zoomed);
    eng::Node* scope = player->zoomImage.get();
    ASSERT_NE(scope, nullptr);
    EXPECT_TRUE(scope->active_in_hierarchy());
    const eng::Bitmap scoped = shot("mission_scoped");
    for (auto [x, y] : {std::pair{4, 4},
                        {kW - 5, 4},
                        {4, kH - 5},
                        {kW - 5, kH - 5},
                        {kW / 2 - kH / 2 - 8, kH / 2}})
        EXPECT_LT(brightness(scoped, x, y), 0.05f) << x << "," << y;
    EXPECT_GT(brightness(scoped, kW / 2 + 40, kH / 2 - 60), 0.15f) << "the lens shows the world";

    input->mouse_button(1, false);
    step(60);
    EXPECT_FALSE(scope->active_in_hierarchy()) << "the picture goes with the scope";
}

// Pixels of two pictures of one size whose channels differ by more than `tolerance` (0..255).
int differing_pixels(const eng::Bitmap& a, const eng::Bitmap& b, int tolerance) {
    int n = 0;
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
        int d = 0;
        for (size_t c = 0; c < 3; ++c)
            d = std::max(d, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
        n += d > tolerance;
    }
    return n;
}

// The mission frame joins its repeats: the pines, rocks and ground a few draws rather than
// a thousand, from the hip and through the scope, and the picture is the one every item drawn
// as listed gives. The world stands still (time scale 0) so both frames show the same moment.
TEST_F(MissionScope, RepeatedSceneryIsAFewDrawCallsWithTheSamePicture) {
    eng::Renderer& r = *game->renderer;
    auto* input = engine().service<eng::InputService>();
    for (const bool scoped : {false, true}) {
        SCOPED_TRACE(scoped ? "scoped" : "from the hip");
        engine().set_time_scale(1);
        input->mouse_button(1, scoped);
        step(60);
        engine().set_time_scale(0);
        const eng::Bitmap joined = shot(scoped ? "mission_joined_scoped" : "mission_joined_hip");
        const int joined_calls = r.last_stats().draw_calls;
        EXPECT_LE(joined_calls, 200);
        r.set_instancing(false);
        const eng::Bitmap listed = shot(scoped ? "mission_listed_scoped" : "mission_listed_hip");
        const int listed_calls = r.last_stats().draw_calls;
        r.set_instancing(true);
        EXPECT_GT(listed_calls, 3 * joined_calls) << "the scene is made of repeats";
        ASSERT_EQ(joined.rgba.size(), listed.rgba.size());
        EXPECT_LE(differing_pixels(joined, listed, 8), kW * kH / 1000)
            << "at most 0.1% of the pixels differ";
    }
    input->mouse_button(1, false);
    engine().set_time_scale(1);
}

} // namespace
