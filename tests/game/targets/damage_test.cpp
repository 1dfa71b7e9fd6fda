// Damage relay and kill accounting: NPC deaths by mode and level, ragdolls, the cover check,
// explosions and their target rules, cars and helicopters.
#include "targets_fixture.h"

#include "engine/core/log.h"
#include "game/targets/AI.h"
#include "game/targets/CharacterDamage.h"
#include "game/targets/EnemyAi.h"
#include "game/targets/ExplosiveObject.h"
#include "game/targets/HeliBlast.h"
#include "game/targets/LocationDamage.h"
#include "game/targets/RemoveBody.h"
#include "game/targets/animal_life.h"

using namespace targets_test;

namespace {

// Adds a "Corpse" template to the fixture's content: a root with RemoveBody and a "Chest" child
// with a rigidbody. Gravity is off for the chest, so its velocity comes from the push alone and
// not from falling.
struct DamageTest : TargetsTest {
    DamageTest() {
        content.prefabs["Corpse"] = [](eng::Scene& s, eng::Node* parent) {
            eng::Node* n = s.create_node("Corpse", parent);
            n->add_component<RemoveBody>();
            eng::Node* chest = s.create_node("Chest", n);
            chest->add_component<eng::BoxCollider>();
            chest->add_component<eng::Rigidbody>()->use_gravity = false;
            return n;
        };
    }
    // Builds a character on layer 13, the layer the hit tests use for targets, and returns its
    // damage component. It has no ragdoll bodies and no dead-body template, so a test that wants
    // either one fills it in before the kill.
    CharacterDamage* make_npc(const std::string& name, eng::Vec3 at, int layer = 13) {
        eng::Node* n = scene().create_node(name);
        n->set_position(at);
        n->set_layer(layer);
        n->add_component<eng::CapsuleCollider>()->center = {0, 1, 0};
        n->add_component<AI>();
        return n->add_component<CharacterDamage>();
    }
    // One call is enough for a character with the default 100 hit points, since the damage is
    // 1000.
    void kill(CharacterDamage* c) {
        c->ApplyDamage(1000, {0, 0, 1}, {0, 1.6f, 0}, nullptr, true, false, nullptr, 0);
    }
};

// One death in a given mode and level; chip and hack are copied to haveChip and computerHack
// before the kill.
struct DieCase {
    const char* mode;
    int level;
    bool chip;
    bool hack;
    int kills_after;
    int completes;
};

} // namespace

// Desert level 10 completes only with haveChip and level 11 only with computerHack, while levels 9
// and 12 need the kill alone. Without its extra condition the death still counts, so kills_after
// is 1 and completes is 0. A mode the rules do not know counts nothing at all.
TEST_F(DamageTest, DeathsCountByModeAndLevel) {
    // totalEnemies 1: the first death completes unless the level needs something more.
    const DieCase cases[] = {
        {mode::Mountain, 3, false, false, 1, 1}, {mode::Zombie, 0, false, false, 1, 1},
        {mode::Desert, 9, false, false, 1, 1},   {mode::Desert, 10, false, false, 1, 0},
        {mode::Desert, 10, true, false, 1, 1},   {mode::Desert, 11, false, false, 1, 0},
        {mode::Desert, 11, false, true, 1, 1},   {mode::Desert, 12, false, false, 1, 1},
        {"Arcade", 0, false, false, 0, 0},
    };
    for (const DieCase& c : cases) {
        calls = {};
        mission(c.mode, 1, 0, c.level);
        Constants::haveChip = c.chip;
        Constants::computerHack = c.hack;
        CharacterDamage* npc = make_npc("NPC", {0, 0, 20});
        step();
        kill(npc);
        EXPECT_EQ(Constants::killCounter, c.kills_after) << c.mode << " " << c.level;
        EXPECT_EQ(calls.game_complete, c.completes) << c.mode << " " << c.level;
        // The removal shows after a frame; with the old character gone, the next row can use the
        // name "NPC" again.
        step();
        EXPECT_EQ(engine.find("NPC"), nullptr) << "removed without a dead-body template";
    }
}

