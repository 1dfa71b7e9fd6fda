// ZombieGamePlayHandler alone in a scene: its five rows (total, objective, environment set, the
// tutorial on level 0), a level without a row, the first cover group of a layout, and a level
// without a layout.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/graphic.h"
#include "game/mission/LevelHandler.h"
#include "game/mission/ZombieGamePlayHandler.h"
#include "game/state/constants.h"

#include <gtest/gtest.h>

namespace {

// Builds a small mission scene by hand and checks what ZombieGamePlayHandler does at its start to
// the shared counters in Constants, the panels, the environment sets and the first cover group.
// start does the wiring and runs one frame, so a test begins with the handler's start-up already
// done. Constants outlives the scenes, which is why start resets it and then plants leftovers that
// the handler has to replace or, without a row, keep. Layouts, groups and panels begin inactive,
// so one found active was switched on during that start.
struct AloneFixture : ::testing::Test {
    eng::Engine engine;
    ZombieGamePlayHandler* handler = nullptr;
    eng::Node* layout = nullptr;
    eng::Node* player = nullptr;

    // Five layouts, the one of `level` holding groups of 4, 2 and 5 attackers; a start point per
    // level at x = the level index.
    void start(int level, bool with_layout = true) {
        // The reset has to come first, since it would otherwise wipe the leftovers planted below.
        Constants::reset();
        Constants::levelSelected = level;
        Constants::totalEnemies = 99; // the previous mission's
        Constants::killCounter = 3;
        Constants::nextClick = 1;
        eng::Scene& s = engine.new_scene("Cover Test");
        eng::Node* root = s.create_node("Level");
        auto* lh = root->add_component<LevelHandler>();
        player = s.create_node("FPS Player");
        lh->fpsPlayer = player;
        handler = root->add_component<ZombieGamePlayHandler>();
        handler->objectivePanel = s.create_node("Objective");
        handler->objectivePanel->set_active(false);
        handler->objectiveText = s.create_node("Line")->add_component<eng::Text>();
        handler->tutorialPanel = s.create_node("Tutorial");
        handler->tutorialPanel->set_active(false);
        handler->Level1_2_Env = s.create_node("Set 1-2");
        handler->Level3_4_Env = s.create_node("Set 3-4");
        handler->Level5 = s.create_node("Set 5");
        for (int i = 0; i < 5; ++i) {
            eng::Node* p = s.create_node("Start", root);
            p->set_position({static_cast<float>(i), 2, 0});
            lh->playerPositions.push_back(p);
            eng::Node* l = s.create_node("Layout", root);
            l->set_active(false);
            // Three different sizes make a wrong group visible in the count: the first holds 4
            // attackers, the others 2 and 5.
            for (int size : {4, 2, 5}) {
                eng::Node* g = s.create_node("Group", l);
                g->set_active(false);
                for (int k = 0; k < size; ++k)
                    s.create_node("Attacker", g);
            }
            handler->zombiesLevelPositions.push_back(with_layout ? l : nullptr);
            // The layout is remembered even when the list was given null, so a test can check that
            // it stayed hidden. Level 5 matches no index here, and the pointer keeps its earlier
            // value.
            if (i == level) layout = l;
        }
        engine.frame(1 / 60.0);
    }
};

TEST_F(AloneFixture, ItsRowsSetTheTotalTextEnvironmentAndTutorial) {
    struct Row {
        int level;
        int kills;
        const char* objective;
        int set; // 0: Level1_2_Env, 1: Level3_4_Env, 2: Level5
    };
    // Levels 0 and 1 share the first environment set, 2 and 3 the second, and level 4 has the
    // third to itself.
    const Row rows[] = {
        {0, 6, "Beaware of Animals in Jungle, Kill All in your Path!", 0},
        {1, 6, "Animals behind you and watching your activity, Be Carefull to kill all!", 0},
        {2, 9, "Kill All Animals and clear the Path!", 1},
        {3, 16, "Headshot the Animals and get max reward!", 1},
        {4, 14, "Kill All Animals and clear the Path!", 2},
    };
    for (const Row& r : rows) {
        start(r.level);
        SCOPED_TRACE(r.level);
        EXPECT_EQ(ZombieGamePlayHandler::instance.get(), handler);
        EXPECT_EQ(Constants::totalEnemies, r.kills);
        EXPECT_EQ(Constants::killCounter, 0);
        EXPECT_EQ(Constants::nextClick, 0);
        EXPECT_EQ(handler->objectiveText->text(), r.objective);
        EXPECT_TRUE(handler->objectivePanel->active_self());
        const eng::Handle<eng::Node>* sets[] = {&handler->Level1_2_Env, &handler->Level3_4_Env,
                                                &handler->Level5};
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ((*sets[k])->active_self(), k == r.set) << "set " << k;
        EXPECT_EQ(handler->tutorialPanel->active_self(), r.level == 0);
        EXPECT_EQ(player->position().x, static_cast<float>(r.level)) << "the player is placed";
        // The first group of 4 out of 4, 2 and 5.
        EXPECT_TRUE(layout->active_self());
        EXPECT_TRUE(layout->child(0)->active_self());
        EXPECT_FALSE(layout->child(1)->active_self());
        EXPECT_EQ(Constants::zombiesInCover, 4);
        EXPECT_EQ(Constants::totalCovers, 3);
        // With the first group out, the index stands at 1, the position of the second of the three
        // groups.
        EXPECT_EQ(Constants::coverIndex, 1);
        // No gates here: clearing a group shows nothing by itself.
        handler->ActiveNextCover();
        EXPECT_FALSE(layout->child(1)->active_self());
    }
}

TEST_F(AloneFixture, ALevelWithoutARowKeepsThePreviousTotalAndOpensNoPanel) {
    // Level 5 has no row (nor, here, a layout).
    start(5);
    // 99 is the leftover that start planted, so finding it here shows that no total was written.
    EXPECT_EQ(Constants::totalEnemies, 99);
    EXPECT_FALSE(handler->objectivePanel->active_self());
    EXPECT_EQ(Constants::killCounter, 0) << "the resets still happen";
}

TEST_F(AloneFixture, ALevelWithoutALayoutDoesNotStart) {
    eng::LogCapture log;
    start(2, false);
    EXPECT_TRUE(log.contains("no layout with a cover group for level index 2"));
    // No group is counted or shown, whereas a level with its layout reaches 3 covers and index 1
    // in the same single frame.
    EXPECT_EQ(Constants::totalCovers, 0);
    EXPECT_EQ(Constants::coverIndex, 0);
    EXPECT_FALSE(layout->active_self());
}

TEST_F(AloneFixture, TheTutorialGoesAWhileAfterOk) {
    start(0);
    handler->OnObjectiveOkButtonClick();
    EXPECT_FALSE(handler->objectivePanel->active_self());
    EXPECT_TRUE(handler->tutorialPanel->active_self());
    // 11 * 60 is 660 frames, or 11 seconds, enough for the tutorial's delay to run out; right
    // after OK the panel was still up.
    for (int i = 0; i < 11 * 60; ++i)
        engine.frame(1 / 60.0);
    EXPECT_FALSE(handler->tutorialPanel->active_self());
}

} // namespace
