/*
 * Runs the input service inside an engine: events are fed to it between frames, each engine frame
 * latches them, and a component reads them through the engine context in its update. A second test
 * does the same at time scale zero, reading the service directly.
 */
#include "engine/core/engine.h"
#include "engine/input/input_service.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

// Reads the service the way a game component does: through the engine context.
struct JumpCounter : Component {
    int jumps = 0;
    float look = 0;
    void on_update() override {
        InputService* in = engine().service<InputService>();
        // The edge is true for one frame per press, so this counts presses, not frames held.
        if (in && in->button_down("Jump")) ++jumps;
        if (in) look = in->axis_raw("Mouse X");
    }
};

TEST(InputEngineTest, ServiceTurnsFedEventsIntoEdgesAtFrameStart) {
    Engine engine({.seed = 3});
    auto& in = engine.add_service(std::make_unique<InputService>(std::string_view(
        R"({"buttons": [{"name": "Jump", "keys": ["space"]}], "axes": [{"name": "Mouse X", "mouse": "x", "sensitivity": 1}]})")));
    auto* counter = engine.new_scene("Test").create_node("Player")->add_component<JumpCounter>();

    in.key("space", true);
    in.set_virtual_axis("Mouse X", 0.25f);
    engine.frame(1 / 60.0);
    engine.frame(1 / 60.0); // still held: no second edge
    in.key("space", false);
    engine.frame(1 / 60.0);
    in.key("space", true);
    engine.frame(1 / 60.0);
    EXPECT_EQ(counter->jumps, 2);
    // The value was set once, before the first of four frames, and still holds.
    EXPECT_FLOAT_EQ(counter->look, 0.25f);
}

TEST(InputEngineTest, EdgesStillCountWhileTimeIsFrozen) {
    Engine engine({.seed = 3});
    auto& in = engine.add_service(std::make_unique<InputService>(
        std::string_view(R"({"axes": [{"name": "H", "positive": ["d"], "sensitivity": 6}]})")));
    engine.new_scene("Test");
    engine.set_time_scale(0); // a paused game still reads its menu keys
    in.key("d", true);
    engine.frame(1 / 60.0);
    // One frame at 6 units/s moves the axis 6 / 60 = 0.1, so smoothing runs on unscaled time.
    EXPECT_NEAR(in.axis("H"), 0.1f, 1e-5);
    EXPECT_TRUE(in.key_down("d"));
}

} // namespace
