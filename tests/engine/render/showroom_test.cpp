// The Showroom scene rendered for real on an offscreen GL context, checked by sampling regions
// of the picture (no golden files): sky above, terrain below, lit models with shadows, the UI.
// Also the bad-input paths of the window: a 0x0 (minimised) drawable, a missing texture.
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_service.h"
#include "engine/physics/physics_system.h"
#include "engine/platform/platform.h"
#include "engine/render/components.h"
#include "engine/ui/font_metrics.h"
#include "engine/ui/ui_service.h"
#include "tests/support/offscreen_gl.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace eng {
namespace {

constexpr int kW = 640, kH = 360;

Vec3 rgb(const Bitmap& img, int x, int y) {
    x = std::clamp(x, 0, img.width - 1);
    y = std::clamp(y, 0, img.height - 1);
    const uint8_t* p = img.pixel(x, y);
    return Vec3(p[0], p[1], p[2]) / 255.0f;
}
Vec3 rgb(const Bitmap& img, Vec2 p) {
    return rgb(img, int(p.x), int(p.y));
}
float luma(Vec3 c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

// One GL window for the whole suite; each test gets a fresh engine on it.
class ShowroomPicture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fonts_ = TrueTypeFontMetrics::load_dejavu().release();
        gl_ = new test_support::OffscreenGl({.width = kW, .height = kH, .metrics = fonts_});
        renderer_ = gl_->renderer();
    }
    static void TearDownTestSuite() {
        delete gl_;
        delete fonts_;
    }
    void SetUp() override {
        if (!gl_->ok()) GTEST_SKIP() << gl_->skip_reason();
        engine = std::make_unique<Engine>(EngineDesc{.seed = 5, .deterministic_loads = true});
        register_render_types(engine->types());
        register_ui_types(engine->types());
        register_physics_types(engine->types());
        register_input_types(engine->types());
        content = std::make_unique<ContentLibrary>(SNIPER_CONTENT_DIR, engine->types());
        ASSERT_TRUE(content->ok()) << content->error();
        engine->set_content(content.get());
        engine->add_service(std::make_unique<InputService>());
        ui = &engine->add_service(std::make_unique<UiService>(
            UiServiceDesc{.screen_width = kW, .screen_height = kH, .font_metrics = fonts_}));
        engine->add_service(std::make_unique<PhysicsSystem>(*engine));
        rs = &engine->add_service(std::make_unique<RenderSystem>(
            RenderSystemDesc{.renderer = renderer_, .width = kW, .height = kH}));
    }
    void TearDown() override {
        engine.reset(); // components let go of renderer resources before the next test
        content.reset();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->frame(1 / 60.0);
    }
    Vec2 screen_of(const char* node, Vec3 local = Vec3(0)) {
        Node* n = engine->find(node);
        EXPECT_TRUE(n) << node;
        if (!n) return {0, 0};
        const Vec3 s = Camera::main(*engine)->world_to_screen(n->transform_point(local));
        return {s.x, s.y};
    }

    static inline test_support::OffscreenGl* gl_ = nullptr;
    static inline TrueTypeFontMetrics* fonts_ = nullptr;
    static inline Renderer* renderer_ = nullptr;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<ContentLibrary> content;
    UiService* ui = nullptr;
    RenderSystem* rs = nullptr;
};