TEST_F(DamageTest, ThreeZombieDeathsCompleteOnceAndDeadCharactersTakeNoMoreDamage) {
    mission(mode::Zombie, 3);
    std::vector<CharacterDamage*> npcs;
    for (int i = 0; i < 3; ++i)
        npcs.push_back(make_npc("Zombie " + std::to_string(i), {float(i) * 3, 0, 20}));
    step();
    for (CharacterDamage* z : npcs) {
        kill(z);
        kill(z); // a second hit on the dead
        // Zero damage and a direct Die() are two more ways into the death code. Three zombies with
        // four calls each must give 3 kills, not 12.
        z->ApplyDamage(0, {}, {}, nullptr, false, true, nullptr, 0);
        z->Die();
    }
    EXPECT_EQ(Constants::killCounter, 3);
    EXPECT_EQ(calls.game_complete, 1);
}

TEST_F(DamageTest, RagdollDeathCountsNothingAndLeavesTheBodyLying) {
    mission(mode::Zombie, 1);
    CharacterDamage* npc = make_npc("NPC", {0, 0, 20});
    // Filling the bodies list is what turns this death into a ragdoll. The parts start kinematic,
    // held in place, and the death has to release them.
    for (const char* part : {"Hips", "Spine"}) {
        eng::Node* p = scene().create_node(part, npc->node());
        auto* rb = p->add_component<eng::Rigidbody>();
        rb->is_kinematic = true;
        npc->bodies.push_back(rb);
    }
    step();
    kill(npc);
    EXPECT_TRUE(npc->ragdollActive);
    EXPECT_EQ(Constants::killCounter, 0);
    EXPECT_FALSE(npc->get_component<AI>()->enabled());
    // Switching the component off is not enough: the character must also leave the AI registry,
    // although its node stays in the scene.
    EXPECT_FALSE(npc->get_component<AI>()->registered());
    EXPECT_FALSE(npc->bodies[0]->is_kinematic);
    step();
    EXPECT_NE(engine.find("NPC"), nullptr);
    kill(npc);
    EXPECT_EQ(Constants::killCounter, 0);
}

TEST_F(DamageTest, DeadBodyTakesThePoseGetsThePushAndIsRemovedLater) {
    mission(mode::Zombie, 5);
    CharacterDamage* npc = make_npc("NPC", {0, 0, 20});
    npc->deadReplacement = eng::PrefabRef{"Corpse"};
    npc->bodyStayTime = 2;
    // Named like the corpse's own chest, which the template leaves at its default position.
    // Finding this offset on the corpse therefore proves that the pose was carried over.
    eng::Node* chest = scene().create_node("Chest", npc->node());
    chest->set_local_position({0, 1.3f, 0.1f});
    step();
    npc->ApplyDamage(500, {0, 0, 1}, {0, 1.6f, 0}, nullptr, true, false, nullptr, 0);
    eng::Node* corpse = npc->dead.get();
    ASSERT_NE(corpse, nullptr);
    EXPECT_EQ(corpse->find_child("Chest")->local_position(), eng::Vec3(0, 1.3f, 0.1f));
    EXPECT_TRUE(npc->RemoveBodyComponent->armed());
    // Two frames last about 0.033 s, long enough for a 0.02 s physics step to turn the push into
    // velocity.
    step(2);
    EXPECT_GT(corpse->find_child("Chest")->get_component<eng::Rigidbody>()->velocity().z, 5.0f);
    // Together with the two frames above this passes the bodyStayTime of 2 seconds.
    seconds(2.2);
    EXPECT_EQ(engine.find("Corpse(Clone)"), nullptr);
}

// One kill with the given cover state: in_cover attackers in the current group, the cover index,
// the number of covers, and how many moves to the next cover must follow.
struct CoverCase {
    const char* mode;
    int in_cover;
    int index;
    int covers;
    int next_cover_calls;
};

