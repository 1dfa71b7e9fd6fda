// Hit resolution: the mode rules on layer 13, the headshot rule, the bullet camera's hand-off,
// props, and the impact-effect limits.
#include "targets_fixture.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "game/player/WeaponEffects.h"
#include "game/targets/CharacterDamage.h"
#include "game/targets/DamageableProp.h"
#include "game/targets/EnemyAi.h"
#include "game/targets/ExplosiveObject.h"
#include "game/weapon/BulletMover.h"
#include "game/weapon/WeaponBehavior.h"

using namespace targets_test;

namespace {

// A rifle whose HitObject is called with hand-made hits, so the rules that follow a hit are tested
// without aiming, firing or ray casts. The constructor registers the bullet template and wires the
// camera, muzzle and effects; each test then sets up its own mission and targets.
struct HitTest : TargetsTest {
    WeaponBehavior* gun = nullptr;
    WeaponEffects* fx = nullptr;
    eng::Node* cam = nullptr;
    eng::Node* muzzle = nullptr;

    HitTest() {
        content.prefabs["Bullet"] = [](eng::Scene& s, eng::Node* parent) {
            eng::Node* b = s.create_node("Bullet", parent);
            // A trigger overlaps the animal's body without being stopped by it, and the kinematic
            // body below leaves the flight to BulletMover and not to the physics.
            b->add_component<eng::SphereCollider>()->is_trigger = true;
            b->get_component<eng::SphereCollider>()->radius = 0.05f;
            auto* body = b->add_component<eng::Rigidbody>();
            body->is_kinematic = true;
            body->use_gravity = false;
            b->add_component<BulletMover>();
            eng::Node* camera = s.create_node("Camera", b);
            // The flight tests read the "Finish" parameter from this animator.
            camera->add_component<eng::Animator>()->parameters = {"Finish"};
            return b;
        };
        cam = scene().create_node("Main Camera");
        cam->set_position({0, 1.6f, 0});
        muzzle = scene().create_node("BulletPos", cam);
        eng::Node* fxNode = scene().create_node("Effects");
        eng::Node* marks = scene().create_node("Marks", fxNode);
        for (int i = 0; i < 4; ++i)
            scene().create_node("Mark", marks);
        fx = fxNode->add_component<WeaponEffects>();
        eng::Node* weapon = scene().create_node("Rifle");
        gun = weapon->add_component<WeaponBehavior>();
        gun->set_enabled(false); // only its hit routine is under test
        gun->mainCamTransform = cam;
        gun->bulletPos = muzzle;
        gun->bulletPrefab = eng::PrefabRef{"Bullet"};
        gun->WeaponEffectsComponent = fx;
        step();
    }

    // Builds the hit a ray cast along +z would report: the normal points back at the shooter, and
    // is_trigger follows the node's collider. A node without a collider gives a null collider and
    // a false is_trigger.
    RaycastHit hit_on(eng::Node* n, eng::Vec3 point) {
        RaycastHit h;
        h.node = n;
        h.collider = n->get_component<eng::Collider>();
        h.point = point;
        h.normal = {0, 0, -1};
        h.is_trigger = h.collider && h.collider->is_trigger;
        return h;
    }
    // One complete shot with a single hit, 1 m above the target's origin and half a metre in front
    // of it. It clears hitCount, which limits the effects per shot; tests that call HitObject
    // directly stay within the same shot. A true second_cast marks a hit beyond water.
    void shoot(eng::Node* n, bool second_cast = false) {
        gun->hitCount = 0;
        gun->HitObject(hit_on(n, n->position() + eng::Vec3(0, 1, -0.5f)), {0, 0, 1}, second_cast);
    }
    // Returns null when no bullet is in the scene, which is the normal state until the last
    // Mountain animal is hit.
    BulletMover* bullet() {
        eng::Node* b = engine.find("Bullet(Clone)");
        return b ? b->get_component<BulletMover>() : nullptr;
    }
    // Counts every bullet, because find() would hide a second one behind the first.
    int bullets() {
        int n = 0;
        engine.for_each_node(false, [&](const eng::Node& node) {
            n += node.name() == "Bullet(Clone)";
            return true;
        });
        return n;
    }
};

} // namespace

