// The UI types load from scene content by their registered names, with references resolved.
#include "ui_fixture.h"

#include "engine/content/content.h"

namespace uitest {
namespace {

struct FromContent : UiTest {
    std::unique_ptr<ContentLibrary> lib;
    void SetUp() override {
        lib = std::make_unique<ContentLibrary>(SNIPER_TEST_DATA_DIR, engine.types());
        ASSERT_TRUE(lib->ok()) << lib->error();
        engine.set_content(lib.get());
        std::string error;
        ASSERT_TRUE(engine.load_scene_now("UiSample", &error)) << error;
        step();
    }
};

TEST_F(FromContent, FieldsAndReferencesArrive) {
    Node* zoom = engine.find("Zoom");
    ASSERT_NE(zoom, nullptr);
    auto* slider = zoom->get_component<Slider>();
    EXPECT_FLOAT_EQ(slider->value(), 20); // 25 from content, clamped at creation
    EXPECT_EQ(slider->direction, SliderDirection::BottomToTop);
    EXPECT_EQ(slider->fill_rect.get(), engine.find("Fill"));
    auto* sv = engine.find("Levels")->get_component<ScrollView>();
    EXPECT_EQ(sv->horizontal_scrollbar.get(), engine.find("Bar")->get_component<Scrollbar>());
    EXPECT_EQ(engine.find("Label")->get_component<Text>()->alignment, TextAnchor::MiddleCenter);
    EXPECT_EQ(engine.find("Label")->get_component<Text>()->text(), "II");
    // The pause button sits at the top-left corner of a 1280x720 canvas.
    EXPECT_EQ(ui->rect_of(*engine.find("Pause")), (UiRect{{20, 640}, {120, 700}}));
    EXPECT_FALSE(ui->draw_list().empty());
}

TEST_F(FromContent, ControlsWorkThroughInjectedTouches) {
    auto* r = engine.find("Recv")->get_component<Receiver>();
    tap(1, {60, 660}); // over the look pad, which is first (lowest) in the canvas
    EXPECT_EQ(r->calls, (std::vector<std::string>{"Take Pause"}));
    r->calls.clear();

    tap(2, {1160, 120}); // the fire button in the bottom-right corner
    EXPECT_EQ(r->calls, (std::vector<std::string>{"SetInt 1", "SetInt 0"}));
    r->calls.clear();

    tap(3, {1225, 210}); // bottom end of the zoom slider
    EXPECT_EQ(r->calls, (std::vector<std::string>{"SetFloat 10.000000"}));

    engine.find("Bar")->get_component<Scrollbar>()->set_value(1);
    EXPECT_FLOAT_EQ(
        engine.find("Levels")->get_component<ScrollView>()->horizontal_normalized_position(), 1);

    touch(4, TouchPhase::Began, {700, 400}); // the joystick
    step();
    touch(4, TouchPhase::Moved, {800, 400});
    step(2);
    EXPECT_FLOAT_EQ(input->virtual_axis("Horizontal"), 1);
}

} // namespace
} // namespace uitest
