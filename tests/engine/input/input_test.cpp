/*
 * Feeds raw device events to the input service and checks what named buttons, axes and touches
 * read afterwards. Calls made between frames only gather changes; begin_frame turns them into held
 * state, edges, deltas and smoothed values, and queries then stay the same until the next frame
 * begins. Tests therefore feed first, begin a frame, then read. The fixture tests share one
 * configuration, while the last group checks parsing, failed reconfiguration and the game's own
 * input file.
 */
#include "engine/input/input_service.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace eng;

namespace {

constexpr float kDt = 1.0f / 60;

// The expected values below are worked from these numbers, so a change to a sensitivity, gravity
// or dead zone here changes the results of several tests.
const char* kConfig = R"({
  "buttons": [
    { "name": "Jump", "keys": ["space"], "gamepad": ["a"] },
    { "name": "Fire", "keys": ["mouse 0"] }
  ],
  "axes": [
    { "name": "Horizontal", "positive": ["d"], "negative": ["a"], "gamepad_axis": "leftx",
      "sensitivity": 3, "gravity": 6, "dead": 0.2, "snap": true },
    { "name": "Vertical", "positive": ["w"], "negative": ["s"], "gamepad_axis": "lefty" },
    { "name": "Mouse X", "mouse": "x", "sensitivity": 0.5 },
    { "name": "Mouse Y", "mouse": "y", "sensitivity": 0.5, "invert": true },
    { "name": "Wheel", "mouse": "wheel", "sensitivity": 2 }
  ]
})";

struct InputTest : ::testing::Test {
    // GoogleTest builds a new fixture for each test, so no held key or axis value carries over.
    InputService in{std::string_view(kConfig)};
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i)
            in.begin_frame(kDt);
    }
};

TEST_F(InputTest, ButtonEdgesLastExactlyOneFrame) {
    in.key("space", true);
    frame();
    EXPECT_TRUE(in.button("Jump"));
    EXPECT_TRUE(in.button_down("Jump"));
    EXPECT_TRUE(in.key_down("space"));
    frame();
    EXPECT_TRUE(in.button("Jump"));
    EXPECT_FALSE(in.button_down("Jump"));
    in.key("space", false);
    frame();
    EXPECT_FALSE(in.button("Jump"));
    EXPECT_TRUE(in.button_up("Jump"));
    frame();
    EXPECT_FALSE(in.button_up("Jump"));
}

TEST_F(InputTest, TapBetweenTwoFramesIsNotLost) {
    in.mouse_button(0, true);
    in.mouse_button(0, false);
    frame();
    // Press and release both came before the frame, so the button ends up not held while both
    // edges are set. Comparing the held state of two frames would miss the tap.
    EXPECT_FALSE(in.button("Fire"));
    EXPECT_TRUE(in.button_down("Fire"));
    EXPECT_TRUE(in.button_up("Fire"));
    EXPECT_TRUE(in.mouse_down(0));
}

TEST_F(InputTest, EitherSourceHoldsAButtonAndStateIsStableWithinAFrame) {
    in.gamepad_button("a", true);
    frame();
    EXPECT_TRUE(in.button("Jump"));
    in.gamepad_button("a", false); // fed mid-frame: seen next frame only
    EXPECT_TRUE(in.button("Jump"));
    frame();
    EXPECT_FALSE(in.button("Jump"));
}

TEST_F(InputTest, KeyAxisSmoothsWithSensitivityAndGravity) {
    in.key("d", true);
    frame(10); // 3 units/s for 1/6 s
    EXPECT_NEAR(in.axis("Horizontal"), 0.5f, 1e-4);
    // The raw value skips smoothing and goes straight to the target.
    EXPECT_EQ(in.axis_raw("Horizontal"), 1.0f);
    // Another 20 frames would add 1.0 to the 0.5 already reached, but the axis stops at 1.
    frame(20);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 1.0f);
    in.key("d", false);
    // Five frames at 6 units/s take off 5 * 6 / 60 = 0.5.
    frame(5); // falls back at 6 units/s
    EXPECT_NEAR(in.axis("Horizontal"), 0.5f, 1e-4);
    EXPECT_EQ(in.axis_raw("Horizontal"), 0.0f);
}

