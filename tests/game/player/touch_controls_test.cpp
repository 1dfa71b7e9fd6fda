// TouchControlsSwitch: the on-screen controls appear after a finger touches the screen and go
// after mouse, keyboard or gamepad input (the mouse acting as a finger counts as mouse); the
// player's setting can keep them always or never; hidden controls take no touch.
#include "engine/core/engine.h"
#include "engine/input/input_service.h"
#include "engine/prefs/memory_prefs.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_service.h"
#include "game/player/ControlSettings.h"
#include "game/player/TouchControlsSwitch.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs a small engine with only input, UI and preferences, and checks when the on-screen controls
// show, hide and accept touches. Each test calls build, which stores the mode and makes a scene
// with one button under the switch's control. Input is then fed to the service and a frame is
// stepped, after which the switch's state, the engine-wide query and the UI hit test can be read.
// The node pointers belong to the current scene and are replaced by the next build.
struct TouchControls : ::testing::Test {
    eng::Engine engine;
    eng::InputService* input = nullptr;
    eng::UiService* ui = nullptr;
    eng::Prefs* prefs = nullptr;
    eng::Node* fire = nullptr;
    TouchControlsSwitch* sw = nullptr;

    TouchControls() {
        input = &engine.add_service(std::make_unique<eng::InputService>());
        ui = &engine.add_service(std::make_unique<eng::UiService>());
        // Registered under the eng::Prefs interface rather than the concrete class, so a lookup by
        // the interface finds it.
        prefs = &engine.add_service<eng::Prefs>(std::make_unique<eng::MemoryPrefs>());
        ui->set_screen_size(1280, 720);
    }
    // The mode is stored before the switch exists, so its first frame already sees it. Calling
    // build again starts a new scene and repoints fire and sw.
    void build(ControlSettings::TouchControls mode = ControlSettings::TouchControls::Auto) {
        prefs->set_int(ControlSettings::kTouchControls, static_cast<int>(mode));
        eng::Scene& s = engine.new_scene("Mission");
        eng::Node* hud = s.create_node("HUD");
        hud->add_component<eng::Canvas>();
        fire = s.create_node("Fire", hud);
        fire->add_component<eng::RectTransform>()->place({1, 0}, {-120, 120}, {150, 150});
        fire->add_component<eng::Image>()->raycast_target = true;
        fire->add_component<eng::Button>();
        sw = hud->add_component<TouchControlsSwitch>();
        sw->controls = {fire};
        step();
    }
    void step() { engine.frame(1 / 60.0); }
    // The result is dereferenced unchecked, so build must have run first.
    eng::Vec2 fire_point() { return *ui->window_point_of("Fire"); }
    // A full tap, one frame down and one frame up. It lands 300 pixels left of the 150-wide
    // button, so whatever appears is due to the touch itself and not to a button press.
    void finger(long long id) {
        const eng::Vec2 p = fire_point() - eng::Vec2(300, 0); // off the button
        input->touch(id, eng::TouchPhase::Began, p.x, p.y);
        step();
        input->touch(id, eng::TouchPhase::Ended, p.x, p.y);
        step();
    }
    // Asks the UI which node a touch at the button would hit, which tests more than the drawn
    // state.
    bool reachable() { return ui->node_at(fire_point()) == fire; }
};

TEST_F(TouchControls, AFingerShowsThemAndMouseKeysOrGamepadHideThem) {
    build();
    EXPECT_FALSE(sw->shown()) << "a desktop player starts without them";
    EXPECT_FALSE(touch_controls_shown(engine));

    const std::vector<std::pair<const char*, std::function<void()>>> others = {
        {"mouse motion", [&] { input->mouse_move(400, 300, 5, 0); }},
        {"mouse button", [&] { input->mouse_button(0, true); }},
        {"wheel", [&] { input->wheel(1); }},
        {"key", [&] { input->key("w", true); }},
        {"gamepad", [&] { input->gamepad_button("a", true); }},
    };
    // Every case first brings the controls back with a finger, so each kind of input has to hide
    // them by itself. Letting everything go afterwards keeps a held key or button from leaking
    // into the next case.
    for (const auto& [what, feed] : others) {
        finger(7);
        EXPECT_TRUE(sw->shown()) << "before " << what;
        EXPECT_TRUE(touch_controls_shown(engine));
        feed();
        step();
        EXPECT_FALSE(sw->shown()) << what;
        EXPECT_FALSE(touch_controls_shown(engine)) << what;
        input->release_all();
        step();
    }
}

// The mouse press here comes through as a finger, so a switch that looked only at touches would
// wrongly keep the controls up.
TEST_F(TouchControls, TheMouseActingAsAFingerCountsAsMouse) {
    build();
    finger(7);
    ASSERT_TRUE(sw->shown());
    input->set_mouse_as_touch(true);
    input->mouse_move(300, 300, 0, 0);
    input->mouse_button(0, true);
    step();
    EXPECT_FALSE(sw->shown());
}

// Alpha and hit test are checked together, because a transparent control could still swallow
// touches meant for the view.
TEST_F(TouchControls, HiddenControlsAreInvisibleAndTakeNoTouch) {
    build();
    EXPECT_FALSE(reachable());
    EXPECT_FLOAT_EQ(fire->get_component<eng::CanvasGroup>()->alpha, 0);
    finger(7);
    EXPECT_TRUE(reachable());
    EXPECT_FLOAT_EQ(fire->get_component<eng::CanvasGroup>()->alpha, 1);
}

// Always must survive mouse motion and Never must survive a finger, the inputs that would flip the
// controls in Auto.
TEST_F(TouchControls, TheSettingKeepsThemAlwaysOrNever) {
    build(ControlSettings::TouchControls::Always);
    EXPECT_TRUE(sw->shown());
    input->mouse_move(400, 300, 5, 0);
    step();
    EXPECT_TRUE(sw->shown()) << "Always";
    EXPECT_TRUE(reachable());

    build(ControlSettings::TouchControls::Never);
    finger(7);
    EXPECT_FALSE(sw->shown()) << "Never";
    EXPECT_FALSE(reachable());

    // A changed setting takes effect in a running scene.
    prefs->set_int(ControlSettings::kTouchControls,
                   static_cast<int>(ControlSettings::TouchControls::Auto));
    // No rebuild happens here: the same switch that ignored a finger under Never must now obey
    // one.
    finger(7);
    EXPECT_TRUE(sw->shown());
}

// The query has to answer false when the scene holds no switch, so callers can use it in a menu as
// well.
TEST_F(TouchControls, WithoutASwitchThereAreNoControls) {
    engine.new_scene("Menu");
    step();
    EXPECT_FALSE(touch_controls_shown(engine));
}

} // namespace
