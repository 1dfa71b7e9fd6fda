// The NPC core as the game uses it: the firing gate, shots that reach the player, sight and
// patrol, the head-shot freeze, hit zones.
#include "targets_fixture.h"

#include "game/player/FPSPlayer.h"
#include "game/targets/AI.h"
#include "game/targets/CharacterDamage.h"
#include "game/targets/LocationDamage.h"
#include "game/targets/NPCAttack.h"

using namespace targets_test;

namespace {

// Each test gets a player at the origin whose capsule is centred one unit up, so that shots have a
// body to meet. make_npc returns the AI, and tests reach the gun beside it through get_component.
struct NpcTest : TargetsTest {
    eng::Node* player = nullptr;
    FPSPlayer* fps = nullptr;

    NpcTest() {
        player = scene().create_node("FPS Player");
        player->set_position({0, 0, 0});
        player->set_layer(11);
        auto* capsule = player->add_component<eng::CapsuleCollider>();
        capsule->center = {0, 1, 0};
        fps = player->add_component<FPSPlayer>();
    }
    AI* make_npc(eng::Vec3 at) {
        eng::Node* n = scene().create_node("NPC");
        n->set_position(at);
        auto* gun = n->add_component<NPCAttack>();
        gun->inaccuracy = 0;
        gun->damage = 5;
        return n->add_component<AI>();
    }
};

} // namespace

// Each shot after the first takes two calls: once fireRate has passed, one Fire only clears
// `shooting` and the next one shoots. With a rate of 0.25, the immediate second call does nothing,
// the call 0.3 s later clears, and the one after that makes shot 2.
TEST_F(NpcTest, FireWaitsForItsRateAndStopsForReloadsAndTheHeadshotFreeze) {
    AI* ai = make_npc({0, 0, 20});
    ai->set_enabled(false); // the gate alone
    auto* gun = ai->get_component<NPCAttack>();
    gun->fireRate = 0.25f;
    step();
    gun->Fire();
    EXPECT_EQ(gun->shotsFired, 1);
    EXPECT_TRUE(gun->shooting);
    gun->Fire(); // too soon: clears `shooting` only once the rate has passed
    EXPECT_EQ(gun->shotsFired, 1);
    seconds(0.3);
    gun->Fire();
    EXPECT_FALSE(gun->shooting);
    gun->Fire();
    EXPECT_EQ(gun->shotsFired, 2);
    EXPECT_LT(fps->hitPoints, 100) << "the shots reach the player";

    Constants::headShotDetect = true;
    seconds(0.3);
    // Without the flag this pair would clear `shooting` and then fire shot 3, so a count still at
    // 2 shows that the flag blocks them.
    gun->Fire();
    gun->Fire();
    EXPECT_EQ(gun->shotsFired, 2);
    Constants::headShotDetect = false;

    gun->bulletsLeft = 1;
    seconds(0.3);
    gun->Fire(); // the rate has passed: `shooting` clears
    gun->Fire(); // the magazine's last round
    EXPECT_TRUE(gun->reloading);
    seconds(0.3);
    gun->Fire();
    EXPECT_FALSE(gun->shooting);
    EXPECT_EQ(gun->shotsFired, 3);
    // With the 0.3 s above, 2.8 s have now passed since the last round, enough for the reload to
    // end and refill the magazine.
    seconds(2.5);
    EXPECT_FALSE(gun->reloading);
    EXPECT_EQ(gun->bulletsLeft, gun->bulletsPerClip);
}

TEST_F(NpcTest, SeesThePlayerInRangeFacesThemAndShoots) {
    AI* ai = make_npc({10, 0, 30});
    // The player is about 31.6 units away (10 across, 30 along), well inside this range.
    ai->attackRange = 50;
    seconds(0.5);
    EXPECT_TRUE(ai->sees_player());
    const eng::Vec3 fwd = ai->node()->forward();
    EXPECT_LT(glm::dot(fwd, glm::normalize(eng::Vec3(-10, 0, -30))) - 1.0f, 1e-3f);
    EXPECT_GT(fwd.z, -1.0f);
    EXPECT_GT(ai->get_component<NPCAttack>()->shotsFired, 0);

    // A wall between them hides the player.
    eng::Node* wall = scene().create_node("Wall");
    // This is the midpoint between the two; the box spans y from -2 to 4 and so cuts the line
    // between them.
    wall->set_position({5, 1, 15});
    wall->add_component<eng::BoxCollider>()->size = {20, 6, 1};
    step(2);
    EXPECT_FALSE(ai->sees_player());
}

TEST_F(NpcTest, PatrolsItsWaypointsAndFreezesWhileTheHeadshotFlagIsSet) {
    AI* ai = make_npc({0, 0, 200});
    ai->watchTime = 0.1f;
    for (eng::Vec3 p : {eng::Vec3(0, 0, 200), eng::Vec3(10, 0, 200)}) {
        eng::Node* wp = scene().create_node("wp");
        wp->set_position(p);
        ai->waypoints.push_back(wp);
    }
    // The first waypoint is the NPC's own starting point, so a growing x means it has already
    // moved on to the second.
    seconds(2);
    EXPECT_GT(ai->node()->position().x, 1.0f) << "it walks toward the second waypoint";
    ASSERT_TRUE(ai->moving());
    // Set only after the ASSERT above, because a failed ASSERT leaves the test and would skip the
    // reset at the end.
    Constants::headShotDetect = true;
    ai->StopMoving(); // skipped while the flag is set
    EXPECT_TRUE(ai->moving());
    ai->TravelToPoint({-50, 0, 200}); // ignored too
    seconds(8);
    EXPECT_GT(ai->node()->position().x, 9.0f) << "it went on to its waypoint, not to the new point";
    Constants::headShotDetect = false;
}

TEST_F(NpcTest, HitZonesMultiplyDamageIntoTheirCharacter) {
    AI* ai = make_npc({0, 0, 20});
    auto* body = ai->node()->add_component<CharacterDamage>();
    eng::Node* head = scene().create_node("Head", ai->node());
    auto* zone = head->add_component<LocationDamage>();
    zone->damageMultiplier = 2.5f;
    step();
    EXPECT_EQ(zone->CharacterDamageComponent.get(), body);
    // 10 times 2.5 takes 25 from the body's 100 hit points, leaving 75.
    zone->ApplyDamage(10, {0, 0, 1}, {0, 1, 0}, nullptr, true, false);
    EXPECT_FLOAT_EQ(body->hitPoints, 75);
}