// With a total of 3, the first two hits kill directly. At the third the count is 2, one short of
// the total, so the hit launches the bullet and leaves both the count and the animal alone until
// it arrives.
TEST_F(HitTest, MountainBodyHitsKillUntilTheLastWhichRidesTheBullet) {
    mission(mode::Mountain, 3);
    Animal a = make_animal("Deer A", {-5, 0, 40});
    Animal b = make_animal("Deer B", {0, 0, 40});
    Animal c = make_animal("Deer C", {5, 0, 40});
    step();
    shoot(a.root);
    EXPECT_EQ(Constants::killCounter, 1);
    shoot(b.root);
    EXPECT_EQ(Constants::killCounter, 2);
    shoot(c.root);
    EXPECT_EQ(Constants::killCounter, 2) << "the bullet kills the last animal when it arrives";
    ASSERT_NE(bullet(), nullptr);
    EXPECT_TRUE(bullet()->fire);
    EXPECT_FALSE(hud->active_self()) << "the HUD is hidden while the bullet flies";
    EXPECT_FALSE(c.anim->is_playing("Death"));
}

TEST_F(HitTest, BulletFliesTenThenTwentyEightMetresPerSecondAndFinishesUnderTwoMetres) {
    mission(mode::Mountain, 1);
    Animal deer = make_animal("Deer", {0, 0, 40});
    step();
    // The point lies at the muzzle's height of 1.6 m, so the flight is exactly 40 m straight along
    // z.
    gun->HitObject(hit_on(deer.root, {0, 1.6f, 40}), {0, 0, 1}, false);
    BulletMover* b = bullet();
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->targetDistance, 40.0f, 1e-3f);
    // The first half, 20 m at 10 m/s, takes two seconds. Half a second at 28 m/s adds 14 m, giving
    // 34 with 6 m still to go, so "Finish" is not set yet. The last 6 m take about 0.2 s, and the
    // bullet then rests on the target point without flying past it.
    seconds(1);
    EXPECT_NEAR(b->node()->position().z, 10.0f, 0.3f);
    seconds(1);
    EXPECT_NEAR(b->node()->position().z, 20.0f, 0.5f);
    seconds(0.5);
    EXPECT_NEAR(b->node()->position().z, 34.0f, 0.8f) << "28 m/s for the second half";
    auto* animator = b->node()->find_child("Camera")->get_component<eng::Animator>();
    EXPECT_FALSE(animator->get_bool("Finish"));
    seconds(0.5);
    EXPECT_TRUE(animator->get_bool("Finish"));
    EXPECT_NEAR(b->node()->position().z, 40.0f, 1e-3f);
}

// The hand-off: however the bullet's flight goes, the animal it was fired at dies exactly
// once, the HUD comes back and the mission completes exactly once.
struct HandOffCase {
    const char* name;
    bool aim_at_body;   // the bullet passes through the animal's "AnimalFlesh" body
    bool killed_on_way; // the animal was already killed by the time the bullet arrives
};