TEST_F(DamageTest, CoverCheckMovesToTheNextCoverWhenItsGroupIsCleared) {
    const CoverCase cases[] = {
        {mode::Desert, 1, 0, 3, 1},
        {mode::Zombie, 1, 0, 3, 1}, // the zombie mode too: its later groups must come out
        {mode::Zombie, 1, 3, 3, 0},
        {mode::Desert, 1, 3, 3, 0}, // the last cover is reached
        {mode::Desert, 2, 0, 3, 0}, // one more attacker left in this cover
    };
    for (const CoverCase& c : cases) {
        engine.new_scene("Cover");
        calls = {};
        // The reset has to come before mission(), because it would put the mode back to "Mountain"
        // and the total back to -1.
        Constants::reset();
        mission(c.mode, 10);
        scene().create_node("Waves")->add_component<FakeZombies>();
        Constants::zombiesInCover = c.in_cover;
        Constants::coverIndex = c.index;
        Constants::totalCovers = c.covers;
        CharacterDamage* npc = make_npc("NPC", {0, 0, 20});
        step();
        kill(npc);
        // The first kill makes this counter 1. With zombiesInCover 1 the group is cleared and the
        // next cover is called, unless coverIndex has already reached totalCovers (3 of 3); with
        // zombiesInCover 2 nobody moves yet.
        EXPECT_EQ(Constants::tempKillCounter, 1);
        EXPECT_EQ(calls.next_cover, c.next_cover_calls)
            << c.mode << " " << c.in_cover << " " << c.index;
    }
}

TEST_F(DamageTest, ExplosionDamagesEachTargetOnceWithLinearFalloff) {
    mission(mode::Zombie, 10);
    eng::Node* drum = scene().create_node("Drum");
    drum->add_component<eng::BoxCollider>();
    auto* bomb = drum->add_component<ExplosiveObject>();
    bomb->hitPoints = 10;
    bomb->explosionDamage = 200;
    bomb->radius = 10;
    bomb->damageDelay = 0.1f;
    CharacterDamage* near = make_npc("Near", {0, 0, 2});
    // High enough to survive the blast, so the damage can be read from what is left.
    near->hitPoints = 1000;
    // A second collider of the same character (its head zone) is in the blast too.
    eng::Node* zone = scene().create_node("Head", near->node());
    zone->set_layer(13);
    zone->set_local_position({0, 1.8f, 0});
    zone->add_component<eng::SphereCollider>()->radius = 0.3f;
    zone->add_component<LocationDamage>();
    // At 30 m this one is well outside the radius of 10 and must keep its full 100.
    CharacterDamage* far = make_npc("Far", {0, 0, 30});
    step();
    // The drum has 10 hit points: the first 5 leave it whole, the second 5 set it off, and the 50
    // after that must not start another blast.
    bomb->ApplyDamage(5);
    EXPECT_FALSE(bomb->detonated);
    bomb->ApplyDamage(5);
    bomb->ApplyDamage(50);
    EXPECT_TRUE(bomb->detonated);
    // The damage comes after damageDelay, 0.1 s, and not inside ApplyDamage, so time has to pass
    // first.
    seconds(0.3);
    // Near took one share of the blast, not two: 200 x (1 - d / 10) with d about 2.2.
    EXPECT_GT(near->hitPoints, 1000 - 200 * (1 - 1.9f / 10));
    // At 2.2 m the share is 200 x 0.78 = 156, leaving 844, inside the bounds of 838 and 852. Two
    // shares would leave about 688 and fail.
    EXPECT_LT(near->hitPoints, 1000 - 200 * (1 - 2.6f / 10));
    EXPECT_EQ(far->hitPoints, 100);
    step(5);
    EXPECT_EQ(engine.find("Drum"), nullptr);
}

TEST_F(DamageTest, ExplosionKillsAPathSoldierOnceAndLeavesFleeingAnimalsToTheirRules) {
    mission(mode::Desert, 10);
    eng::Node* drum = scene().create_node("Drum");
    drum->add_component<eng::BoxCollider>();
    auto* bomb = drum->add_component<ExplosiveObject>();
    bomb->hitPoints = 1;
    eng::Node* soldier = scene().create_node("Soldier");
    soldier->set_position({3, 0, 0});
    soldier->set_layer(13);
    soldier->add_component<eng::PathFollower>();
    soldier->add_component<EnemyAi>();
    // Left undamaged: the path soldier counts by its EnemyAi.
    bool character_died = false;
    soldier->add_component<CharacterDamage>()->onDie = [&] { character_died = true; };
    soldier->add_component<eng::CapsuleCollider>()->center = {0, 1, 0};
    // These two zones and the capsule put three colliders of one soldier in the blast.
    for (float y : {0.5f, 1.7f}) {
        eng::Node* zone = scene().create_node("Zone", soldier);
        zone->set_layer(13);
        zone->set_local_position({0, y, 0});
        zone->add_component<eng::SphereCollider>()->radius = 0.3f;
    }
    // The deer stands as far from the drum as the soldier and also has a path follower, but no
    // EnemyAi, which is the difference the blast has to respect.
    Animal deer = make_animal("Deer", {-3, 0, 0}, Kind::Fleeing);
    step();
    bomb->ApplyDamage(10);
    seconds(0.5);
    EXPECT_EQ(Constants::killCounter, 1) << "three colliders of one soldier, one kill";
    EXPECT_FALSE(character_died);
    EXPECT_EQ(engine.find("Soldier"), nullptr) << "the soldier is removed by its death";
    EXPECT_FALSE(animal_life::is_dead(deer.root)) << "a path follower alone is no soldier";
}

