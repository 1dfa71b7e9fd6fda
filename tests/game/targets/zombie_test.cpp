// Zombies: the hit rule of the mode (head hits kill, the last zombie too; body hits stagger),
// and the walker that leaves cover, comes for the player and hurts on contact.
#include "targets_fixture.h"

#include "game/player/FPSPlayer.h"
#include "game/targets/AI.h"
#include "game/targets/CharacterDamage.h"
#include "game/targets/ZombieWalker.h"
#include "game/weapon/WeaponBehavior.h"

using namespace targets_test;

namespace {

struct ZombieTest : TargetsTest {
    WeaponBehavior* gun = nullptr;
    FPSPlayer* fps = nullptr;

    struct Zombie {
        eng::Node* root = nullptr;
        eng::Node* head = nullptr;
        ZombieWalker* walker = nullptr;
        CharacterDamage* life = nullptr;
    };

    ZombieTest() {
        eng::Node* cam = scene().create_node("Main Camera");
        cam->set_position({0, 1.6f, 0});
        eng::Node* weapon = scene().create_node("Rifle");
        gun = weapon->add_component<WeaponBehavior>();
        gun->set_enabled(false); // only its hit routine is under test
        gun->mainCamTransform = cam;
        eng::Node* player = scene().create_node("FPS Player");
        player->add_component<eng::CapsuleCollider>()->center = {0, 1, 0};
        fps = player->add_component<FPSPlayer>();
        step();
    }
    // As the prefab builds one: the body capsule ("Flesh", layer 13) on the root with the walker
    // and CharacterDamage, a "Head" sphere child.
    Zombie make_zombie(const std::string& name, eng::Vec3 at) {
        Zombie z;
        z.root = scene().create_node(name);
        z.root->set_position(at);
        z.root->set_layer(13);
        z.root->set_tag("Flesh");
        z.root->add_component<eng::CapsuleCollider>()->center = {0, 0.75f, 0};
        z.root->add_component<AI>();
        z.walker = z.root->add_component<ZombieWalker>();
        z.life = z.root->add_component<CharacterDamage>();
        z.head = scene().create_node("Head", z.root);
        z.head->set_layer(13);
        z.head->set_tag("Head");
        z.head->set_local_position({0, 1.6f, 0});
        z.head->add_component<eng::SphereCollider>()->radius = 0.16f;
        return z;
    }
    void hit(eng::Node* n) {
        RaycastHit h;
        h.node = n;
        h.collider = n->get_component<eng::Collider>();
        h.point = n->position();
        h.normal = {0, 0, -1};
        gun->hitCount = 0;
        gun->HitObject(h, {0, 0, 1}, false);
    }
};

struct ZombieHitCase {
    int kills; // before the hit
    bool head; // head or body
    int kills_after;
    int banners;
    int headshots;
    int completes;
};

TEST_F(ZombieTest, OnlyHeadHitsKillAndTheLastZombieFallsToOneToo) {
    const ZombieHitCase cases[] = {
        {0, false, 0, 0, 0, 0}, // a body hit does not kill
        {0, true, 1, 1, 1, 0},  // a head hit kills and shows the banner
        {2, true, 3, 1, 1, 1},  // the last zombie: killed, and the mission is complete
        {2, false, 2, 0, 0, 0}, // the last zombie hit in the body still stands
    };
    for (const ZombieHitCase& c : cases) {
        calls = {};
        mission(mode::Zombie, 3, c.kills);
        Constants::headShotCounter = 0;
        Zombie z = make_zombie("Zombie", {0, 0, 30});
        step();
        hit(c.head ? z.head : z.root);
        const std::string where =
            std::string(c.head ? "head" : "body") + " at " + std::to_string(c.kills);
        EXPECT_EQ(Constants::killCounter, c.kills_after) << where;
        EXPECT_EQ(calls.head_shot, c.banners) << where;
        EXPECT_EQ(Constants::headShotCounter, c.headshots) << where;
        EXPECT_EQ(calls.game_complete, c.completes) << where;
        engine.destroy(z.root);
        step();
    }
}

TEST_F(ZombieTest, ABodyHitStaggersAndAHitOnTheFallenCountsNothing) {
    mission(mode::Zombie, 5);
    Zombie z = make_zombie("Zombie", {0, 0, 10});
    step();
    hit(z.root);
    EXPECT_EQ(z.walker->state(), ZombieWalker::State::Staggering);
    const eng::Vec3 at = z.root->position();
    seconds(0.3);
    EXPECT_EQ(z.root->position(), at) << "a staggering zombie holds still";
    hit(z.head);
    EXPECT_EQ(Constants::killCounter, 1);
    EXPECT_EQ(Constants::headShotCounter, 1);
}

TEST_F(ZombieTest, ItWaitsFollowsItsRouteThenClawsThePlayerUntilStopped) {
    mission(mode::Zombie, 5);
    Zombie z = make_zombie("Zombie", {0, 0, 12});
    z.walker->delay = 1;
    z.walker->route = {{6, 0, 8}};
    z.walker->damage = 5;
    z.walker->attackEvery = 1;
    step();
    seconds(0.9);
    EXPECT_EQ(z.root->position(), eng::Vec3(0, 0, 12)) << "still in cover";
    EXPECT_EQ(z.walker->state(), ZombieWalker::State::Waiting);
    seconds(3);
    EXPECT_GT(z.root->position().x, 1.0f) << "it goes round by its route";
    seconds(4);
    EXPECT_EQ(z.walker->state(), ZombieWalker::State::Attacking);
    EXPECT_LE(glm::length(eng::Vec3(z.root->position().x, 0, z.root->position().z)),
              z.walker->reach + 0.01f);
    const float before = fps->hitPoints;
    seconds(3);
    EXPECT_LT(fps->hitPoints, before - 14) << "a blow a second";
    hit(z.head);
    step();
    const float after = fps->hitPoints;
    seconds(3);
    EXPECT_EQ(fps->hitPoints, after) << "a dead zombie hurts no one";
}

} // namespace
