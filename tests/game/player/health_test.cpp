// playerHealth, GameOverTrigger and LeanColliderDamage: starting health per level, the
// one-time top-up that never revives, the lost-mission reports, and damage relays.
#include "engine/ui/slider.h"
#include "game/player/GameOverTrigger.h"
#include "game/player/LeanColliderDamage.h"
#include "game/player/playerHealth.h"
#include "tests/game/player/rig_fixture.h"

namespace {

using rigtest::RigTest;

// Checks how the player's health and its bar behave together on the test rig. The start helper
// builds the rig, overwrites the hit points, then adds the slider and the bar and runs one frame,
// so the bar has already updated before a test does any damage. Damage lands at once, while the
// bar reacts only on the next step. Lost-mission reports from both sides add up in the fixture's
// game_overs counter.
struct Health : RigTest {
    playerHealth* bar = nullptr;
    eng::Slider* slider = nullptr;

    void start(int level, float hp = 100) {
        Constants::modeSelected = "Desert";
        Constants::levelSelected = level;
        build();
        player->hitPoints = hp;
        eng::Node* n = engine.scene().create_node("HealthBar");
        slider = n->add_component<eng::Slider>();
        bar = n->add_component<playerHealth>();
        bar->player = player;
        step();
    }
};

struct LevelHealth : Health, ::testing::WithParamInterface<std::pair<int, float>> {};

// The bar raises the health from the 100 that start sets, and the slider's maximum follows the
// raised value.
TEST_P(LevelHealth, StartingHealthByLevel) {
    const auto [level, hp] = GetParam();
    start(level);
    EXPECT_FLOAT_EQ(player->hitPoints, hp);
    EXPECT_FLOAT_EQ(slider->max_value(), hp);
    EXPECT_EQ(playerHealth::instance.get(), bar);
}
// Levels 11 and 0 have no bonus, so they keep the 100 from start; 11 guards the edge just below
// 12.
INSTANTIATE_TEST_SUITE_P(Levels, LevelHealth,
                         ::testing::Values(std::pair{12, 350.0f}, std::pair{13, 350.0f},
                                           std::pair{14, 400.0f}, std::pair{11, 100.0f},
                                           std::pair{0, 100.0f}));

// 100 - 75 leaves 25, which the bar lifts to 75. The next 50 leaves 25 again, but once is already
// set, so it stays there.
TEST_F(Health, TheTopUpIsGrantedOnceAtTwentyFive) {
    start(3);
    player->ApplyDamage(75, nullptr, false);
    step();
    EXPECT_FLOAT_EQ(player->hitPoints, 75);
    EXPECT_TRUE(bar->once);
    player->ApplyDamage(50, nullptr, false);
    step();
    EXPECT_FLOAT_EQ(player->hitPoints, 25);
    EXPECT_EQ(game_overs, 0);
}

TEST_F(Health, TheTopUpSetsTheTimeScaleBackToOne) {
    start(3);
    engine.set_time_scale(0.3f);
    player->ApplyDamage(80, nullptr, false);
    step();
    EXPECT_FLOAT_EQ(engine.time().time_scale, 1);
}

// The death is reported inside ApplyDamage, before any step; the three frames then give the bar
// its chance to interfere.
TEST_F(Health, AFatalHitIsNeverUndoneByTheTopUp) {
    start(3);
    player->ApplyDamage(99.5f, nullptr, false); // 0.5 left: dead
    EXPECT_EQ(game_overs, 1);
    step(3);
    EXPECT_FLOAT_EQ(player->hitPoints, 0.5f);
    EXPECT_FALSE(player->alive());
    EXPECT_EQ(game_overs, 1); // the bar reports only at 0 or below
}

// The count holds at 2 over three frames, so the bar does not report again each frame.
TEST_F(Health, AHitToExactlyZeroIsReportedByDieAndByTheBar) {
    start(3);
    player->ApplyDamage(100, nullptr, false);
    step(3);
    EXPECT_EQ(game_overs, 2);
    EXPECT_TRUE(bar->fail);
    EXPECT_FLOAT_EQ(player->hitPoints, 0);
}

TEST_F(Health, LeanColliderDamagePassesTheDamageOn) {
    start(3);
    auto* lean = root->add_component<LeanColliderDamage>();
    lean->ApplyDamage(10);
    EXPECT_FLOAT_EQ(player->hitPoints, 90);
}

// OnEnter is called directly, so no physics step is needed.
TEST_F(Health, OnlyThePlayerEnteringAGameOverVolumeLosesTheMission) {
    start(3);
    auto* trigger = engine.scene().create_node("Pit")->add_component<GameOverTrigger>();
    eng::Node* deer = engine.scene().create_node("Deer");
    deer->set_tag("AnimalFlesh");
    trigger->OnEnter(deer);
    EXPECT_EQ(game_overs, 0);
    trigger->OnEnter(root);
    trigger->OnEnter(root);
    EXPECT_EQ(game_overs, 2); // every entry
}

} // namespace
