// Animals: fleeing, dying once, charging, the charger's health bar, and the kill count.
#include "targets_fixture.h"

using namespace targets_test;

TEST_F(TargetsTest, KillAnimalPlaysDeathSwitchesOffBodyAndMarkerAndCountsOnce) {
    mission(mode::Mountain, 3);
    Animal deer = make_animal("Deer", {0, 0, 30});
    step();
    deer.handler->KillAnimal();
    EXPECT_TRUE(deer.anim->is_playing("Death"));
    EXPECT_FALSE(deer.body->enabled());
    EXPECT_FALSE(deer.marker->enabled());
    EXPECT_EQ(Constants::killCounter, 1);
    // A second call, or the head's own handler, counts nothing more.
    deer.handler->KillAnimal();
    // The head carries an AnimalHandler of its own, so the guard against a second count has to
    // hold for the whole animal and not just for one component.
    deer.head->get_component<AnimalHandler>()->KillAnimal();
    EXPECT_EQ(Constants::killCounter, 1);
}

TEST_F(TargetsTest, KillCountReachesTheTotalExactlyOnce) {
    // (kills before, expected GameComplete calls after one more kill)
    struct Case {
        int before;
        int completes;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}};
    // With a total of 2, one kill before gives 1 + 1 = 2 and completes. Two before gives 3, which
    // is past the total and must not complete again, so the check is for equality and not for "at
    // least".
    for (const Case& c : cases) {
        calls = {};
        mission(mode::Mountain, 2, c.before);
        Animal a = make_animal("Boar " + std::to_string(c.before), {5, 0, 40});
        a.handler->KillAnimal();
        EXPECT_EQ(Constants::killCounter, c.before + 1);
        EXPECT_EQ(calls.game_complete, c.completes) << "kills before " << c.before;
    }
}

TEST_F(TargetsTest, FleeingAnimalRunsAlongItsPathAndStopsDeadWhenKilled) {
    mission(mode::Desert, 5);
    Animal deer = make_animal("Deer", {0, 0, 10}, Kind::Fleeing);
    step();
    deer.handler->StartRunning();
    EXPECT_TRUE(deer.anim->is_playing("Run"));
    seconds(1);
    const float ran = deer.root->position().z - 10;
    EXPECT_GT(ran, 3.0f);
    deer.handler->KillAnimal();
    // Taken right after the kill, with no frame between, so even one more frame of running would
    // show as a difference.
    const eng::Vec3 fell = deer.root->position();
    seconds(2);
    EXPECT_NEAR(glm::distance(deer.root->position(), fell), 0.0f, 1e-4f)
        << "a dead animal never slides on";
    // Scaring a dead animal does not set it running again.
    deer.handler->StartRunning();
    seconds(1);
    EXPECT_NEAR(glm::distance(deer.root->position(), fell), 0.0f, 1e-4f);
    EXPECT_EQ(Constants::killCounter, 1);
}

// One charge: the bear stands start_distance from the player along z, and the other fields are
// what bool_followPlayer and the playing clip must be one frame after PerformAttack.
struct ChargeCase {
    float start_distance;
    bool expect_follow_after_frame;
    const char* clip;
};

TEST_F(TargetsTest, ChargeClosesInOrStrikesByDistance) {
    const ChargeCase cases[] = {
        {3.0f, false, "Attack"}, // already within 4: strikes at once, does not move
        {20.0f, true, "Run"},    // far: closes in
        {4.5f, false, "Run"},    // between 4 and 5: keeps what it did (standing with "Run")
    };
    for (const ChargeCase& c : cases) {
        // The player stays at the origin, so the bear's z is also its distance.
        eng::Node* player = scene().create_node("Player " + std::to_string(c.start_distance));
        Animal bear = make_animal("Bear", {0, 0, c.start_distance}, Kind::Charger);
        bear.attack->Player = player;
        step();
        bear.attack->PerformAttack();
        EXPECT_TRUE(bear.attack->bool_startAttack);
        const eng::Vec3 before = bear.root->position();
        step();
        EXPECT_EQ(bear.attack->bool_followPlayer, c.expect_follow_after_frame) << c.start_distance;
        EXPECT_TRUE(bear.anim->is_playing(c.clip)) << c.start_distance;
        // A bear that closes in is not checked for movement here, because its first frame only
        // takes the decision.
        if (!c.expect_follow_after_frame) {
            EXPECT_EQ(bear.root->position(), before);
        }
        engine.destroy(bear.root);
        engine.destroy(player);
        step();
    }
}

TEST_F(TargetsTest, ChargerRunsAtTenMetresPerSecondAndStopsWithinFour) {
    eng::Node* player = scene().create_node("Player");
    Animal bear = make_animal("Bear", {0, 0, 30}, Kind::Charger);
    bear.attack->Player = player;
    step();
    bear.attack->PerformAttack();
    step(2); // first frame decides to close in, the second moves
    const float z0 = bear.root->position().z;
    seconds(1);
    EXPECT_NEAR(z0 - bear.root->position().z, 10.0f, 0.3f);
    // From 30 m the bear has 26 m to cover before it is within 4, about 2.6 s at 10 m/s, so four
    // seconds in all are enough. A frame covers about 0.17 m, so it halts just under 4 and well
    // above 3.5.
    seconds(3);
    EXPECT_LT(bear.root->position().z, 4.0f);
    EXPECT_GT(bear.root->position().z, 3.5f);
    EXPECT_TRUE(bear.anim->is_playing("Attack"));
}

TEST_F(TargetsTest, ChargerHealthBarKillsOnTheTenthHitAndNeverTwice) {
    mission(mode::Desert, 4);
    Animal bear = make_animal("Bear", {0, 0, 30}, Kind::Charger);
    step();
    bear.attack->PerformAttack();
    // Nine hits of 10 bring the health from 100 to 10, still alive; the tenth reaches 0 and kills.
    for (int i = 0; i < 9; ++i)
        bear.health->ApplyDamage(10);
    EXPECT_EQ(Constants::killCounter, 0);
    EXPECT_TRUE(bear.attack->bool_startAttack);
    bear.health->ApplyDamage(10);
    EXPECT_EQ(bear.health->m_health, 0);
    EXPECT_EQ(Constants::killCounter, 1);
    EXPECT_FALSE(bear.attack->bool_startAttack);
    EXPECT_FALSE(bear.attack->attackCollider->enabled()) << "the striking collider is off at death";
    // Damage on a dead animal, its StopAttack again, or provoking it: nothing more happens.
    bear.health->ApplyDamage(10);
    // Zero damage leaves the health at 0, so a death check that looked only at the health would
    // count the bear again.
    bear.health->ApplyDamage(0);
    bear.attack->StopAttack();
    bear.attack->PerformAttack();
    EXPECT_EQ(Constants::killCounter, 1);
    EXPECT_FALSE(bear.attack->bool_startAttack) << "a dead charger is not provoked again";
}

TEST_F(TargetsTest, DamageManagerIgnoresNonEnemiesAndKeepsTheFirstInstance) {
    Animal a = make_animal("Bear A", {0, 0, 30}, Kind::Charger);
    Animal b = make_animal("Bear B", {5, 0, 30}, Kind::Charger);
    step();
    // Bear A was made first and keeps the shared instance; making Bear B does not replace it.
    EXPECT_EQ(DamageManager::instance.get(), a.health);
    b.health->isEnemy = false;
    b.health->ApplyDamage(50);
    EXPECT_EQ(b.health->m_health, 100);
}
