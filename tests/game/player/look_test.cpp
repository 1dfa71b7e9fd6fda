// SmoothMouseLook: touch pad and mouse look, sensitivities, the pause, the pitch clamp, the
// recoil offset, and touches that must never turn the view.
#include "engine/ui/canvas.h"
#include "engine/ui/onscreen_controls.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_call.h"
#include "game/player/ControlSettings.h"
#include "game/player/register.h"
#include "tests/game/player/rig_fixture.h"

namespace {

using rigtest::RigTest;

// Drives the view with fingers and the mouse and reads the result back as yaw and pitch from the
// pivot's rotation. The HUD has a look pad over the right half of the screen and a fire button
// lying on top of it, so a touch there has two possible owners. Touches go through the input
// service and the UI, and reach the look component over one or more frames, which is why the tests
// step after each event. Sensitivity is fixed at 0.04 degrees per canvas unit, so expected angles
// can be worked out by hand.
struct Look : RigTest {
    eng::Node* pad = nullptr;
    eng::Node* fire = nullptr;

    void SetUp() override {
        Constants::modeSelected = "Desert";
        ui->set_screen_size(1280, 720);
        eng::Node* canvas = engine.scene().create_node("HUD");
        canvas->add_component<eng::Canvas>();
        pad = box("LookPad", canvas, {640, 0}, {640, 720});
        pad->add_component<eng::TouchPad>();
        fire = box("Fire", canvas, {1100, 100}, {120, 120});
        fire->add_component<eng::HoldButton>();
        // Press and release both call Fire, with the argument taken from the button's own value,
        // so one operation both starts and stops the fire.
        for (eng::UiEvent ev : {eng::UiEvent::Press, eng::UiEvent::Release}) {
            auto* call = fire->add_component<eng::UiCall>();
            call->event = ev;
            call->component = "InputControl";
            call->operation = "Fire";
            call->arg_kind = eng::UiArgKind::Value;
        }
        build();
        // The targets can be set only now, because root does not exist until build has run.
        for (auto* c : fire->get_components<eng::UiCall>())
            c->target = root;
        look->XSensitivity = look->YSensitivity = 0.04f;
        step();
    }
    // Anchors and pivot are all at the bottom left, so pos is the box's lower left corner with +Y
    // up, unlike the window coordinates that finger takes.
    eng::Node* box(const std::string& name, eng::Node* parent, eng::Vec2 pos, eng::Vec2 size) {
        eng::Node* n = engine.scene().create_node(name, parent);
        auto* rt = n->add_component<eng::RectTransform>();
        rt->anchor_min = rt->anchor_max = rt->pivot = {0, 0};
        rt->anchored_position = pos;
        rt->size_delta = size;
        n->add_component<eng::Image>();
        return n;
    }
    // The signed difference from 0 turns a wrapped angle such as 350 into -10, so a small turn to
    // either side compares directly.
    float yaw() const { return eng::delta_angle(0, pivot->local_euler_angles().y); }
    // The sign is flipped so that looking up is positive, the same direction as rotationY.
    float pitch() const { return -eng::delta_angle(0, pivot->local_euler_angles().x); }
    // Window pixels: the canvas is 1280x720 at scale 1, +Y down.
    void finger(long long id, eng::TouchPhase phase, float x, float y) {
        input->touch(id, phase, x, y);
    }
    // A drag of `dx` canvas units over `frames` frames, starting at (x, y).
    void drag(long long id, float x, float y, float dx, int frames) {
        // The landing gets a frame of its own, so the moves are measured from a known start. The
        // finger is still down on return: the caller must end it before dragging with another one.
        finger(id, eng::TouchPhase::Began, x, y);
        step();
        for (int i = 1; i <= frames; ++i) {
            finger(id, eng::TouchPhase::Moved, x + dx * i / frames, y);
            step();
        }
    }
};

// 370 wraps to 10 and -370 to -10, each keeping its sign, and both then fit the limits. 100 needs
// no wrap and is cut to 85.
TEST_F(Look, ClampAngleWrapsBySignOfTheDividendThenClamps) {
    EXPECT_FLOAT_EQ(SmoothMouseLook::ClampAngle(370, -360, 360), 10);
    EXPECT_FLOAT_EQ(SmoothMouseLook::ClampAngle(-370, -360, 360), -10);
    EXPECT_FLOAT_EQ(SmoothMouseLook::ClampAngle(100, -85, 85), 85);
}

// A drag of 200 units at 0.04 turns the view 8 degrees. At 0.02 the same drag adds 4, measured as
// a difference because the view keeps its earlier yaw.
TEST_F(Look, ADragOnThePadTurnsTheViewByItsSensitivity) {
    drag(1, 900, 400, 200, 10);
    finger(1, eng::TouchPhase::Ended, 1100, 400);
    step(3);
    const float full = yaw();
    EXPECT_NEAR(full, 200 * 0.04f, 0.05f);

    look->XSensitivity = 0.02f;
    drag(2, 900, 400, 200, 10);
    finger(2, eng::TouchPhase::Ended, 1100, 400);
    step(3);
    EXPECT_NEAR(yaw() - full, full / 2, 0.05f);
}

// The pad follows only the finger that landed first. The second finger's move of 500 units across
// and the lift 300 units from the last position must both leave the yaw alone.
TEST_F(Look, NoJumpWhenAFingerLandsLiftsOrASecondFingerComes) {
    finger(1, eng::TouchPhase::Began, 900, 400);
    step(2);
    EXPECT_FLOAT_EQ(yaw(), 0); // landing never turns
    finger(1, eng::TouchPhase::Moved, 950, 400);
    step(2);
    const float after_move = yaw();
    finger(2, eng::TouchPhase::Began, 700, 200); // a second finger on the pad
    step();
    finger(2, eng::TouchPhase::Moved, 1200, 600);
    step(2);
    EXPECT_NEAR(yaw(), after_move, 1e-4f);
    finger(1, eng::TouchPhase::Ended, 1250, 100); // lifting far away
    step(2);
    EXPECT_NEAR(yaw(), after_move, 1e-4f);
}

// Window y 560 is canvas y 160, inside the button. The finger then slides 400 left and 200 up,
// well onto the pad, yet the button keeps the touch until it lifts, so the fire holds and the view
// stays still.
TEST_F(Look, ATouchThatStartsOnAButtonNeverTurnsTheView) {
    finger(3, eng::TouchPhase::Began, 1160, 560); // the fire button (canvas y 100..220)
    step();
    EXPECT_TRUE(control->fireHold);
    for (int i = 1; i <= 10; ++i) {
        finger(3, eng::TouchPhase::Moved, 1160 - 40.0f * i, 560 - 20.0f * i);
        step();
    }
    EXPECT_FLOAT_EQ(yaw(), 0);
    EXPECT_FLOAT_EQ(pitch(), 0);
    finger(3, eng::TouchPhase::Ended, 760, 360);
    step();
    EXPECT_FALSE(control->fireHold);
}

// Free motion turns the view first, which proves the mouse works. In mouse-as-touch mode the
// zero-motion move only places the pointer on the button, and the later drag belongs to that
// button.
TEST_F(Look, TheMouseTurnsTheViewUnlessItIsHeldAsAFingerOnTheControls) {
    input->mouse_move(600, 300, 40, 0);
    step();
    EXPECT_GT(yaw(), 1);
    const float y0 = yaw();
    input->set_mouse_as_touch(true);
    input->mouse_move(1160, 560, 0, 0);
    input->mouse_button(0, true); // held on the fire button
    step();
    input->mouse_move(1100, 560, -60, 0);
    step();
    EXPECT_FLOAT_EQ(yaw(), y0);
}

// Both sources are fed while time is stopped, and the mouse moves diagonally so that the pitch is
// tested too.
TEST_F(Look, PausedTheViewStandsStill) {
    engine.set_time_scale(0);
    drag(1, 900, 400, 200, 10);
    input->mouse_move(600, 300, 40, 40);
    step();
    EXPECT_FLOAT_EQ(yaw(), 0);
    EXPECT_FLOAT_EQ(pitch(), 0);
}

// The pitch starts one degree under the limit and each frame asks for 120 more at sensitivity 1.
// Checking inside the loop catches an overshoot that a later frame would correct.
TEST_F(Look, ThePitchNeverPassesTheLimitEvenForOneFrame) {
    look->YSensitivity = 1;
    look->rotationY = 84;
    finger(1, eng::TouchPhase::Began, 900, 650);
    step();
    for (int i = 1; i <= 5; ++i) {
        finger(1, eng::TouchPhase::Moved, 900, 650 - 120.0f * i); // swipe up hard
        step();
        EXPECT_LE(pitch(), 85.001f);
        EXPECT_LE(look->rotationY, 85.001f);
    }
    finger(1, eng::TouchPhase::Ended, 900, 50);
    step(2);
    // With the view at the 85 limit, a recoil of 3 must push rotationY down to 82, so that their
    // sum in inputY is still 85.
    look->recoilY = 3;
    step();
    EXPECT_LE(look->rotationY, 82.001f); // pitch plus recoil stays inside the limit
    EXPECT_NEAR(look->inputY, look->rotationY + 3, 1e-4f);
}

// Far from the limit the recoil is added to inputY only and leaves the player's own aim in
// rotationY untouched.
TEST_F(Look, RecoilRaisesInputYAtOnce) {
    look->recoilY = 2;
    step();
    EXPECT_NEAR(look->inputY, 2, 1e-4f);
    EXPECT_NEAR(look->rotationY, 0, 1e-4f); // folded only near the upper limit
}

// Zoomed, 100 units turn 100 * 0.04 * 0.5 = 2 degrees. Inversion affects only the vertical: the
// sideways drag stays positive, while a swipe up gives -2.
TEST_F(Look, ScopeSensitivityAndInvertYComeFromTheControlSettings) {
    ControlSettings s;
    s.scopeSensitivity = 0.5f;
    s.invertY = true;
    s.save(*prefs);
    player->zoomed = true;
    drag(1, 900, 400, 100, 5);
    step();
    EXPECT_NEAR(yaw(), 100 * 0.04f * 0.5f, 0.05f);
    finger(1, eng::TouchPhase::Ended, 1000, 400);
    step();
    finger(2, eng::TouchPhase::Began, 900, 400);
    step();
    finger(2, eng::TouchPhase::Moved, 900, 300); // up 100 units
    step(2);
    EXPECT_NEAR(pitch(), -100 * 0.04f * 0.5f, 0.05f);
}

// Needs no rig, since load works on any preference store. Out-of-range values go to the nearest
// limit: 1000 becomes 5 and 0 becomes 0.6.
TEST(ControlSettingsStore, DefaultsAreTheStockControlsAndBadValuesAreClamped) {
    eng::MemoryPrefs p;
    ControlSettings d = ControlSettings::load(p);
    EXPECT_EQ(d.lookSensitivity, 1);
    EXPECT_EQ(d.scopeSensitivity, 1);
    EXPECT_FALSE(d.invertY);
    EXPECT_FALSE(d.leftHanded);
    EXPECT_EQ(d.fireButtonSize, 1);
    p.set_float(ControlSettings::kLookSens, 1000);
    p.set_float(ControlSettings::kFireSize, 0);
    d = ControlSettings::load(p);
    EXPECT_EQ(d.lookSensitivity, 5);
    EXPECT_FLOAT_EQ(d.fireButtonSize, 0.6f);
    EXPECT_FALSE(p.has_key("soundPref")); // never writes the game's own keys
}

} // namespace
