// The HUD's round map: heading-up dots for the markers in range, gone when a marker leaves.
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/sdk/minimap.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/mission/MinimapView.h"

#include <gtest/gtest.h>

namespace {

struct MinimapFixture : ::testing::Test {
    eng::Engine engine;
    eng::Node* camera = nullptr;
    MinimapView* view = nullptr;

    MinimapFixture() {
        eng::Scene& s = engine.new_scene("GamePlay");
        camera = s.create_node("Main Camera");
        camera->add_component<eng::Camera>();
        eng::Node* hud = s.create_node("HUD");
        hud->add_component<eng::Canvas>();
        hud->add_component<eng::RectTransform>()->stretch();
        eng::Node* map = s.create_node("Minimap", hud);
        // 170 across with 10-unit dots: the rim is 80 units from the middle.
        map->add_component<eng::RectTransform>()->place({0.5f, 0.5f}, {0, 0}, {170, 170});
        view = map->add_component<MinimapView>();
        view->range = 100;
        view->dotSize = 10;
    }
    eng::MarkerId mark(eng::Vec3 at, const char* icon = "animal") {
        return eng::minimap_service(engine).add({.position = [at] { return at; }, .icon = icon});
    }
    // Where each shown dot sits, in the order the map lists them (nearest first).
    std::vector<eng::Vec2> dots() {
        engine.frame(1 / 60.0);
        std::vector<eng::Vec2> out;
        for (const auto& c : view->node()->children())
            if (c->name() == "Dot" && c->active_self())
                out.push_back(c->get_component<eng::RectTransform>()->anchored_position);
        EXPECT_EQ(out.size(), view->shown());
        return out;
    }
};

TEST_F(MinimapFixture, DotsTurnWithTheViewAndScaleToTheRim) {
    mark({0, 0, 50});   // 50 m along +Z
    mark({-100, 0, 0}); // on the rim, along -X
    mark({0, 0, 140});  // out of range
    struct Case {
        float yaw;                   // degrees the camera has turned right
        eng::Vec2 near_dot, far_dot; // map units
    };
    for (const Case& c :
         {Case{0, {0, 40}, {-80, 0}}, Case{90, {-40, 0}, {0, -80}}, Case{-90, {40, 0}, {0, 80}}}) {
        camera->set_rotation(eng::angle_axis(c.yaw, eng::kUp));
        const std::vector<eng::Vec2> got = dots();
        ASSERT_EQ(got.size(), 2u) << c.yaw;
        EXPECT_NEAR(got[0].x, c.near_dot.x, 0.01f) << c.yaw;
        EXPECT_NEAR(got[0].y, c.near_dot.y, 0.01f) << c.yaw;
        EXPECT_NEAR(got[1].x, c.far_dot.x, 0.01f) << c.yaw;
        EXPECT_NEAR(got[1].y, c.far_dot.y, 0.01f) << c.yaw;
    }
}

TEST_F(MinimapFixture, ADisabledOrRemovedMarkerLosesItsDotAndDotsAreReused) {
    const eng::MarkerId deer = mark({0, 0, 30});
    const eng::MarkerId boar = mark({10, 0, 10});
    EXPECT_EQ(dots().size(), 2u);
    eng::minimap_service(engine).set_enabled(deer, false);
    EXPECT_EQ(dots().size(), 1u);
    eng::minimap_service(engine).remove(boar);
    EXPECT_TRUE(dots().empty());
    mark({0, 0, 20});
    EXPECT_EQ(dots().size(), 1u);
    size_t made = 0;
    for (const auto& c : view->node()->children())
        made += c->name() == "Dot";
    EXPECT_EQ(made, 2u) << "a dot is made only when more are shown at once than before";
}

} // namespace