TEST_F(ShowroomPicture, SkyTerrainLitShadowedModelsAndUiShow) {
    std::string error;
    ASSERT_TRUE(engine->load_scene_now("Showroom", &error)) << error;
    frames(20);
    const FrameStats& st = rs->frame_stats();
    EXPECT_EQ(st.cameras, 2); // the world and the weapon view
    EXPECT_GT(st.shadow_casters, 0);
    EXPECT_GT(st.particles, 0); // the camp fire
    EXPECT_GT(rs->extract_stats().scatter_instances, 500);
    const Bitmap img = renderer_->capture();
    ASSERT_EQ(img.width, kW);

    const Vec3 sky = rgb(img, kW / 2, 70);
    EXPECT_GT(sky.b, sky.r + 0.15f) << "a blue sky at the top";
    const Vec3 meadow = rgb(img, int(kW * 0.42f), int(kH * 0.75f));
    EXPECT_GT(meadow.g, meadow.r) << "green terrain below";
    EXPECT_GT(meadow.g, meadow.b);

    // The deer's body: brown fur, lit (not black, not the meadow).
    const Vec3 deer = rgb(img, screen_of("Deer", {0, 1.12f, 0}));
    EXPECT_GT(deer.r, deer.b + 0.1f);
    EXPECT_GT(deer.r, deer.g);
    EXPECT_GT(luma(deer), 0.2f);
    // Shadows: the same moment drawn again without them; the sun's shadows made a good part
    // of the ground darker (the models' own shadows and the trees').
    engine->find("Environment")->get_component<SceneEnvironment>()->shadows = false;
    engine->frame(0);
    const Bitmap flat = renderer_->capture();
    int darker = 0;
    for (int y = kH / 2; y < kH; y += 2)
        for (int x = 0; x < kW; x += 2)
            darker += luma(rgb(img, x, y)) < 0.8f * luma(rgb(flat, x, y));
    EXPECT_GT(darker, 100) << "shadows darken the ground under the models";
    EXPECT_LT(darker, kW * kH / 8) << "but not the whole ground";

    // UI: the red FIRE button and white title text.
    const auto fire = ui->window_point_of("Fire");
    ASSERT_TRUE(fire);
    const Vec3 button = rgb(img, *fire + Vec2(0, 18)); // below the label
    EXPECT_GT(button.r, 0.5f);
    EXPECT_LT(button.g, 0.35f);
    const auto title = ui->window_point_of("Title");
    ASSERT_TRUE(title);
    int white = 0;
    for (int y = int(title->y) - 8; y < int(title->y) + 8; ++y)
        for (int x = int(title->x) - 60; x < int(title->x) + 60; ++x)
            white += luma(rgb(img, x, y)) > 0.9f;
    EXPECT_GT(white, 20) << "the title's letters";
}

TEST_F(ShowroomPicture, MinimisedWindowDrawsNothingAndComesBack) {
    Scene& s = engine->new_scene("Small");
    Node* cam = s.create_node("Camera");
    cam->set_position({0, 1, -5});
    cam->add_component<Camera>();
    s.create_node("Box")->add_component<MeshRenderer>()->color = {1, 0, 0, 1};
    rs->set_screen_size(0, 0);
    frames(2);
    EXPECT_EQ(rs->extract_stats().mesh_renderers, 1); // still extracted
    EXPECT_TRUE(renderer_->capture().empty());
    rs->set_screen_size(kW, kH);
    frames(1);
    const Bitmap img = renderer_->capture();
    ASSERT_FALSE(img.empty());
    EXPECT_GT(rgb(img, kW / 2, kH / 2).r, 0.4f);
}

TEST_F(ShowroomPicture, MissingTextureIsLoggedAndShowsTheChecker) {
    Scene& s = engine->new_scene("Small");
    Node* cam = s.create_node("Camera");
    cam->set_position({0, 0, -1.2f});
    cam->add_component<Camera>();
    auto* mr = s.create_node("Board")->add_component<MeshRenderer>();
    mr->shading = Shading::Unlit;
    mr->texture = "/nonexistent/texture.png";
    LogCapture log;
    frames(1);
    EXPECT_TRUE(log.contains("texture.png"));
    const Bitmap img = renderer_->capture();
    // Magenta and black squares fill the view.
    int magenta = 0, dark = 0;
    for (int y = 60; y < kH - 60; y += 7)
        for (int x = 200; x < kW - 200; x += 7) {
            const Vec3 c = rgb(img, x, y);
            magenta += c.r > 0.7f && c.b > 0.7f && c.g < 0.3f;
            dark += luma(c) < 0.1f;
        }
    EXPECT_GT(magenta, 20);
    EXPECT_GT(dark, 20);
}

} // namespace
} // namespace eng