TEST_F(InputTest, SnapJumpsThroughZeroOnReversal) {
    in.key("d", true);
    frame(30);
    in.key("d", false);
    in.key("a", true);
    frame();
    // Snap drops the old value of 1 to zero at once, so a single frame at 3 units/s already gives
    // -0.05. Without it the axis would still be positive here.
    EXPECT_NEAR(in.axis("Horizontal"), -3 * kDt, 1e-5);
    in.key("d", true); // both held cancel out
    frame();
    EXPECT_EQ(in.axis_raw("Horizontal"), 0.0f);
}

TEST_F(InputTest, MouseAxesScaleMotionPerFrame) {
    in.mouse_move(10, 10, 4, 2);
    // Deltas within a frame add up to (10, 8), while the position is that of the last event.
    in.mouse_move(14, 16, 6, 6);
    in.wheel(1);
    frame();
    EXPECT_FLOAT_EQ(in.axis_raw("Mouse X"), 5.0f); // (4 + 6) * 0.5
    // The pointer moved 8 down, which is -8 with up positive; times 0.5 gives -4, and the
    // inversion makes it 4.
    EXPECT_FLOAT_EQ(in.axis_raw("Mouse Y"), 4.0f); // up is positive, then inverted
    EXPECT_FLOAT_EQ(in.axis("Wheel"), 2.0f);
    EXPECT_EQ(in.mouse_position(), Vec2(14, 16));
    EXPECT_EQ(in.mouse_delta(), Vec2(10, 8));
    // A frame without new motion reads zero, as deltas and wheel steps do not carry over.
    frame();
    EXPECT_EQ(in.axis_raw("Mouse X"), 0.0f);
    EXPECT_EQ(in.wheel_delta(), 0.0f);
}

TEST_F(InputTest, StickDeadZoneRescales) {
    struct Case {
        // Outside the dead zone of 0.2 the rest is stretched to the full range: 0.6 gives (0.6 -
        // 0.2) / (1 - 0.2) = 0.5. A stick value of 1.5 is clamped to 1.
        float stick, expected;
    } cases[] = {{0.1f, 0}, {-0.19f, 0}, {0.6f, 0.5f}, {-1.0f, -1.0f}, {1.5f, 1.0f}};
    for (const Case& c : cases) {
        in.gamepad_axis("leftx", c.stick);
        frame();
        // The raw axis is read because smoothing would mix in the case before.
        EXPECT_NEAR(in.axis_raw("Horizontal"), c.expected, 1e-5) << "stick " << c.stick;
    }
    in.gamepad_axis("lefty", 0.5f); // pushed down reads as negative
    frame();
    EXPECT_LT(in.axis_raw("Vertical"), 0.0f);
}

TEST_F(InputTest, VirtualAxisLatchesPerFrameAndCombinesByMagnitude) {
    in.set_virtual_axis("Horizontal", 0.4f);
    EXPECT_EQ(in.axis("Horizontal"), 0.0f); // not before the frame begins
    frame();
    // The full value shows after one frame; virtual input is not ramped by the axis's sensitivity.
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0.4f);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0.4f); // reading does not consume it
    EXPECT_FLOAT_EQ(in.virtual_axis("Horizontal"), 0.4f);
    in.gamepad_axis("leftx", -1);
    frame();
    // The larger magnitude wins outright: -1 against 0.4 gives -1, not the sum of -0.6.
    EXPECT_FLOAT_EQ(in.axis_raw("Horizontal"), -1.0f);
    EXPECT_FLOAT_EQ(in.device_axis_raw("Horizontal"), -1.0f);
    in.gamepad_axis("leftx", 0);
    in.set_virtual_axis("Mouse X", -0.7f);
    frame();
    EXPECT_FLOAT_EQ(in.axis_raw("Horizontal"), 0.4f); // holds until published again
    EXPECT_FLOAT_EQ(in.axis_raw("Mouse X"), -0.7f);
    // The device reading leaves virtual input out, so it stays at zero while axis_raw reports
    // -0.7.
    EXPECT_EQ(in.device_axis_raw("Mouse X"), 0.0f);
}