TEST_F(DamageTest, HelicopterCountsOnceAndShowsItsWreckOnce) {
    mission(mode::Desert, 1);
    eng::Node* heli = scene().create_node("Helicopter");
    heli->set_tag("Helicopter");
    heli->set_position({10, 30, 5});
    heli->add_component<eng::BoxCollider>();
    auto* bomb = heli->add_component<ExplosiveObject>();
    bomb->hitPoints = 50;
    eng::Node* wreck = scene().create_node("Wreck");
    wreck->set_active(false);
    eng::Node* fire = scene().create_node("Fire", wreck);
    fire->set_active(false);
    auto* blast = heli->add_component<HeliBlast>();
    blast->destroyedHeli = wreck;
    blast->OriginalHeli = heli;
    blast->fireParticle = fire;
    step();
    bomb->ApplyDamage(60);
    bomb->ApplyDamage(60);
    seconds(0.5);
    EXPECT_EQ(Constants::killCounter, 1);
    EXPECT_EQ(calls.game_complete, 1);
    EXPECT_FALSE(heli->active_self());
    EXPECT_TRUE(wreck->active_self());
    EXPECT_TRUE(fire->active_self());
    EXPECT_EQ(wreck->position(), eng::Vec3(10, 30, 5));
    // Switching the helicopter on and off again repeats the event that shows the wreck. The wreck
    // is moved to the origin first, so a second swap would be seen as a jump back to the
    // helicopter's position.
    heli->set_active(true);
    wreck->set_position({0, 0, 0});
    heli->set_active(false);
    EXPECT_EQ(wreck->position(), eng::Vec3(0, 0, 0)) << "the swap happens once";
}

TEST_F(DamageTest, ExplosionEffectIsDetachedShownAndRemovedOnce) {
    eng::Node* drum = scene().create_node("Drum");
    drum->add_component<eng::BoxCollider>();
    auto* bomb = drum->add_component<ExplosiveObject>();
    bomb->hitPoints = 1;
    // The effect starts as a child of the drum and would vanish with it, so it has to be detached
    // before the drum is removed.
    eng::Node* effect = scene().create_node("Boom", drum);
    effect->set_active(false);
    bomb->explosionEffect = effect;
    step();
    bomb->ApplyDamage(5);
    bomb->ApplyDamage(5);
    seconds(0.5);
    eng::Node* boom = engine.find("Boom");
    ASSERT_NE(boom, nullptr);
    EXPECT_TRUE(boom->active_self());
    EXPECT_EQ(boom->parent(), nullptr);
    EXPECT_EQ(engine.find("Drum"), nullptr);
    // Five seconds after the hit the detached effect must have cleaned itself up, since nothing
    // else owns it any more.
    seconds(4.5);
    EXPECT_EQ(engine.find("Boom"), nullptr);
}

TEST_F(DamageTest, NpcRegistryAndTheLevelLogLine) {
    eng::LogCapture log;
    // Set before the character is made, because the log line is expected as soon as its components
    // are added, before any frame has run.
    Constants::levelSelected = 7;
    CharacterDamage* npc = make_npc("NPC", {0, 0, 20});
    EXPECT_TRUE(log.contains("level selected 7"));
    EXPECT_EQ(AI::registry().size(), 1u);
    step();
    kill(npc);
    // Checked without a step after the kill: the registry entry goes with the death itself, not
    // with the later removal of the node.
    EXPECT_TRUE(AI::registry().empty());
}