TEST_F(HitTest, BulletHandOffKillsOnceAndGivesTheHudBack) {
    const HandOffCase cases[] = {
        {"through the body", true, false},
        {"misses the body (head only)", false, false},
        {"animal killed before arrival", false, true},
    };
    for (const HandOffCase& c : cases) {
        calls = {};
        hud->set_active(true);
        // One kill of two is already made, so this animal is the last and its hit goes to the
        // bullet.
        mission(mode::Mountain, 2, 1);
        Animal deer = make_animal(std::string("Deer ") + c.name, {0, 0, 12});
        step();
        // The body point is on the near side of the deer at chest height. The other point is
        // higher and farther back, so that flight ends without touching the body and the kill has
        // to come from the arrival itself.
        const eng::Vec3 point = c.aim_at_body ? eng::Vec3(0, 1, 11.5f) : eng::Vec3(0, 2.2f, 12.4f);
        gun->HitObject(hit_on(c.aim_at_body ? deer.root : deer.head, point), {0, 0, 1}, false);
        ASSERT_TRUE(BulletMover::in_flight()) << c.name;
        // This kill already brings the count to 2 and completes the mission. The bullet must add
        // nothing when it arrives, but it still has to end its flight and bring the HUD back.
        if (c.killed_on_way) deer.handler->KillAnimal();
        // The 12 m flight needs about 0.8 s (6 m at 10 m/s, 6 m at 28 m/s), so three seconds cover
        // it with room to spare.
        seconds(3);
        EXPECT_FALSE(BulletMover::in_flight()) << c.name;
        EXPECT_EQ(Constants::killCounter, 2) << c.name;
        EXPECT_EQ(calls.game_complete, 1) << c.name;
        EXPECT_TRUE(hud->active_self()) << c.name;
        EXPECT_TRUE(deer.anim->is_playing("Death")) << c.name;
        engine.destroy(deer.root);
        // A bullet left over from this row would be found under the same name in the next one.
        if (eng::Node* b = engine.find("Bullet(Clone)")) engine.destroy(b);
        step();
    }
}

TEST_F(HitTest, WhileTheBulletFliesFurtherHitsSpawnNoSecondBullet) {
    mission(mode::Mountain, 2, 1);
    Animal a = make_animal("Deer A", {0, 0, 30});
    Animal b = make_animal("Deer B", {8, 0, 30});
    step();
    shoot(a.root);
    step();
    shoot(a.root);
    // Deer B must not die directly here: that would raise the count to 2, and the arriving bullet
    // would then make it 3.
    shoot(b.root);
    EXPECT_EQ(bullets(), 1);
    EXPECT_FALSE(b.anim->is_playing("Death"));
    seconds(5);
    EXPECT_EQ(Constants::killCounter, 2);
    EXPECT_EQ(calls.game_complete, 1);
}

TEST_F(HitTest, WithoutABulletTemplateTheLastAnimalDiesAtOnce) {
    mission(mode::Mountain, 1);
    // An empty template means no bullet can be spawned. The hit must then kill on the spot, or the
    // mission could never end, and the HUD must not be hidden because no flight would bring it
    // back.
    gun->bulletPrefab = {};
    Animal deer = make_animal("Deer", {0, 0, 30});
    step();
    // Capturing starts just before the shot, so the message must come from the hit itself.
    eng::LogCapture log;
    shoot(deer.root);
    EXPECT_EQ(Constants::killCounter, 1);
    EXPECT_EQ(calls.game_complete, 1);
    EXPECT_TRUE(hud->active_self());
    EXPECT_TRUE(log.contains("no bullet camera"));
}

// Head hits: (mode, kills before, total, expected banner calls, kills after, headshots after)
struct HeadCase {
    const char* mode;
    int kills;
    int total;
    int banners;
    int kills_after;
};

TEST_F(HitTest, HeadHitsOnAnimalsCountHeadshotsAndShowTheBannerUnlessLast) {
    const HeadCase cases[] = {
        {mode::Mountain, 0, 3, 1, 1}, // kills, banner
        {mode::Mountain, 1, 3, 0, 2}, // kills the second to last: counted first, so no banner
        {mode::Zombie, 0, 3, 1, 0},   // layer 13 does nothing in this mode; the banner still shows
    };
    // The kill is counted before the banner is decided. From 0 of 3 the count becomes 1 and the
    // banner shows; from 1 of 3 it becomes 2, one short of the total, and the banner is held back.
    // The headshot itself is counted in all three rows.
    for (const HeadCase& c : cases) {
        calls = {};
        mission(c.mode, c.total, c.kills);
        Constants::headShotCounter = 0;
        Animal deer =
            make_animal(std::string("Deer ") + c.mode + std::to_string(c.kills), {0, 0, 30});
        step();
        gun->HitObject(hit_on(deer.head, deer.head->position()), {0, 0, 1}, false);
        EXPECT_EQ(calls.head_shot, c.banners) << c.mode << " " << c.kills;
        EXPECT_EQ(Constants::killCounter, c.kills_after) << c.mode << " " << c.kills;
        EXPECT_EQ(Constants::headShotCounter, 1) << c.mode << " " << c.kills;
        engine.destroy(deer.root);
        step();
    }
}

