// HUD feedback of the gameplay screen: task panel, headshot banner, count-up, skins, zoom
// slider, sensitivity, see-through view and the target indicator.
#include "mission_fixture.h"

#include "game/mission/TargetDirectionIndicator.h"
#include "game/player/SmoothMouseLook.h"

namespace {

// Calls the gameplay screen's handlers directly and reads back the panels, texts and look settings
// they change. A test sets the mission state, triggers a handler, then steps time in seconds up to
// and past the moment when a delayed effect is due. The last test does without the screen and runs
// the target indicator on nodes of its own.
TEST_F(ScreenFixture, TaskCheckShowsThePanelForTwoRealSecondsEvenWhilePaused) {
    start(mode::Desert, 10);
    Constants::totalEnemies = 4;
    Constants::killCounter = 3;
    engine.set_time_scale(0);
    screen->TaskCompleted();
    EXPECT_TRUE(shown(screen->taskMessagePanel));
    EXPECT_EQ(screen->taskMessage->text(), "Kill Remaining Enemies!");
    // Checks at 1.9 s and again at 2.1 s, one on each side of the two-second limit.
    step(1.9);
    EXPECT_TRUE(shown(screen->taskMessagePanel));
    step(0.2);
    EXPECT_FALSE(shown(screen->taskMessagePanel));
    EXPECT_EQ(screen->outcome(), SceneUIManager::Outcome::None);

    // With 3 of 4 kills the call above only showed the reminder; once the counter reaches the
    // total, the same call completes the mission.
    Constants::killCounter = 4;
    screen->TaskCompleted();
    EXPECT_EQ(screen->outcome(), SceneUIManager::Outcome::Complete);
}

TEST_F(ScreenFixture, HeadshotBannerGoesThreeSecondsAfterTheFirstOfABurst) {
    start(mode::Mountain, 4);
    screen->HeadShot();
    step(2.0);
    screen->HeadShot();
    // Now 3.05 s after the first headshot but only 1.05 s after the second, so a banner timer
    // restarted by the second one would fail here.
    step(1.05);
    EXPECT_FALSE(shown(screen->headshotImage)) << "the first headshot's sequence hides it";
}

TEST_F(ScreenFixture, ScoreCountsUpOnePointPerStepThenCancelsPendingCalls) {
    start(mode::Desert, 8);
    screen->GameComplete();
    step(2.1);
    // The prompt must still be pending at this point, or its absence at the end would prove
    // nothing about the cancelling.
    ASSERT_TRUE(screen->is_delayed("showRateUs"));
    screen->totalscore = 3;
    for (const char* expected : {":  1", ":  2", ":  3"}) {
        screen->StartScoreCounter();
        EXPECT_EQ(screen->totalScoreText->text(), expected);
    }
    // The count has reached the total of 3, so this fourth call ends it: the counter is left at 1
    // and the delayed calls are dropped.
    screen->StartScoreCounter();
    EXPECT_EQ(screen->counter, 1);
    EXPECT_FALSE(screen->is_delayed("showRateUs"))
        << "the rate-us prompt was cancelled with the rest";
}

TEST_F(ScreenFixture, ScoreZeroEndsTheCountAtOnceWithoutWriting) {
    start(mode::Mountain, 4);
    screen->totalScoreText->set_text("before");
    // With nothing to count, the very first call is already the ending one, so the old text stays.
    screen->totalscore = 0;
    screen->StartScoreCounter();
    EXPECT_EQ(screen->totalScoreText->text(), "before");
    EXPECT_EQ(screen->counter, 1);
}

TEST_F(ScreenFixture, RateUsFollowsTheModeAndLevel) {
    struct Case {
        const char* mode;
        int level;
        bool at_once, later;
    };
    // The two flags are the expected state 2.05 s and 3.35 s after completion: Desert 8 shows the
    // prompt only at the second moment, Zombie 2 at both, the other two at neither.
    for (const Case& c :
         {Case{mode::Desert, 8, false, true}, Case{mode::Desert, 9, false, false},
          Case{mode::Zombie, 2, true, true}, Case{mode::Mountain, 6, false, false}}) {
        start(c.mode, c.level);
        screen->rateUsDialogue->set_active(false); // the scene keeps it hidden until asked
        screen->GameComplete();
        step(2.05);
        EXPECT_EQ(shown(screen->rateUsDialogue), c.at_once) << c.mode << " " << c.level;
        // Hidden again so that the second check can only see a prompt opened during the next 1.3
        // s.
        if (!c.at_once) screen->rateUsDialogue->set_active(false);
        step(1.3);
        EXPECT_EQ(shown(screen->rateUsDialogue), c.later) << c.mode << " " << c.level;
    }
}

TEST_F(ScreenFixture, ZoomSliderShowsOnlyInTheMountainMode) {
    start(mode::Mountain, 4);
    screen->zoomSlider = engine.scene().create_node("Zoom Slider");
    screen->zoomImage = engine.scene().create_node("Zoom Marks");
    screen->ZoomSliderActive(false);
    EXPECT_FALSE(shown(screen->zoomSlider));
    screen->ZoomSliderActive(true);
    EXPECT_TRUE(shown(screen->zoomSlider) && shown(screen->zoomImage));
    Constants::modeSelected = mode::Desert;
    // Outside the Mountain mode the call changes nothing. The slider was left showing on purpose,
    // since a hidden one could not reveal an ignored request to hide.
    screen->ZoomSliderActive(false);
    EXPECT_TRUE(shown(screen->zoomSlider));
}

TEST_F(ScreenFixture, ScopeSensitivityFlipsBetweenFineAndNormal) {
    start(mode::Mountain, 4);
    auto* look = engine.scene().create_node("Look")->add_component<SmoothMouseLook>();
    // The screen is handed no pointer to this component, so the static instance is what links the
    // two.
    SmoothMouseLook::instance = look;
    // The first call goes to the fine value, 0.02, and the second back to the normal 0.04.
    screen->OnScopeSensitivityCall();
    EXPECT_FLOAT_EQ(look->XSensitivity, 0.02f);
    EXPECT_FLOAT_EQ(look->YSensitivity, 0.02f);
    screen->OnScopeSensitivityCall();
    EXPECT_FLOAT_EQ(look->XSensitivity, 0.04f);
}

TEST_F(ScreenFixture, DisabletextHidesTheObjectiveLineAndStopsItsTween) {
    start(mode::Mountain, 1);
    eng::Node* line = engine.scene().create_node("Objective");
    screen->objectiveText = line->add_component<eng::Text>();
    // Added by its registered type name, as the test needs nothing but the enabled flag that
    // components share. The lookup is dereferenced at once, so the type must be registered.
    auto* tween = line->add_component(*engine.types().find("TextTween"));
    screen->Disabletext();
    EXPECT_FALSE(line->active_self());
    EXPECT_EQ(line->local_scale(), eng::Vec3(0));
    EXPECT_FALSE(tween->enabled());
}

TEST_F(ScreenFixture, TargetIndicatorReadsWholeMetres) {
    start(mode::Mountain, 4);
    eng::Scene& s = engine.scene();
    eng::Node* player = s.create_node("Player");
    eng::Node* target = s.create_node("Target");
    // 12.9 tells cutting off from rounding: the indicator must read 12, not 13.
    target->set_position({0, 0, 12.9f});
    eng::Node* arrow = s.create_node("Arrow");
    auto* ind = arrow->add_component<TargetDirectionIndicator>();
    ind->player = player;
    ind->targetpos = target;
    ind->distancText = s.create_node("Distance")->add_component<eng::Text>();
    step(0.1);
    EXPECT_EQ(ind->distancText->text(), "12m");
    EXPECT_EQ(ind->dist, 12);
    EXPECT_EQ(TargetDirectionIndicator::instance.get(), ind);
}

} // namespace
