// Sniper skins and the see-through view: material looks copied from sample renderers.
#include "engine/core/engine.h"
#include "engine/physics/colliders.h"
#include "engine/render/components.h"
#include "game/mission/SceneUIManager.h"
#include "game/mission/TargetRenderer.h"
#include "game/state/constants.h"

#include <gtest/gtest.h>

namespace {

// Checks that the look of a sample renderer is copied onto other renderers, for the sniper's skins
// and for targets seen through. Each test builds its samples as plain coloured nodes in an empty
// scene, triggers the copy by a direct call or by a frame, and compares the resulting _Color.
// Constants are reset first because the see-through switch is a static there and would otherwise
// carry over.
struct LookFixture : ::testing::Test {
    eng::Engine engine;
    eng::Scene* scene = nullptr;
    void SetUp() override {
        Constants::reset();
        scene = &engine.new_scene("GamePlay");
    }
    eng::MeshRenderer* sample(const char* name, eng::Color c) {
        auto* mr = scene->create_node(name)->add_component<eng::MeshRenderer>();
        mr->color = c;
        return mr;
    }
};

TEST_F(LookFixture, SniperSkinsAreBoundsChecked) {
    auto* screen = scene->create_node("HUD")->add_component<SceneUIManager>();
    eng::Node* gold = sample("Gold", {1, 0.8f, 0.1f, 1})->node();
    auto* stock = sample("Stock", eng::Color::white());
    screen->sniperMat = {gold};
    screen->sniperParts = {stock->node()};
    eng::LogCapture log;
    // The list holds one skin, so 0 is the only valid index. An index past either end must log a
    // message and leave the stock part white.
    screen->ApplySniperMaterial(3);
    screen->ApplySniperMaterial(-1);
    EXPECT_TRUE(log.contains("no sniper skin 3"));
    EXPECT_TRUE(log.contains("no sniper skin -1"));
    EXPECT_EQ(stock->get_color("_Color"), eng::Color::white());
    screen->ApplySniperMaterial(0);
    EXPECT_EQ(stock->get_color("_Color"), (eng::Color{1, 0.8f, 0.1f, 1}));
}

TEST_F(LookFixture, SeeThroughSwapsTheLookAndLetsShotsThrough) {
    auto* outline = sample("Outline", {0, 1, 0, 1});
    auto* normal = sample("Normal", {0.5f, 0.5f, 0.5f, 1});
    eng::Node* crate = scene->create_node("Hidden Crate");
    auto* mr = crate->add_component<eng::MeshRenderer>();
    auto* box = crate->add_component<eng::BoxCollider>();
    auto* tr = crate->add_component<TargetRenderer>();
    tr->outlineMaterial = outline;
    tr->normalMaterial = normal;
    // The switch is off after the reset, yet this frame must still apply the normal look, without
    // waiting for a first change.
    engine.frame(1 / 60.0);
    EXPECT_EQ(mr->get_color("_Color"), normal->color)
        << "the first frame with the view off sets the normal look";
    EXPECT_TRUE(box->enabled());
    // The component picks up the switch while a frame runs, so each flip needs a frame before its
    // effect can be checked.
    Constants::transparent = true;
    engine.frame(1 / 60.0);
    EXPECT_EQ(mr->get_color("_Color"), outline->color);
    // Colour and collider change together: with the box off a shot passes through the crate, and
    // it must be back on once the view ends.
    EXPECT_FALSE(box->enabled());
    Constants::transparent = false;
    engine.frame(1 / 60.0);
    EXPECT_EQ(mr->get_color("_Color"), normal->color);
    EXPECT_TRUE(box->enabled());
}

} // namespace