TEST_F(HitTest, ACorpsePaysNoHeadshot) {
    mission(mode::Mountain, 5);
    Animal deer = make_animal("Deer", {0, 0, 30});
    step();
    // Dead before the shot, so the head hit must add neither a headshot nor a second kill.
    deer.handler->KillAnimal();
    gun->HitObject(hit_on(deer.head, deer.head->position()), {0, 0, 1}, false);
    EXPECT_EQ(Constants::headShotCounter, 0);
    EXPECT_EQ(calls.head_shot, 0);
    EXPECT_EQ(Constants::killCounter, 1);
}

TEST_F(HitTest, DesertStandingAnimalFleesThenDiesWhileRunning) {
    mission(mode::Desert, 4);
    Animal deer = make_animal("Deer", {0, 0, 30}, Kind::Fleeing);
    step();
    shoot(deer.root);
    EXPECT_TRUE(deer.path->enabled());
    EXPECT_TRUE(deer.anim->is_playing("Run"));
    EXPECT_EQ(Constants::killCounter, 0) << "the first hit only scares it off";
    // Half a second of running puts the deer in motion, so the second hit is judged as one on a
    // running animal.
    seconds(0.5);
    shoot(deer.root);
    EXPECT_EQ(Constants::killCounter, 1);
    EXPECT_TRUE(deer.anim->is_playing("Death"));
    // The comparison below is exact: once killed, the deer may not drift along its path at all.
    const eng::Vec3 at = deer.root->position();
    seconds(1);
    EXPECT_EQ(deer.root->position(), at);
}

TEST_F(HitTest, DesertChargerIsProvokedThenLosesTenPerBodyHitAndDiesFromAChildZone) {
    mission(mode::Desert, 4);
    Animal bear = make_animal("Bear", {0, 0, 30}, Kind::Charger);
    step();
    // This hit only provokes the bear and costs it no health. The next two take 10 each, from 100
    // to 80.
    shoot(bear.root);
    EXPECT_TRUE(bear.attack->bool_startAttack) << "the first hit provokes it";
    EXPECT_EQ(bear.health->m_health, 100);
    shoot(bear.root);
    shoot(bear.root);
    EXPECT_EQ(bear.health->m_health, 80);
    // The head carries its own AnimalHandler: a hit there while it charges kills it at once.
    gun->HitObject(hit_on(bear.head, bear.head->position()), {0, 0, 1}, true);
    // The bear still had 80 health, so the head kill goes past the health bar. The hits on the
    // dead bear below then have to leave the count at 1.
    EXPECT_EQ(Constants::killCounter, 1);
    EXPECT_FALSE(bear.attack->bool_startAttack);
    shoot(bear.root);
    gun->HitObject(hit_on(bear.head, bear.head->position()), {0, 0, 1}, true);
    EXPECT_EQ(Constants::killCounter, 1) << "a dead charger counts once";
    EXPECT_FALSE(bear.attack->bool_startAttack) << "and is not provoked again";
}

TEST_F(HitTest, DesertChildZoneOfAnIdleChargerProvokesIt) {
    mission(mode::Desert, 4);
    Animal bear = make_animal("Bear", {0, 0, 30}, Kind::Charger);
    step();
    // The same head hit that kills a charging bear only wakes an idle one, so the rule depends on
    // whether the charge has begun.
    gun->HitObject(hit_on(bear.head, bear.head->position()), {0, 0, 1}, true);
    EXPECT_TRUE(bear.attack->bool_startAttack);
    EXPECT_EQ(Constants::killCounter, 0);
}

