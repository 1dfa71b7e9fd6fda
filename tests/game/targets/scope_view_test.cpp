// What a player sees through the scope: the target prefabs drawn on a real GL context
// (offscreen), checked by the pixels they cover. Skipped where no GL context can be made.
// Set SNIPER_TARGETS_SHOTS to a folder to keep the pictures.
#include "targets_fixture.h"

#include "engine/content/content.h"
#include "engine/platform/platform.h"
#include "engine/render/components.h"
#include "engine/render/image.h"
#include "tests/support/offscreen_gl.h"

#include <cstdlib>
#include <cstring>

using namespace targets_test;

namespace {

constexpr int kW = 640, kH = 360;

class ScopeView : public TargetsTest {
protected:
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
        eng::register_render_types(engine.types());
        library = std::make_unique<eng::ContentLibrary>(SNIPER_CONTENT_DIR, engine.types());
        engine.set_content(library.get());
        engine.add_service(std::make_unique<eng::RenderSystem>(
            eng::RenderSystemDesc{.renderer = renderer_, .width = kW, .height = kH}));
        eng::Node* env = scene().create_node("Environment");
        env->add_component<eng::SceneEnvironment>()->fog = false;
        eng::Node* sun = scene().create_node("Sun");
        sun->set_euler_angles({50, 30, 0});
        sun->add_component<eng::Light>()->intensity = 1.1f;
        eng::Node* ground = scene().create_node("Ground");
        auto* grass = ground->add_component<eng::MeshRenderer>();
        grass->mesh = eng::MeshRenderer::Kind::Plane;
        grass->size = {2000, 1, 2000};
        grass->color = {0.34f, 0.56f, 0.24f, 1};
        cam = scene().create_node("Scope");
        cam->set_position({0, 1.6f, 0});
        camera = cam->add_component<eng::Camera>();
        camera->far_clip = 2000;
    }
    eng::Bitmap shot(const std::string& name) {
        step(2);
        eng::Bitmap img = renderer_->capture();
        if (const char* dir = std::getenv("SNIPER_TARGETS_SHOTS"))
            eng::write_png(img, std::string(dir) + "/" + name + ".png");
        return img;
    }
    static int differing(const eng::Bitmap& a, const eng::Bitmap& b) {
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const uint8_t* p = a.pixel(x, y);
                const uint8_t* q = b.pixel(x, y);
                n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
            }
        return n;
    }

    std::unique_ptr<eng::ContentLibrary> library;
    eng::Node* cam = nullptr;
    eng::Camera* camera = nullptr;
    static inline test_support::OffscreenGl* gl_ = nullptr;
    static inline eng::Renderer* renderer_ = nullptr;
};

} // namespace

TEST_F(ScopeView, AnimalsReadAtThreeHundredMetresThroughTheScope) {
    camera->fov = 10; // the scope at its strongest zoom
    cam->look_at({0, 1.0f, 300});
    const eng::Bitmap empty = shot("scope_empty");
    for (const char* name : {"animals/Deer", "animals/Wolf", "animals/Bear", "animals/Boar"}) {
        eng::Node* a =
            engine.instantiate(eng::PrefabRef{name}, {0, 0, 300}, eng::quat_from_euler({0, 90, 0}));
        ASSERT_NE(a, nullptr) << name;
        const std::string file = std::string("scope_") + (std::strchr(name, '/') + 1);
        const int covered = differing(empty, shot(file));
        // Side on at 300 m this view draws about 7 pixels per metre: the smallest (the wolf,
        // 1.5 m by 0.9 m) covers some 60 pixels, of which the outline must clearly stand out.
        EXPECT_GT(covered, 30) << name << " stands out from the grass";
        engine.destroy(a);
        step();
    }
}

TEST_F(ScopeView, LineUpCloseForTheEye) {
    camera->fov = 40;
    cam->set_position({0, 2.5f, -14});
    cam->look_at({0, 1.0f, 0});
    const char* names[] = {"animals/Deer", "animals/Wolf", "animals/Bear", "animals/Boar",
                           "targets/Soldier"};
    const eng::Bitmap empty_frame = shot("lineup_empty");
    float x = -7;
    std::vector<eng::Node*> models;
    for (const char* name : names) {
        eng::Node* a =
            engine.instantiate(eng::PrefabRef{name}, {x, 0, 0}, eng::quat_from_euler({0, 90, 0}));
        ASSERT_NE(a, nullptr) << name;
        models.push_back(a);
        x += 3.4f;
    }
    const eng::Bitmap img = shot("lineup");
    // The same line-up alert, running, and fallen.
    for (const char* clip : {"Idle", "Run", "Death"}) {
        for (size_t i = 0; i + 1 < models.size(); ++i)
            models[i]->get_component<eng::Animation>()->play(clip);
        step(static_cast<int>(std::string(clip) == "Death" ? 90 : 7));
        shot(std::string("lineup_") + clip);
    }
    // Five models side by side cover a good part of the view.
    EXPECT_GT(differing(empty_frame, img), kW * kH / 50);
}