TEST_F(InputTest, UnknownNamesReadIdleAndLogOnce) {
    // The capture has to exist before the first query, since a repeated query for the same name
    // adds no second line.
    LogCapture log;
    frame();
    EXPECT_FALSE(in.button("Teleport"));
    EXPECT_FALSE(in.button_down("Teleport"));
    EXPECT_EQ(in.axis("Warp"), 0.0f);
    EXPECT_FALSE(in.key_held("hyper"));
    // Lines are counted because contains() could not tell one report from two. Both button queries
    // above share a single one.
    int teleport_lines = 0;
    for (const auto& l : log.lines())
        teleport_lines += l.find("Teleport") != std::string::npos;
    EXPECT_EQ(teleport_lines, 1);
    EXPECT_TRUE(log.contains("Warp"));
    EXPECT_TRUE(log.contains("hyper"));
    in.key("scroll lock", true); // a key the game has no name for is ignored
    frame();
    EXPECT_FALSE(in.any_key_down());
}

TEST_F(InputTest, TouchPhasesAdvanceOncePerFrame) {
    in.touch(7, TouchPhase::Began, 100, 200);
    frame();
    ASSERT_EQ(in.touches().size(), 1u);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
    frame();
    // A finger with no new event goes from Began to Stationary by itself.
    EXPECT_EQ(in.find_touch(7)->phase, TouchPhase::Stationary);
    in.touch(7, TouchPhase::Moved, 110, 190);
    frame();
    EXPECT_EQ(in.find_touch(7)->phase, TouchPhase::Moved);
    // The delta is taken from the last position: (110, 190) - (100, 200).
    EXPECT_EQ(in.find_touch(7)->delta, Vec2(10, -10));
    in.touch(7, TouchPhase::Ended, 110, 190);
    frame();
    // Ended stays readable for one frame, and the touch is gone in the next.
    EXPECT_EQ(in.find_touch(7)->phase, TouchPhase::Ended);
    frame();
    EXPECT_TRUE(in.touches().empty());
}

TEST_F(InputTest, QuickTapReadsBeganThenEndedAndCancelIsKept) {
    in.touch(1, TouchPhase::Began, 5, 5);
    in.touch(1, TouchPhase::Ended, 5, 5);
    in.touch(2, TouchPhase::Began, 9, 9);
    frame();
    // Both events arrived before this frame, yet only Began shows; Ended is held back a frame so a
    // reader sees both phases in order.
    EXPECT_EQ(in.find_touch(1)->phase, TouchPhase::Began);
    in.touch(2, TouchPhase::Cancelled, 9, 9);
    in.touch(3, TouchPhase::Ended, 0, 0); // never began: ignored
    frame();
    EXPECT_EQ(in.find_touch(1)->phase, TouchPhase::Ended);
    EXPECT_EQ(in.find_touch(2)->phase, TouchPhase::Cancelled);
    // find_touch gives null for an id it does not hold, so callers must check before using the
    // result.
    EXPECT_EQ(in.find_touch(3), nullptr);
}

TEST_F(InputTest, MouseDragActsAsFingerWhenAsked) {
    in.set_mouse_as_touch(true);
    in.feed(MouseMoveEvent{50, 60, 0, 0});
    in.feed(MouseButtonEvent{0, true, 50, 60});
    frame();
    // The move before the press made no touch of its own; the finger exists from the button press
    // on.
    ASSERT_EQ(in.touches().size(), 1u);
    EXPECT_EQ(in.touches()[0].position, Vec2(50, 60));
    in.feed(MouseMoveEvent{70, 60, 20, 0});
    frame();
    EXPECT_EQ(in.touches()[0].delta, Vec2(20, 0));
    in.feed(MouseButtonEvent{0, false, 70, 60});
    frame();
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
}

TEST_F(InputTest, PlatformEventsFeedTheSameStateAndFocusLossReleases) {
    in.feed(EventList{KeyEvent{"w", true, false}, KeyEvent{"w", true, true},
                      GamepadAxisEvent{"leftx", 1}});
    frame();
    EXPECT_TRUE(in.key_held("w"));
    EXPECT_FLOAT_EQ(in.axis_raw("Horizontal"), 1.0f);
    // No release event is sent for the key or the stick; losing focus alone has to clear both.
    in.feed(WindowFocusEvent{false});
    frame();
    EXPECT_FALSE(in.key_held("w"));
    // The forced release also raises the up edge, so code that waits for a key to come up still
    // gets it.
    EXPECT_TRUE(in.key_up("w"));
    EXPECT_EQ(in.axis_raw("Horizontal"), 0.0f);
}

