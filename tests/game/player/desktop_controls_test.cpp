// DesktopControls on the rig: when the mouse is captured for looking, and the scope's hold and
// toggle settings, through the input service as the window feeds it.
#include "game/player/ControlSettings.h"
#include "game/player/DesktopControls.h"
#include "game/player/TouchControlsSwitch.h"
#include "tests/game/player/rig_fixture.h"

namespace {

using rigtest::RigTest;

struct Desktop : RigTest {
    void SetUp() override {
        eng::PhysicsSystem::of(engine);
        Constants::modeSelected = "Desert";
        build();
        // The rig fixture shows the on-screen controls; here the player uses the mouse.
        prefs->set_int(ControlSettings::kTouchControls, 0);
        root->add_component<DesktopControls>();
        root->add_component<TouchControlsSwitch>(); // no controls of its own: the setting decides
        step_seconds(2.5);
    }
    void right_button(bool down) {
        input->mouse_button(1, down);
        step();
    }
};

TEST_F(Desktop, TheMouseIsCapturedOnlyWhileTheMissionIsInPlay) {
    EXPECT_TRUE(input->pointer_capture());
    struct Case {
        const char* what;
        std::function<void()> set, undo;
    };
    bool dialog_up = false;
    screen_hooks().in_play = [&] { return !dialog_up; };
    const std::vector<Case> cases{
        {"paused (time stands still)", [&] { engine.set_time_scale(0); },
         [&] { engine.set_time_scale(1); }},
        {"the pause flag", [] { Constants::gamePause = true; },
         [] { Constants::gamePause = false; }},
        {"a dialog of the screen", [&] { dialog_up = true; }, [&] { dialog_up = false; }},
        {"the on-screen controls in use",
         [&] { prefs->set_int(ControlSettings::kTouchControls, 1); },
         [&] { prefs->set_int(ControlSettings::kTouchControls, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        step(2); // the on-screen controls switch follows a frame later
        EXPECT_FALSE(input->pointer_capture());
        c.undo();
        step(2);
        EXPECT_TRUE(input->pointer_capture());
    }
    player->hitPoints = 0;
    step();
    EXPECT_FALSE(input->pointer_capture()) << "a dead player does not look";
    root->set_active(false);
    EXPECT_FALSE(input->pointer_capture()) << "nobody left to look with it";
}

TEST_F(Desktop, ScopeToggleSettingMakesEveryPressRaiseOrLowerIt) {
    // Held (the default): up while the button is held, down when it is let go.
    right_button(true);
    step_seconds(1);
    EXPECT_TRUE(player->zoomed);
    right_button(false);
    step();
    EXPECT_FALSE(player->zoomed);

    prefs->set_int(ControlSettings::kScopeToggle, 1);
    right_button(true);
    step_seconds(1); // a long press still only raises it
    right_button(false);
    step_seconds(0.5);
    EXPECT_TRUE(player->zoomed);
    right_button(true);
    right_button(false);
    step_seconds(0.5);
    EXPECT_FALSE(player->zoomed);
}

TEST_F(Desktop, ARightClickOnADialogLeavesTheScopeDown) {
    bool dialog_up = true;
    screen_hooks().in_play = [&] { return !dialog_up; };
    right_button(true);
    step_seconds(1);
    EXPECT_FALSE(player->zoomed) << "raised behind the objective dialog";
    right_button(false);
    dialog_up = false;
    right_button(true);
    step_seconds(1);
    EXPECT_TRUE(player->zoomed) << "in play the scope answers again";
    right_button(false);
}

} // namespace