// Soldiers as the prefabs build them: a path soldier's root is its body collider ("Flesh",
// layer 13) with the path follower and EnemyAi, its "Head" a child; an NPC character carries
// CharacterDamage with its "Head" a child.
struct SoldierHit : HitTest {
    // The parts of one soldier the tests look at; the scene owns the nodes and components, and
    // these are plain pointers that must not be used after the soldier is removed.
    struct PathSoldier {
        eng::Node* root = nullptr;
        eng::Node* head = nullptr;
        eng::PathFollower* path = nullptr;
        EnemyAi* ai = nullptr;
    };
    // Builds a soldier that walks from its starting point to a second waypoint 10 m farther along
    // z. The body and the head have separate colliders, so a test can hit either one.
    PathSoldier path_soldier(eng::Vec3 at) {
        PathSoldier s;
        s.root = scene().create_node("Path Soldier");
        s.root->set_position(at);
        s.root->set_layer(13);
        s.root->set_tag("Flesh");
        s.path = s.root->add_component<eng::PathFollower>();
        for (int i = 0; i < 2; ++i) {
            eng::Node* wp = scene().create_node("wp");
            wp->set_position(at + eng::Vec3(0, 0, 10.0f * static_cast<float>(i)));
            s.path->waypoints.push_back(wp);
        }
        s.ai = s.root->add_component<EnemyAi>();
        s.root->add_component<eng::CapsuleCollider>();
        s.head = scene().create_node("Head", s.root);
        s.head->set_layer(13);
        s.head->set_tag("Head");
        s.head->add_component<eng::SphereCollider>();
        return s;
    }
    // This character has a collider only on its head and neither an EnemyAi nor a path, so a head
    // hit has to find the CharacterDamage on the parent node.
    std::pair<CharacterDamage*, eng::Node*> npc() {
        eng::Node* n = scene().create_node("NPC");
        auto* damage = n->add_component<CharacterDamage>();
        eng::Node* head = scene().create_node("Head", n);
        head->set_layer(13);
        head->set_tag("Head");
        head->add_component<eng::SphereCollider>();
        return {damage, head};
    }
};

TEST_F(SoldierHit, AHeadHitKillsAPathSoldierOnceAndTheLastEndsTheMission) {
    // A level of path soldiers and nothing else must be winnable by head hits.
    for (bool last : {false, true}) {
        calls = {};
        // The total is 3: with no kills before, this is an ordinary soldier; with two before, it
        // is the last.
        mission(mode::Desert, 3, last ? 2 : 0);
        Constants::headShotCounter = 0;
        PathSoldier s = path_soldier({0, 0, 40});
        step();
        gun->HitObject(hit_on(s.head, s.head->position()), {0, 0, 1}, false);
        // The death takes effect at once, but the node is still there until the next frame. That
        // gap is why a second head hit can reach a dying soldier and has to be ignored.
        EXPECT_TRUE(s.ai->dying());
        EXPECT_FALSE(s.ai->enabled());
        EXPECT_FALSE(s.path->moving());
        // A second head hit on the dying soldier pays nothing more.
        gun->HitObject(hit_on(s.head, s.head->position()), {0, 0, 1}, false);
        EXPECT_EQ(Constants::killCounter, last ? 3 : 1) << "counted once";
        EXPECT_EQ(Constants::headShotCounter, 1);
        EXPECT_EQ(calls.head_shot, 1) << "the banner, on the last one too";
        EXPECT_EQ(calls.game_complete, last ? 1 : 0);
        step();
        EXPECT_FALSE(engine.find("Path Soldier")) << "removed";
    }
}

TEST_F(SoldierHit, TheLastTargetsHeadHitIsSparedOnlyInMountain) {
    // Mountain's last target is finished by the bullet camera; elsewhere the last soldier or
    // zombie falls to a head hit like any other.
    struct Case {
        const char* mode;
        bool dies;
    };
    for (const Case& c :
         {Case{mode::Desert, true}, Case{mode::Zombie, true}, Case{mode::Mountain, false}}) {
        calls = {};
        mission(c.mode, 4, 3);
        Constants::headShotCounter = 0;
        auto [damage, head] = npc();
        step();
        gun->HitObject(hit_on(head, head->position()), {0, 0, 1}, false);
        // A head hit deals 1000 damage, so 100 - 1000 = -900. In Mountain the last target keeps
        // its full 100.
        EXPECT_EQ(damage->hitPoints, c.dies ? -900.0f : 100.0f) << c.mode;
        EXPECT_EQ(Constants::killCounter, c.dies ? 4 : 3) << c.mode;
        EXPECT_EQ(calls.game_complete, c.dies ? 1 : 0) << c.mode;
        EXPECT_EQ(calls.head_shot, c.dies ? 1 : 0) << c.mode;
        // The headshot is counted in all three modes, even in Mountain, where the target survives
        // and no banner shows.
        EXPECT_EQ(Constants::headShotCounter, 1) << c.mode;
        // A killed character is removed by its own death; the survivor has to be taken away here
        // so that it does not stay in the scene for later rows.
        if (!c.dies) engine.destroy(damage->node());
        step();
    }
}