TEST(InputConfigTest, BadFilesFailNamingFileAndEntry) {
    struct Case {
        const char* json;
        // Text that must appear somewhere in the error. Unknown fields and sections are errors
        // too, so a misspelt setting is reported rather than ignored.
        const char* fragment;
    } cases[] = {
        {R"({"axes": [{"name": "Horizontal", "positive": ["dee"]}]})",
         "axes[0] \"Horizontal\": unknown key name \"dee\""},
        {R"({"axes": [{"name": "H"}, {"name": "H"}]})", "axes[1] \"H\": duplicate name"},
        {R"({"buttons": [{"name": "Jump", "gamepad": ["space"]}]})",
         "unknown gamepad button \"space\""},
        {R"({"axes": [{"name": "H", "mouse": "z"}]})", "unknown mouse axis"},
        {R"({"axes": [{"name": "H", "gamepad_axis": "stick"}]})", "unknown gamepad axis"},
        {R"({"axes": [{"name": "H", "sensitivty": 2}]})", "unknown field \"sensitivty\""},
        {R"({"axes": [{"name": "H", "gravity": "fast"}]})", "\"gravity\" must be a number"},
        {R"({"buttons": [{"keys": ["a"]}]})", "buttons[0]: needs a \"name\""},
        {R"({"button": []})", "unknown section"},
        {R"({"axes": [)", "not valid JSON"},
    };
    for (const Case& c : cases) {
        // A fresh error string per case keeps an earlier message from satisfying a later check.
        InputConfig cfg;
        std::string err;
        EXPECT_FALSE(parse_input_config(c.json, "test.json", cfg, err)) << c.json;
        EXPECT_NE(err.find("test.json: "), std::string::npos) << err;
        EXPECT_NE(err.find(c.fragment), std::string::npos) << err;
    }
}

TEST(InputConfigTest, FailedReconfigureKeepsTheOldMapAndLogs) {
    InputService in{std::string_view(kConfig)};
    LogCapture log;
    std::string err;
    // The duplicate name makes the whole text fail, so none of it replaces the map in use.
    EXPECT_FALSE(in.configure(R"({"axes": [{"name": "A"}, {"name": "A"}]})", "bad.json", &err));
    EXPECT_TRUE(log.contains("bad.json"));
    // "Jump" exists only in the first configuration, which shows that one is still active.
    EXPECT_TRUE(in.has_button("Jump"));
    EXPECT_FALSE(in.load_file("/nonexistent/input.json", &err));
    EXPECT_NE(err.find("/nonexistent/input.json"), std::string::npos);
}

TEST(InputConfigTest, ShippedFileLoadsWithTheNamesTheGameReads) {
    InputService in;
    std::string err;
    ASSERT_TRUE(in.load_file(std::string(SNIPER_CONTENT_DIR) + "/input.json", &err)) << err;
    // An unknown name reads as idle at run time, so a name lost from the file would leave a dead
    // control; here it fails the test.
    for (const char* b : {"Left", "Right", "Forward", "Back", "Jump", "Use", "Pause", "Main Menu",
                          "Select Next Weapon", "Select Weapon 0", "Select Weapon 9", "Fire",
                          "Zoom", "Reload", "Sprint", "Crouch", "Toggle Deadzone Aiming"})
        EXPECT_TRUE(in.has_button(b)) << b;
    for (const char* a : {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel",
                          "Xbox Dpad X", "Xbox Dpad Y"})
        EXPECT_TRUE(in.has_axis(a)) << a;
    in.gamepad_button("dpleft", true);
    in.key("r", true);
    in.begin_frame(kDt);
    // The d-pad reaches full -1 after one frame, with no ramp.
    EXPECT_FLOAT_EQ(in.axis("Xbox Dpad X"), -1.0f);
    EXPECT_TRUE(in.button_down("Reload"));
}

} // namespace
