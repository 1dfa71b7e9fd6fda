/*
 * Sends touches, mouse input and clicks by name through the UI and checks which button takes them.
 * Buttons are bound to a Receiver node that records each call as text, so the order and arguments
 * can be compared. Input takes effect when a frame runs, so each test steps once after building
 * its tree and again after each input whose effect it checks. Points are given in canvas units and
 * flipped to window pixels by a helper that assumes a 720-pixel-high window, so the tests here
 * keep the default size.
 */
#include "ui_fixture.h"

namespace uitest {
namespace {

using Routing = UiTest;

TEST_F(Routing, TopMostTargetTakesTheTouch) {
    Node* back = canvas("Back", 0);
    Node* front = canvas("Front", 1);
    Node* recv = engine.scene().create_node("Recv");
    auto* r = recv->add_component<Receiver>();
    Node* under = button("Under", back, {0, 0}, {200, 200});
    bind(under, recv, "SetString", UiArgKind::String)->string_arg = "under";
    Node* first = button("First", back, {50, 50}, {100, 100});
    bind(first, recv, "SetString", UiArgKind::String)->string_arg = "first";
    Node* later = button("Later", back, {80, 80}, {100, 100}); // later sibling: on top of First
    bind(later, recv, "SetString", UiArgKind::String)->string_arg = "later";
    Node* over = button("Over", front, {150, 150}, {100, 100}); // higher sort order: on top of all
    bind(over, recv, "SetString", UiArgKind::String)->string_arg = "over";
    // A label over the buttons is no raycast target: touches pass through it.
    box("Label", front, {0, 0}, {400, 400})->add_component<Text>()->set_text("label");
    step();

    // The taps climb the stack. (10, 10) lies in Under alone, (60, 60) also in First, and (90, 90)
    // in Later as well. (160, 160) is in Under, Later and Over but past First's edge at 150, and
    // the front canvas wins.
    tap(1, {10, 10});
    tap(2, {60, 60});
    tap(3, {90, 90});
    tap(4, {160, 160});
    EXPECT_EQ(r->calls, (std::vector<std::string>{"SetString under", "SetString first",
                                                  "SetString later", "SetString over"}));
    EXPECT_EQ(ui->last_pressed_name(), "Over");
}

TEST_F(Routing, ClickThroughInjectedTouchPassesEachArgumentKind) {
    Node* root = canvas();
    Node* recv = engine.scene().create_node("Recv");
    auto* r = recv->add_component<Receiver>();
    struct Case {
        UiArgKind kind;
        const char* op;
        const char* expect;
    };
    // Float arguments are recorded through std::to_string, hence the six decimals. Self passes the
    // node that was clicked, so Take records the button's name.
    const Case cases[] = {{UiArgKind::None, "Ping", "Ping"},
                          {UiArgKind::Int, "SetInt", "SetInt 7"},
                          {UiArgKind::Float, "SetFloat", "SetFloat 2.500000"},
                          {UiArgKind::String, "SetString", "SetString Desert"},
                          {UiArgKind::Self, "Take", "Take Next"}};
    Node* b = button("Next", root, {100, 100}, {200, 80});
    for (const Case& k : cases) {
        UiCall* c = bind(b, recv, k.op, k.kind);
        // All three values are set on every binding, so only arg_kind decides which one is passed.
        // A mix-up would show in the recorded text.
        c->int_arg = 7, c->float_arg = 2.5f, c->string_arg = "Desert";
    }
    int listener = 0;
    // The listener counts clicks, not bindings: it must run once although five calls are bound to
    // the button.
    b->get_component<Button>()->add_listener([&] { ++listener; });
    step();
    touch(5, TouchPhase::Began, {150, 120});
    step();
    EXPECT_TRUE(r->calls.empty()); // a click happens on release
    EXPECT_TRUE(ui->touch_is_over_ui(5));
    EXPECT_EQ(b->get_component<Button>()->state(), Selectable::State::Pressed);
    // The finger lifts 10 units from where it landed but still inside the button, so the small
    // drift does not cancel the click.
    touch(5, TouchPhase::Ended, {160, 130});
    step();
    std::vector<std::string> want;
    for (const Case& k : cases)
        want.push_back(k.expect);
    EXPECT_EQ(r->calls, want); // every binding, in order
    EXPECT_EQ(listener, 1);
    EXPECT_EQ(ui->last_pressed(), b);
}

TEST_F(Routing, DisabledButtonsSwallowTouchesButNeverClick) {
    Node* root = canvas();
    Node* recv = engine.scene().create_node("Recv");
    auto* r = recv->add_component<Receiver>();
    Node* off = button("Off", root, {0, 0}, {100, 100});
    off->get_component<Button>()->interactable = false;
    bind(off, recv, "Ping");
    Node* group = box("Group", root, {200, 0}, {200, 200});
    group->add_component<CanvasGroup>()->interactable = false;
    // Its own interactable flag stays on: the group above is what disables it. On the canvas it
    // covers x 200..300, which is where the second tap lands.
    Node* in_group = button("InGroup", group, {0, 0}, {100, 100});
    bind(in_group, recv, "Ping");
    Node* under = button("Under", root, {0, 0}, {100, 100});
    // As a later sibling on the same spot as Off, it would be on top if it were active.
    under->set_active(false); // hidden panels take nothing
    step();

    tap(1, {50, 50});
    tap(2, {250, 50});
    // Clicking by name obeys the same rules as a finger: it fails for a button switched off
    // itself, one disabled by its group and one that is inactive.
    EXPECT_FALSE(ui->click("Off"));
    EXPECT_FALSE(ui->click("InGroup"));
    EXPECT_FALSE(ui->click("Under"));
    EXPECT_TRUE(r->calls.empty());
    EXPECT_EQ(off->get_component<Button>()->state(), Selectable::State::Disabled);
    EXPECT_EQ(in_group->get_component<Button>()->state(), Selectable::State::Disabled);

    // No frame is needed in between: the click sees the new flag at once. The single recorded call
    // also shows that none of the earlier attempts was kept for later.
    off->get_component<Button>()->interactable = true;
    EXPECT_TRUE(ui->click("Off"));
    EXPECT_EQ(r->calls.size(), 1u);
}

TEST_F(Routing, LiftingOutsideTheButtonDoesNotClick) {
    Node* root = canvas();
    Node* recv = engine.scene().create_node("Recv");
    auto* r = recv->add_component<Receiver>();
    bind(button("B", root, {0, 0}, {100, 100}), recv, "Ping");
    step();
    touch(1, TouchPhase::Began, {50, 50});
    step();
    // The finger leaves the 100x100 button while still down, and each phase gets its own frame, so
    // the press, the drag and the release are handled in turn.
    touch(1, TouchPhase::Moved, {300, 300});
    step();
    touch(1, TouchPhase::Ended, {300, 300});
    step();
    EXPECT_TRUE(r->calls.empty());
}

TEST_F(Routing, CoverPanelAndNonBlockingGroups) {
    Node* root = canvas("Game", 0);
    Node* recv = engine.scene().create_node("Recv");
    auto* r = recv->add_component<Receiver>();
    bind(button("Fire", root, {0, 0}, {100, 100}), recv, "Ping");
    Node* overlay = canvas("Overlay", 10);
    // Anchors at opposite corners with a zero size delta make the cover exactly as large as its
    // canvas.
    Node* cover = rect("Cover", overlay, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    cover->add_component<Image>()->color = {0, 0, 0, 0.7f};
    step();
    tap(1, {50, 50});
    EXPECT_TRUE(r->calls.empty()); // the cover swallows it
    // The cover stays visible and on top. Only its part in hit testing ends, so the tap reaches
    // the button on the lower canvas.
    cover->add_component<CanvasGroup>()->blocks_raycasts = false;
    step();
    tap(2, {50, 50});
    EXPECT_EQ(r->calls.size(), 1u);
    // Blocking is turned on again so that the third tap can get through only because the cover is
    // inactive.
    cover->get_component<CanvasGroup>()->blocks_raycasts = true;
    cover->set_active(false);
    step();
    tap(3, {50, 50});
    EXPECT_EQ(r->calls.size(), 2u);
}

TEST_F(Routing, MouseActsAsFingerMinusOneWhileHeld) {
    Node* root = canvas();
    Node* recv = engine.scene().create_node("Recv");
    auto* r = recv->add_component<Receiver>();
    Node* b = button("B", root, {0, 0}, {100, 100});
    bind(b, recv, "Ping");
    step();
    // The mouse is fed in window pixels, so the canvas point is converted by hand: (50, 50)
    // becomes (50, 670).
    const Vec2 p = win({50, 50});
    input->mouse_move(p.x, p.y, 0, 0);
    step();
    // Hovering needs no button held. It highlights the control, but finger -1 exists only between
    // press and release.
    EXPECT_EQ(ui->hovered(), b);
    EXPECT_EQ(b->get_component<Button>()->state(), Selectable::State::Highlighted);
    EXPECT_FALSE(ui->touch_is_over_ui(-1)); // not held: not a finger
    input->mouse_button(0, true);
    step();
    EXPECT_TRUE(ui->touch_is_over_ui(-1));
    EXPECT_EQ(ui->touch_owner(-1), b);
    input->mouse_button(0, false);
    step();
    // Releasing over the button clicks it as a lifted finger would, and finger -1 is gone in the
    // same frame.
    EXPECT_EQ(r->calls.size(), 1u);
    EXPECT_FALSE(ui->touch_is_over_ui(-1));
}

TEST_F(Routing, ACapturedMouseNeitherHoversNorPresses) {
    Node* root = canvas();
    Node* recv = engine.scene().create_node("Recv");
    auto* r = recv->add_component<Receiver>();
    Node* b = button("B", root, {0, 0}, {100, 100});
    bind(b, recv, "Ping");
    step();
    const Vec2 p = win({50, 50});
    input->mouse_move(p.x, p.y, 0, 0);
    input->mouse_button(0, true);
    step();
    // The press must belong to the button first, or the null owner checked after the capture would
    // prove nothing.
    ASSERT_EQ(ui->touch_owner(-1), b);
    // Capture taken while the button is held: the press is dropped, not clicked.
    input->set_pointer_capture(true);
    step();
    EXPECT_EQ(ui->touch_owner(-1), nullptr);
    // First the button held since before the capture is released, then a whole new click is made.
    // Neither may reach the UI.
    input->mouse_button(0, false);
    step();
    input->mouse_button(0, true);
    step();
    input->mouse_button(0, false);
    step();
    EXPECT_TRUE(r->calls.empty()) << "a captured mouse is the view's, not the screen's";
    EXPECT_EQ(ui->hovered(), nullptr);
    // Let go, the same click is the button's again.
    input->set_pointer_capture(false);
    // The mouse has not moved since the start, so the pointer is still over the button and a press
    // and release are enough.
    input->mouse_button(0, true);
    step();
    input->mouse_button(0, false);
    step();
    EXPECT_EQ(r->calls.size(), 1u);
}

TEST_F(Routing, ClickByNameAndWindowPoint) {
    Node* root = canvas();
    Node* recv = engine.scene().create_node("Recv");
    auto* r = recv->add_component<Receiver>();
    bind(button("Play", root, {100, 200}, {200, 100}), recv, "Ping");
    step();
    EXPECT_TRUE(ui->click("Play"));
    const auto p = ui->window_point_of("Play");
    ASSERT_TRUE(p.has_value());
    // The point is the button's centre: 100 + 200 / 2 = 200 across and 200 + 100 / 2 = 250 up,
    // which is 720 - 250 = 470 from the top.
    EXPECT_EQ(*p, (Vec2{200, 720 - 250}));
    // The point is already in window pixels, so it goes straight to the input service. The
    // fixture's touch helper would flip y a second time.
    input->touch(9, TouchPhase::Began, p->x, p->y);
    step();
    input->touch(9, TouchPhase::Ended, p->x, p->y);
    step();
    // One call came from the click by name and one from the touch.
    EXPECT_EQ(r->calls.size(), 2u);

    LogCapture log;
    // An unknown name is not fatal: the click returns false and logs the name, and the point
    // lookup returns nothing.
    EXPECT_FALSE(ui->click("Nope"));
    EXPECT_TRUE(log.contains("Nope"));
    EXPECT_FALSE(ui->window_point_of("Nope").has_value());
}

TEST_F(Routing, BrokenBindingsAreReportedNotFatal) {
    Node* root = canvas();
    Node* recv = engine.scene().create_node("Recv");
    recv->add_component<Receiver>();
    Node* b = button("B", root, {0, 0}, {100, 100});
    // The capture must exist before the step below, because the bindings are checked and reported
    // during that frame.
    LogCapture log;
    // Each binding breaks at a different place: an operation the Receiver lacks, a component type
    // that does not exist, and a target node without the component.
    bind(b, recv, "NoSuchOp");
    UiCall* wrong_type = bind(b, recv, "Ping");
    wrong_type->component = "NoSuchType";
    UiCall* no_comp = bind(b, b, "Ping"); // the button's node has no Receiver
    (void)no_comp;
    step(); // starts: each binding is checked
    EXPECT_TRUE(log.contains("NoSuchOp"));
    EXPECT_TRUE(log.contains("NoSuchType"));
    EXPECT_TRUE(log.contains("no Receiver on Canvas/B"));
    // Cleared so that the message found next can only come from the click, not from the check at
    // start.
    log.clear();
    // The click still counts as made although none of its three calls can run. Each broken call is
    // passed over with a log line.
    EXPECT_TRUE(ui->click("B"));
    EXPECT_TRUE(log.contains("skipped"));
}

} // namespace
} // namespace uitest