// The soldier moves with the same kind of path follower as a fleeing animal, but a body hit in
// Desert must neither stop it nor kill it nor switch its EnemyAi off.
TEST_F(SoldierHit, ADesertBodyHitLeavesAPathSoldierOnItsWay) {
    mission(mode::Desert, 3);
    PathSoldier s = path_soldier({0, 0, 40});
    step();
    const eng::Vec3 before = s.root->position();
    shoot(s.root);
    seconds(1);
    EXPECT_TRUE(s.path->moving()) << "not paused";
    EXPECT_GT(glm::distance(s.root->position(), before), 0.5f);
    EXPECT_TRUE(s.ai->enabled());
    EXPECT_FALSE(s.ai->dying());
    EXPECT_EQ(Constants::killCounter, 0);
}

TEST_F(HitTest, BeyondWaterTheDispatchRunsButNoHeadshotOrEffects) {
    mission(mode::Mountain, 5);
    Animal deer = make_animal("Deer", {0, 0, 30});
    step();
    // The last argument marks the hit as beyond water: the kill is still made, but the headshot
    // count and the impact effect are skipped.
    gun->HitObject(hit_on(deer.head, deer.head->position()), {0, 0, 1}, true);
    EXPECT_EQ(Constants::killCounter, 1);
    EXPECT_EQ(Constants::headShotCounter, 0);
    EXPECT_EQ(fx->impactsShown, 0);
}

TEST_F(HitTest, FleshShowsAtMostThreeImpactsPerShotAndTriggersLeaveNoMark) {
    eng::Node* body = scene().create_node("Soldier");
    body->set_tag("Flesh");
    body->add_component<eng::CapsuleCollider>();
    eng::Node* cloth = scene().create_node("Flag");
    cloth->add_component<eng::BoxCollider>()->is_trigger = true;
    eng::Node* wall = scene().create_node("Wall");
    wall->add_component<eng::BoxCollider>();
    step();
    // Cleared once and not through shoot(), which would start a new shot for each pellet and so
    // never reach the limit.
    gun->hitCount = 0;
    for (int pellet = 0; pellet < 9; ++pellet)
        gun->HitObject(hit_on(body, {0, 1, 0}), {0, 0, 1}, false);
    // Nine pellets on the "Flesh" tag show three impacts and leave no marks.
    EXPECT_EQ(fx->impactsShown, 3);
    EXPECT_EQ(fx->marksPlaced, 0);
    gun->HitObject(hit_on(cloth, {0, 1, 0}), {0, 0, 1}, false);
    // The same shot goes on, with the flesh limit already reached, and the untagged flag still
    // gets its impact. As a trigger it gets no mark, while the solid wall below does.
    EXPECT_EQ(fx->impactsShown, 4);
    EXPECT_EQ(fx->marksPlaced, 0);
    gun->HitObject(hit_on(wall, {0, 1, 0}), {0, 0, 1}, false);
    EXPECT_EQ(fx->marksPlaced, 1);
}

TEST_F(HitTest, ACarCountsOnItsFirstHitOnly) {
    mission(mode::Desert, 2);
    eng::Node* car = scene().create_node("Car");
    car->set_tag("Car");
    car->add_component<eng::BoxCollider>();
    // Enough hit points that the two shots do not blow the car up, so the count can come only from
    // the hit rule.
    car->add_component<ExplosiveObject>()->hitPoints = 1000;
    step();
    shoot(car);
    shoot(car);
    EXPECT_EQ(Constants::killCounter, 1);
    // The first hit takes the "Car" tag away, and without it the second hit no longer matches the
    // rule.
    EXPECT_TRUE(car->compare_tag("Untagged"));
}

