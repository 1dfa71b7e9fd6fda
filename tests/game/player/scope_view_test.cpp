// What a player sees on the Range: the scene drawn on a real GL context (offscreen), hip view
// and scoped view, checked by their pixels. Skipped where no GL context can be made.
// Set SNIPER_RIG_SHOTS to a folder to keep the pictures.
#include "engine/content/content.h"
#include "engine/platform/platform.h"
#include "engine/render/components.h"
#include "engine/render/image.h"
#include "tests/game/player/rig_fixture.h"
#include "tests/support/offscreen_gl.h"

#include <cstdlib>

namespace {

constexpr int kW = 640, kH = 360;

struct RangeView : rigtest::RigTest {
    static void SetUpTestSuite() {
        gl_ = new test_support::OffscreenGl({.width = kW, .height = kH});
        renderer_ = gl_->renderer();
    }
    static void TearDownTestSuite() {
        delete gl_;
        gl_ = nullptr;
        renderer_ = nullptr;
    }
    void SetUp() override {
        if (!gl_->ok()) GTEST_SKIP() << gl_->skip_reason();
        eng::PhysicsSystem::of(engine);
        ui->set_screen_size(kW, kH);
        engine.add_service(std::make_unique<eng::RenderSystem>(
            eng::RenderSystemDesc{.renderer = renderer_, .width = kW, .height = kH}));
        lib = std::make_unique<eng::ContentLibrary>(SNIPER_CONTENT_DIR, engine.types());
        ASSERT_TRUE(lib->ok()) << lib->error();
        engine.set_content(lib.get());
        Constants::modeSelected = "Mountain";
        std::string error;
        ASSERT_TRUE(engine.load_scene_now("Range", &error)) << error;
        step_seconds(3);
    }
    ~RangeView() override { engine.new_scene("Empty"); }

    eng::Bitmap shot(const std::string& name) {
        step(2);
        eng::Bitmap img = renderer_->capture();
        if (const char* dir = std::getenv("SNIPER_RIG_SHOTS"))
            eng::write_png(img, std::string(dir) + "/" + name + ".png");
        return img;
    }
    static float brightness(const eng::Bitmap& img, int x, int y) {
        const uint8_t* p = img.pixel(x, y);
        return (p[0] + p[1] + p[2]) / (3.0f * 255.0f);
    }
    void tap(const char* button) {
        auto p = ui->window_point_of(button);
        ASSERT_TRUE(p) << button;
        input->touch(3, eng::TouchPhase::Began, p->x, p->y);
        step();
        input->touch(3, eng::TouchPhase::Ended, p->x, p->y);
        step();
    }

    std::unique_ptr<eng::ContentLibrary> lib;
    static inline test_support::OffscreenGl* gl_ = nullptr;
    static inline eng::Renderer* renderer_ = nullptr;
};

TEST_F(RangeView, TheScopePictureIsARoundLensInABlackVignette) {
    const eng::Bitmap hip = shot("range_hip");
    // The sky above the lane is lit, not the clear colour of an empty frame.
    EXPECT_GT(brightness(hip, kW / 2, kH / 6), 0.45f);

    tap("Scope Button");
    step_seconds(1);
    ASSERT_TRUE(FPSPlayer::instance->zoomed);
    const eng::Bitmap scoped = shot("range_scoped");
    // Corners and the sides beyond the lens are black; inside the lens, off the reticle, the
    // magnified range shows.
    for (auto [x, y] : {std::pair{4, 4},
                        {kW - 5, 4},
                        {4, kH - 5},
                        {kW - 5, kH - 5},
                        {kW / 2 - kH / 2 - 8, kH / 2}})
        EXPECT_LT(brightness(scoped, x, y), 0.05f) << x << "," << y;
    EXPECT_GT(brightness(scoped, kW / 2 + 40, kH / 2 - 60), 0.2f) << "the lens shows the world";
}

} // namespace
