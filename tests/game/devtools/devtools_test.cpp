// Developer utilities: the per-frame turn, the screenshot counter, the separator metadata.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_service.h"
#include "game/devtools/RotatObject.h"
#include "game/devtools/SeparatorAttribute.h"
#include "game/devtools/TakeScreenshot.h"
#include "game/devtools/register.h"

#include <gtest/gtest.h>

namespace {

// Fixture with the developer types registered, an input service for simulated key presses and an
// empty scene. It adds no renderer, and the screenshot test relies on that.
struct Tools : ::testing::Test {
    eng::Engine engine;
    eng::InputService* input = nullptr;
    Tools() {
        register_devtools_types(engine.types());
        input = &engine.add_service(std::make_unique<eng::InputService>());
        engine.new_scene("Tools");
    }
};

TEST_F(Tools, RotatObjectTurnsTenDegreesPerFrameWhateverTheFrameTime) {
    eng::Node* n = engine.scene().create_node("Prop");
    // The axes scale a fixed ten degree step, so {0, 1, 0} turns about y and leaves x at 0.
    n->add_component<RotatObject>()->rotateAxes = {0, 1, 0};
    engine.frame(1 / 60.0);
    EXPECT_NEAR(n->local_euler_angles().y, 10, 1e-3);
    engine.frame(1 / 10.0); // a long frame turns no further
    EXPECT_NEAR(n->local_euler_angles().y, 20, 1e-3);
    EXPECT_NEAR(n->local_euler_angles().x, 0, 1e-3);
}

TEST_F(Tools, EachSpacePressNumbersTheNextScreenshot) {
    auto* shot = engine.scene().create_node("Shots")->add_component<TakeScreenshot>();
    shot->folder = "/tmp/sniper-shots";
    // The capture has to exist before the first key press to hold all three messages.
    eng::LogCapture log;
    for (int k = 0; k < 3; ++k) {
        // Each round is a press, a held frame and a release. Three rounds must give a count of 3;
        // if the held frame counted too, number 4 would turn up in the log.
        input->key("space", true);
        engine.frame(1 / 60.0);
        engine.frame(1 / 60.0); // held: no second picture
        input->key("space", false);
        engine.frame(1 / 60.0);
    }
    EXPECT_EQ(shot->count, 3);
    for (int k = 1; k <= 3; ++k)
        EXPECT_TRUE(log.contains("Screenshot captured " + std::to_string(k))) << k;
    EXPECT_FALSE(log.contains("Screenshot captured 4"));
    EXPECT_TRUE(log.contains("no renderer")); // headless: reported, not silently dropped
    EXPECT_EQ(shot->path_for(1), "/tmp/sniper-shots/1.png");
    // An empty folder makes path_for fall back to the default. The number is the argument, not the
    // counter, which still stands at 3.
    shot->folder.clear();
    EXPECT_EQ(shot->path_for(2), "screenshots/2.png"); // no content settings: the default folder
}

// A bare component with three fields, one registered before the first separator and one after each
// of the two.
struct Annotated : eng::Component {
    int a = 0, b = 0, c = 0;
};

TEST(Separator, GroupsTheFieldsRegisteredAfterIt) {
    eng::TypeRegistry reg;
    auto builder = reg.add<Annotated>("Annotated");
    builder.field("a", &Annotated::a);
    with_separator(builder, SeparatorAttribute("Prices")).field("b", &Annotated::b);
    // A separator without a title ends the group before it: b stays under "Prices" while c goes
    // back to the empty group.
    with_separator(builder, SeparatorAttribute()).field("c", &Annotated::c);
    const eng::TypeInfo* t = reg.find("Annotated");
    EXPECT_EQ(t->field("a")->group, "");
    EXPECT_EQ(t->field("b")->group, "Prices");
    EXPECT_EQ(t->field("c")->group, "");
    EXPECT_EQ(SeparatorAttribute().title, "");
}

} // namespace