TEST_F(HitTest, AHitPushesAFallingBodyAlongTheShot) {
    eng::Node* crate = scene().create_node("Crate");
    crate->add_component<eng::BoxCollider>();
    auto* body = crate->add_component<eng::Rigidbody>();
    body->use_gravity = true;
    eng::Node* floater = scene().create_node("Balloon");
    floater->set_position({5, 0, 0});
    floater->add_component<eng::BoxCollider>();
    auto* light = floater->add_component<eng::Rigidbody>();
    light->use_gravity = false;
    // With no gravity in the world neither body falls, so any velocity comes from the shot. The
    // push depends on the body's use_gravity flag and not on whether it is really falling.
    physics->set_gravity({0, 0, 0});
    step();
    gun->force = 200;
    gun->HitObject(hit_on(crate, crate->position()), {0, 0, 1}, false);
    gun->HitObject(hit_on(floater, floater->position()), {0, 0, 1}, false);
    // Three frames last 0.05 s, so at least one 0.02 s physics step has run before the velocities
    // are read.
    step(3);
    EXPECT_GT(body->velocity().z, 1.0f) << "force 200 over one 0.02 s step gives an impulse of 2";
    EXPECT_NEAR(light->velocity().z, 0.0f, 1e-4f) << "a body without gravity is not pushed";
}

namespace {

// A damageable prop of one kind that records the damage it was given.
struct RecordingProp : eng::Component, DamageableProp {
    // Set by the test after the component is added, so it has to be read at the moment of the hit.
    Kind kind = Kind::Breakable;
    // One entry for each call, so a prop damaged twice by one shot would be caught too.
    std::vector<float> taken;
    Kind prop_kind() const override { return kind; }
    void ApplyDamage(float damage) override { taken.push_back(damage); }
};

} // namespace

TEST_F(HitTest, PropsTakeTheShotByLayerInTheRulesOrder) {
    using Kind = DamageableProp::Kind;
    // (layer, props on the object, which of them take the damage)
    struct Case {
        const char* name;
        int layer;
        std::vector<Kind> props;
        std::vector<bool> damaged;
    } cases[] = {
        {"breakable on layer 1", 1, {Kind::Breakable}, {true}},
        {"an apple is not hit on layer 1", 1, {Kind::AppleFall}, {false}},
        {"apple and breakable both on layer 0",
         0,
         {Kind::AppleFall, Kind::Breakable},
         {true, true}},
        {"breakable before a mine", 0, {Kind::Mine, Kind::Breakable}, {false, true}},
        {"a mine alone", 0, {Kind::Mine}, {true}},
        {"no prop on the target layer", 13, {Kind::Breakable}, {false}},
    };
    gun->damage = 40;
    // On layer 1 only the breakable is hit. On layer 0 an apple does not keep the breakable from
    // being hit as well, while a mine takes damage only when no breakable is there, even though
    // the mine was added first. On layer 13 props are left alone.
    for (const Case& c : cases) {
        eng::Node* n = scene().create_node(c.name);
        n->set_position({0, 0, 10});
        n->set_layer(c.layer);
        n->add_component<eng::BoxCollider>();
        std::vector<RecordingProp*> props;
        for (Kind k : c.props) {
            props.push_back(n->add_component<RecordingProp>());
            props.back()->kind = k;
        }
        shoot(n);
        for (size_t i = 0; i < props.size(); ++i) {
            EXPECT_EQ(props[i]->taken.size(), c.damaged[i] ? 1u : 0u) << c.name << " prop " << i;
            if (c.damaged[i] && !props[i]->taken.empty()) {
                // The gun's damage of 40 reaches the prop unchanged.
                EXPECT_EQ(props[i]->taken[0], 40) << c.name;
            }
        }
    }
}
