// InputControl: direction buttons, virtual sticks with their dead zone, the direction pad,
// the restart guard and the setters.
#include "tests/game/player/rig_fixture.h"

namespace {

using rigtest::RigTest;

// Feeds keys, stick values and pad buttons into the input service and reads what the rig's input
// component makes of them. Input is sampled once a frame, so a test sets the device state, steps,
// and then reads the public fields. The setters and the pure helpers are called directly. One
// frame runs after the build, so every test starts from an updated component.
struct Input : RigTest {
    void SetUp() override {
        Constants::modeSelected = "Desert";
        build();
        step();
    }
};

// Opposite keys add up to 0, as with a and d together. Each case releases its keys and steps, so
// the next one starts from neutral.
TEST_F(Input, DirectionButtonsGiveMinusOneZeroOrOne) {
    struct Case {
        std::vector<const char*> keys;
        float x, y;
    };
    for (const Case& c :
         {Case{{"a"}, -1, 0}, Case{{"d"}, 1, 0}, Case{{"a", "d"}, 0, 0}, Case{{"w"}, 0, 1},
          Case{{"s"}, 0, -1}, Case{{"w", "s"}, 0, 0}, Case{{}, 0, 0}}) {
        for (const char* k : c.keys)
            input->key(k, true);
        step();
        EXPECT_EQ(control->moveXButton, c.x);
        EXPECT_EQ(control->moveYButton, c.y);
        for (const char* k : c.keys)
            input->key(k, false);
        step();
    }
}

// The stick and the key each give 1, so the unclamped sum would be 2.
TEST_F(Input, StickPlusButtonIsClampedToOne) {
    input->set_virtual_axis("Horizontal", 1);
    input->key("d", true);
    step(2);
    EXPECT_FLOAT_EQ(control->moveX, 1);
}

// With a dead zone of 0.15 the rest of the range is stretched to 0..1: (0.575 - 0.15) / 0.85 =
// 0.5. A deflection of 0.10 lies inside the zone and gives 0.
TEST_F(Input, TheRadialDeadZoneRescalesTheStick) {
    struct Case {
        float deflection, expected;
    };
    for (const Case c : {Case{0.10f, 0}, Case{0.575f, 0.5f}, Case{1.0f, 1.0f}}) {
        input->set_virtual_axis("Vertical", c.deflection);
        step(2);
        EXPECT_NEAR(control->moveY, c.expected, 1e-5f) << c.deflection;
        EXPECT_NEAR(InputControl::apply_deadzone({0, c.deflection}, 0.15f).y, c.expected, 1e-5f);
    }
}

// The press flag lasts one frame while the hold flag stays. A frame must see the button released
// before another press can count.
TEST_F(Input, TheDirectionPadPressesOncePerHold) {
    input->gamepad_button("dpright", true);
    step();
    EXPECT_TRUE(control->xboxDpadRightHold);
    EXPECT_TRUE(control->xboxDpadRightPress);
    step();
    EXPECT_TRUE(control->xboxDpadRightHold);
    EXPECT_FALSE(control->xboxDpadRightPress);
    input->gamepad_button("dpright", false);
    step();
    EXPECT_FALSE(control->xboxDpadRightHold);
    EXPECT_FALSE(control->xbdpRstate);
    input->gamepad_button("dpright", true);
    step();
    EXPECT_TRUE(control->xboxDpadRightPress); // re-armed
}

// Fire(false) is never called here: the restarting flag alone drops the hold.
TEST_F(Input, RestartingForcesFireOff) {
    control->Fire(true);
    step();
    EXPECT_TRUE(control->fireHold);
    player->restarting = true;
    step();
    EXPECT_FALSE(control->fireHold);
}

// Each call records one false from the slider hook. The wheel value stays at 1 until the
// switcher's stopGunChange clears it.
TEST_F(Input, GunChangeAlwaysHidesTheZoomSliderFirst) {
    slider_calls.clear();
    control->GunChange(0);
    control->GunChange(1);
    EXPECT_EQ(slider_calls, (std::vector<bool>{false, false}));
    EXPECT_EQ(control->mouseWheel, 1);
    switcher->stopGunChange();
    EXPECT_EQ(control->mouseWheel, 0);
}

// Key 0 is a valid answer, so -1 stands for no number key pressed this frame.
TEST_F(Input, NamedButtonsAndNumberKeys) {
    EXPECT_TRUE(control->sprintHold); // set when created
    input->key("space", true);
    input->key("0", true);
    step();
    EXPECT_TRUE(control->jumpPress);
    EXPECT_TRUE(control->jumpHold);
    EXPECT_EQ(control->number_key_pressed(), 0);
    step();
    EXPECT_FALSE(control->jumpPress);
    EXPECT_TRUE(control->jumpHold);
    EXPECT_EQ(control->number_key_pressed(), -1);
}

// The input is squared with its sign kept, so -0.5 becomes -0.25. The factor dt * 60 makes a full
// input worth 1 in a frame of 1/60 second.
TEST_F(Input, AccelerateInputIsFineNearTheCentre) {
    const float dt = engine.time().smooth_delta;
    EXPECT_NEAR(control->AccelerateInput(1), dt * 60, 1e-5f);
    EXPECT_NEAR(control->AccelerateInput(-0.5f), -0.25f * dt * 60, 1e-5f);
}

} // namespace
