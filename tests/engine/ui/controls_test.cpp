/*
 * Drives the on-screen controls the way a player would, with injected touches and keys, and checks
 * their values and the calls they raise. touch() hands in one phase of a numbered finger and
 * step() runs the frames that process it, so results are checked after a step. A Receiver records
 * bound calls as text such as "SetInt 1", which shows both the argument and the order.
 * ScrollFixture and PadFixture leave their pointers null until build() is called, so their tests
 * begin with it.
 */
#include "ui_fixture.h"

#include "engine/core/log.h"
#include "engine/ui/pause_panel.h"

namespace uitest {
namespace {

using Controls = UiTest;

TEST_F(Controls, SliderClampsAndRaisesValueChangedOnlyOnChange) {
    Node* root = canvas();
    Node* recv = engine.scene().create_node("Recv");
    auto* r = recv->add_component<Receiver>();
    Node* track = box("Zoom", root, {100, 100}, {200, 20});
    // Anchored over the whole track at first; the slider then moves anchor_max to show its value.
    Node* fill = rect("Fill", track, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* s = track->add_component<Slider>();
    s->fill_rect = fill;
    track->add_component<Image>();
    bind(track, recv, "SetFloat", UiArgKind::Value, UiEvent::ValueChanged);
    std::vector<float> heard;
    s->add_listener([&](float v) { heard.push_back(v); });

    s->set_range(10, 20); // value 0 -> clamped to 10
    s->set_value(25);     // -> 20
    s->set_value(20);     // unchanged: nothing raised
    // Lowering the maximum below the current value counts as a change, so listeners hear 15.
    s->set_max_value(15); // re-clamps to 15
    EXPECT_EQ(heard, (std::vector<float>{10, 20, 15}));
    EXPECT_EQ(r->calls.back(), "SetFloat 15.000000");
    EXPECT_FLOAT_EQ(s->normalized_value(), 1);
    EXPECT_FLOAT_EQ(fill->get_component<RectTransform>()->anchor_max.x, 1);

    s->set_whole_numbers(true);
    s->set_value(12.4f);
    EXPECT_FLOAT_EQ(s->value(), 12);
    // The fill follows the rounded value: (12 - 10) / (15 - 10) = 0.4.
    EXPECT_FLOAT_EQ(fill->get_component<RectTransform>()->anchor_max.x, 0.4f);

    // A touch on the track jumps to the finger, a drag follows it.
    s->set_whole_numbers(false);
    step();
    touch(1, TouchPhase::Began, {150, 110}); // a quarter along
    step();
    // A quarter of the range 10 to 15 is 1.25, added to the minimum.
    EXPECT_NEAR(s->value(), 11.25f, 1e-4f);
    touch(1, TouchPhase::Moved, {400, 110}); // past the end: clamped
    step();
    EXPECT_FLOAT_EQ(s->value(), 15);
    touch(1, TouchPhase::Ended, {400, 110});
    step();
}

TEST_F(Controls, VerticalSliderReadsAlongY) {
    Node* root = canvas();
    Node* track = box("V", root, {0, 0}, {20, 200});
    track->add_component<Image>();
    auto* s = track->add_component<Slider>();
    s->direction = SliderDirection::TopToBottom;
    step();
    tap(1, {10, 150}); // three quarters up = one quarter from the top
    EXPECT_NEAR(s->value(), 0.25f, 1e-4f);
}

// A view 400 wide over content 1600 wide, so 1200 is hidden and a normalized position p shifts the
// content left by 1200 * p. The scrollbar is linked to the view, and the buttons report their own
// index when clicked.
struct ScrollFixture : UiTest {
    Node* view = nullptr;
    Node* content = nullptr;
    ScrollView* sv = nullptr;
    Scrollbar* bar = nullptr;
    Receiver* recv = nullptr;
    void build(bool inertia) {
        Node* root = canvas();
        recv = engine.scene().create_node("Recv")->add_component<Receiver>();
        view = box("Levels", root, {100, 100}, {400, 200});
        view->add_component<Image>();
        // Pinned to the left edge of the view and stretched to its height, so only the horizontal
        // position changes.
        content = rect("Content", view, {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {1600, 0});
        for (int i = 0; i < 8; ++i) {
            Node* b = button("Level " + std::to_string(i), content, {float(i) * 200 + 10, 10},
                             {180, 180});
            bind(b, recv->node(), "SetInt", UiArgKind::Int)->int_arg = i;
        }
        Node* bar_node = box("Bar", root, {100, 60}, {400, 20});
        bar_node->add_component<Image>();
        Node* handle = rect("Handle", bar_node, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        bar = bar_node->add_component<Scrollbar>();
        bar->handle_rect = handle;
        sv = view->add_component<ScrollView>();
        sv->content = content;
        sv->inertia = inertia;
        sv->horizontal_scrollbar = bar;
        // The tests read layout and scrollbar size straight after build(), so a frame must have
        // run by then.
        step();
    }
};

TEST_F(ScrollFixture, NormalizedPositionAndScrollbarFollowEachOther) {
    build(false);
    EXPECT_FLOAT_EQ(sv->horizontal_normalized_position(), 0);
    // The handle covers the visible share of the content, 400 / 1600.
    EXPECT_FLOAT_EQ(bar->size, 0.25f);
    bar->set_value(0.13f);
    EXPECT_NEAR(sv->horizontal_normalized_position(), 0.13f, 1e-4f);
    // The content's left edge starts at 100 and moves 156 to the left, to -56.
    EXPECT_NEAR(ui->rect_of(*content).min.x, 100 - 0.13f * 1200, 1e-3f);
    sv->set_horizontal_normalized_position(1);
    EXPECT_FLOAT_EQ(bar->value(), 1);
    // At the far end the content's right edge meets the view's right edge, 100 + 400.
    EXPECT_NEAR(ui->rect_of(*content).max.x, 500, 1e-3f);
    sv->set_horizontal_normalized_position(2); // clamped
    EXPECT_FLOAT_EQ(sv->horizontal_normalized_position(), 1);
    // The viewport clips: only buttons inside it are drawn.
    step();
    for (const UiDrawCmd& c : ui->draw_list().commands())
        EXPECT_FALSE(intersect(c.rect, c.clip).empty());
}

TEST_F(ScrollFixture, DragThatStartsOnAButtonScrollsInsteadOfClicking) {
    build(false);
    touch(1, TouchPhase::Began, {150, 200}); // on "Level 0"
    step();
    // A move of 50 exceeds the drag threshold, so the scroll view takes the touch over from the
    // button.
    touch(1, TouchPhase::Moved, {100, 200});
    step();
    touch(1, TouchPhase::Moved, {50, 200});
    step();
    touch(1, TouchPhase::Ended, {50, 200});
    step();
    EXPECT_TRUE(recv->calls.empty());
    // The finger travelled 100 of the 1200 hidden units. The part before the drag was recognised
    // counts too.
    EXPECT_NEAR(sv->horizontal_normalized_position(), 100.0f / 1200, 1e-3f);
    EXPECT_NEAR(bar->value(), 100.0f / 1200, 1e-3f);
    // A small wobble under the threshold still clicks.
    touch(2, TouchPhase::Began, {150, 200}); // now on "Level 0" at x -100+10..: Level 1 at 110..290
    step();
    touch(2, TouchPhase::Moved, {153, 200});
    step();
    touch(2, TouchPhase::Ended, {153, 200});
    step();
    // After scrolling by 100, Level 0 covers x 10 to 190, so a touch at 150 still lands on it.
    EXPECT_EQ(recv->calls, (std::vector<std::string>{"SetInt 0"}));
}

TEST_F(ScrollFixture, InertiaGlidesAfterReleaseAndStops) {
    build(true);
    touch(1, TouchPhase::Began, {300, 200});
    step();
    // Steady moves of 20 per frame give the view a speed to keep when the finger lifts.
    for (int i = 1; i <= 4; ++i) {
        touch(1, TouchPhase::Moved, {300.0f - 20 * float(i), 200});
        step();
    }
    // Lifts at the last position, so any later movement comes from inertia and not from the touch.
    touch(1, TouchPhase::Ended, {220, 200});
    step();
    const float at_release = sv->horizontal_normalized_position();
    step(10);
    const float later = sv->horizontal_normalized_position();
    EXPECT_GT(later, at_release);
    step(600);
    // The velocity has to reach exactly zero, not merely become small.
    EXPECT_EQ(sv->velocity(), (Vec2{0, 0}));
    EXPECT_LE(sv->horizontal_normalized_position(), 1.0f);
}

TEST_F(Controls, JoystickPublishesAxesOncePerFrameAndSnapsBack) {
    Node* root = canvas();
    Node* stick = box("Stick", root, {100, 100}, {200, 200}); // centre (200, 200), range 100
    auto* j = stick->add_component<Joystick>();
    j->dead_zone = 0.2f;
    Node* knob = rect("Knob", stick, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {60, 60});
    j->handle = knob;
    step();
    touch(1, TouchPhase::Began, {250, 200}); // lands inside the stick
    step();
    // The deflection of 0.5 is rescaled so that output starts at 0 on the edge of the dead zone
    // and still reaches 1 at full range, here 0.375.
    EXPECT_NEAR(j->value().x, (0.5f - 0.2f) / 0.8f, 1e-5f);
    touch(1, TouchPhase::Moved, {400, 200}); // far right, off the stick: clamped to full deflection
    step();
    EXPECT_EQ(j->value(), (Vec2{1, 0}));
    // The handle stops at the range of 100, although the finger is 200 from the centre.
    EXPECT_EQ(knob->get_component<RectTransform>()->anchored_position, (Vec2{100, 0}));
    step(); // published values take effect at the next input frame
    EXPECT_FLOAT_EQ(input->virtual_axis("Horizontal"), 1);
    EXPECT_FLOAT_EQ(input->virtual_axis("Horizontal"), 1); // the same however often read
    EXPECT_FLOAT_EQ(input->virtual_axis("Vertical"), 0);

    // A deflection of 0.15 is below the dead zone of 0.2.
    touch(1, TouchPhase::Moved, {200, 215}); // inside the dead zone
    step();
    EXPECT_EQ(j->value(), (Vec2{0, 0}));
    touch(1, TouchPhase::Moved, {200, 260}); // 0.6 of the range: (0.6 - 0.2) / 0.8
    step();
    EXPECT_NEAR(j->value().y, 0.5f, 1e-5f);

    touch(2, TouchPhase::Began, {120, 120}); // a second finger on the stick changes nothing
    step();
    EXPECT_NEAR(j->value().y, 0.5f, 1e-5f);
    touch(1, TouchPhase::Ended, {200, 260});
    step();
    EXPECT_EQ(j->value(), (Vec2{0, 0}));
    EXPECT_EQ(knob->get_component<RectTransform>()->anchored_position, (Vec2{0, 0}));
    // The release reaches the input axes one frame later, just as the deflection did.
    step();
    EXPECT_FLOAT_EQ(input->virtual_axis("Vertical"), 0);
}

// A look pad over the whole canvas with a fire button on top. The sensitivity of 0.5 halves finger
// movement, so 10 units give 5.
struct PadFixture : UiTest {
    TouchPad* pad = nullptr;
    Node* fire = nullptr;
    Receiver* recv = nullptr;
    void build() {
        Node* root = canvas();
        recv = engine.scene().create_node("Recv")->add_component<Receiver>();
        // Created before the button and therefore below it, which lets the button take touches
        // that land on it.
        Node* area = rect("Look", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        pad = area->add_component<TouchPad>();
        pad->sensitivity = 0.5f;
        fire = button("Fire", root, {1100, 100}, {120, 120}); // on top of the pad
        bind(fire, recv->node(), "Ping");
        step();
    }
    // The pad's published value, and what the input service reports one frame later.
    Vec2 frame_value() { return pad->value(); }
    Vec2 axes() const { return {input->virtual_axis("Mouse X"), input->virtual_axis("Mouse Y")}; }
};

TEST_F(PadFixture, PublishesThisFramesDeltaAndZeroWithoutMovement) {
    build();
    touch(1, TouchPhase::Began, {600, 300});
    step();
    EXPECT_EQ(frame_value(), (Vec2{0, 0})); // the landing frame
    EXPECT_FALSE(ui->touch_is_over_ui(1));  // the look surface is not "UI"
    touch(1, TouchPhase::Moved, {640, 280});
    step();
    // The finger moved by (40, -20), halved by the sensitivity.
    EXPECT_EQ(frame_value(), (Vec2{20, -10}));
    step();
    EXPECT_EQ(frame_value(), (Vec2{0, 0})); // stationary finger
    EXPECT_EQ(axes(), (Vec2{20, -10}));     // last frame's value, read now
    EXPECT_EQ(axes(), (Vec2{20, -10}));
    // The frame without movement published zero, and the axes show it one frame later.
    step();
    EXPECT_EQ(axes(), (Vec2{0, 0}));
}

TEST_F(PadFixture, NoJumpOnLiftOrWhenASecondFingerLands) {
    build();
    touch(1, TouchPhase::Began, {600, 300});
    step();
    touch(1, TouchPhase::Moved, {610, 300});
    step();
    EXPECT_EQ(frame_value(), (Vec2{5, 0}));
    touch(2, TouchPhase::Began, {200, 500}); // second finger, far away
    step();
    EXPECT_EQ(frame_value(), (Vec2{0, 0}));
    // Both fingers move in the same frame; the 100 units of this one must not show up in the pad's
    // value.
    touch(2, TouchPhase::Moved, {300, 500});
    touch(1, TouchPhase::Moved, {620, 300});
    step();
    EXPECT_EQ(frame_value(), (Vec2{5, 0}));  // only its own finger counts
    touch(1, TouchPhase::Ended, {900, 100}); // lifts at an odd position
    step();
    // Counting the jump from 620 to 900 would have turned the view by 140.
    EXPECT_EQ(frame_value(), (Vec2{0, 0}));
    touch(2, TouchPhase::Moved, {320, 500}); // the other finger never takes over
    step();
    EXPECT_EQ(frame_value(), (Vec2{0, 0}));
    // The second finger is still down, yet the pad counts as free once its own finger has lifted.
    EXPECT_FALSE(pad->held());
}

TEST_F(PadFixture, TouchThatStartsOnAButtonNeverTurnsTheView) {
    build();
    // Inside the button, which spans 1100 to 1220 in x.
    touch(3, TouchPhase::Began, {1160, 160});
    step();
    EXPECT_TRUE(ui->touch_is_over_ui(3));
    EXPECT_TRUE(ui->any_touch_over_ui());
    touch(3, TouchPhase::Moved, {700, 400}); // slides over the pad
    step();
    EXPECT_EQ(frame_value(), (Vec2{0, 0}));
    // A second move that starts and ends on the pad is ignored as well, because the touch belongs
    // to the control it landed on.
    touch(3, TouchPhase::Moved, {600, 450});
    step();
    EXPECT_EQ(frame_value(), (Vec2{0, 0}));
    EXPECT_EQ(axes(), (Vec2{0, 0}));
    touch(3, TouchPhase::Ended, {600, 450});
    step();
    EXPECT_TRUE(recv->calls.empty()); // lifted off the button: no click either
    EXPECT_FALSE(ui->touch_is_over_ui(3));
}

TEST_F(Controls, HoldButtonCallsPressAndReleaseAndNeverSticks) {
    Node* root = canvas();
    auto* r = engine.scene().create_node("Recv")->add_component<Receiver>();
    Node* fire = box("Fire", root, {0, 0}, {100, 100});
    fire->add_component<Image>();
    fire->add_component<HoldButton>();
    // Bound to Value, the same method receives 1 on press and 0 on release.
    bind(fire, r->node(), "SetInt", UiArgKind::Value, UiEvent::Press);
    bind(fire, r->node(), "SetInt", UiArgKind::Value, UiEvent::Release);
    step();
    touch(1, TouchPhase::Began, {50, 50});
    step();
    touch(1, TouchPhase::Moved, {500, 500}); // dragging off keeps it held until the lift
    step();
    // One call in total: holding does not repeat the press, and leaving the button does not
    // release it.
    EXPECT_EQ(r->calls, (std::vector<std::string>{"SetInt 1"}));
    EXPECT_EQ(ui->last_pressed_name(), "Fire");
    touch(1, TouchPhase::Ended, {500, 500});
    step();
    EXPECT_EQ(r->calls, (std::vector<std::string>{"SetInt 1", "SetInt 0"}));

    touch(2, TouchPhase::Began, {50, 50});
    step();
    fire->set_active(false); // hidden while held: released at once
    // The release is raised inside set_active(), before another frame runs.
    EXPECT_EQ(r->calls.back(), "SetInt 0");
    EXPECT_EQ(r->calls.size(), 4u);
    touch(2, TouchPhase::Ended, {50, 50});
    step();
    // The lift that follows must not raise a second release; the four calls are two pairs of press
    // and release.
    EXPECT_EQ(r->calls.size(), 4u);
}

TEST_F(Controls, PausePanelStopsTimeOnTheBackKeyAndExitLeavesRunning) {
    Node* root = canvas();
    Node* dialog = rect("Dialog", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Sits on the root and not on the dialog, so hiding the dialog does not deactivate the node
    // that carries it.
    auto* pause = root->add_component<PausePanel>();
    pause->panel = dialog;
    // Runs a frame after the key goes down and another after it comes up, so two calls count as
    // two separate presses.
    const auto back = [&] {
        input->key("escape", true);
        step();
        input->key("escape", false);
        step();
    };
    step();
    EXPECT_FALSE(dialog->active_self()) << "hidden at start";
    back();
    EXPECT_TRUE(pause->paused());
    EXPECT_EQ(engine.time().time_scale, 0.0f);
    back();
    EXPECT_FALSE(dialog->active_self());
    // The second press closes the dialog and sets time running again.
    EXPECT_EQ(engine.time().time_scale, 1.0f);
    pause->pause();
    LogCapture log;
    pause->exit(); // no content: nowhere to go, said so, and still paused
    EXPECT_TRUE(log.contains("no scene 'MainMenu'"));
    EXPECT_TRUE(pause->paused());
}

} // namespace
} // namespace uitest
