// Path soldiers and their level controller: walking, running at the first shot, attacks,
// deaths with and without a ragdoll, and the replacement limits.
#include "targets_fixture.h"

#include "engine/core/log.h"
#include "game/player/FPSPlayer.h"
#include "game/player/LeanColliderDamage.h"
#include "game/targets/ArrowObject.h"
#include "game/targets/EnemiesHandler.h"
#include "game/targets/EnemyAi.h"

using namespace targets_test;

namespace {

// Drives path soldiers built in code against a bare player node 20 units behind the origin, and
// the spawner that replaces dead soldiers. A typical test builds a soldier, steps so that the
// components start, sets Constants::fired or calls Attack() or Die() directly, then lets time
// pass. Results show up in the player's hitPoints, in the soldier's path and clips, in the
// ragdoll's velocities and in the spawner's counters. Constants, the fixture's calls and the
// EnemiesHandler instance are shared, so tests that loop over cases open a new scene and reset
// Constants each time.
struct SoldierTest : TargetsTest {
    eng::Node* player = nullptr;
    FPSPlayer* fps = nullptr;

    SoldierTest() {
        player = scene().create_node("FPS Player");
        player->set_position({0, 0, -20});
        fps = player->add_component<FPSPlayer>();
        player->add_component<LeanColliderDamage>();
        // A bare node with just the "Flesh" tag: it counts as a living soldier for the spawner but
        // has no behaviour that could disturb the test.
        content.prefabs["Soldier"] = [](eng::Scene& s, eng::Node* parent) {
            eng::Node* n = s.create_node("Soldier", parent);
            n->set_tag("Flesh");
            return n;
        };
        // Three boxes at local heights 0.5, 1.5 and 2.5. Gravity is off, so a part that was not
        // pushed keeps a velocity of exactly zero and the tests can compare with it.
        content.prefabs["Ragdoll"] = [](eng::Scene& s, eng::Node* parent) {
            eng::Node* n = s.create_node("Ragdoll", parent);
            float y = 0.5f;
            for (const char* part : {"Pelvis", "Chest", "Head"}) {
                eng::Node* p = s.create_node(part, n);
                p->set_local_position({0, y, 0});
                y += 1.0f;
                p->add_component<eng::BoxCollider>()->size = eng::Vec3(0.4f);
                p->add_component<eng::Rigidbody>()->use_gravity = false;
            }
            return n;
        };
    }

    // Builds a soldier that walks along +x at speed 1 to a waypoint 100 units away, far enough
    // that it does not arrive during a test. Passing nullptr as ragdoll leaves deadReplacement
    // unset.
    EnemyAi* make_soldier(eng::Vec3 at, const char* ragdoll = "Ragdoll") {
        eng::Node* n = scene().create_node("Path Soldier");
        n->set_position(at);
        n->set_tag("Flesh");
        auto* anim = n->add_component<eng::Animation>();
        for (const char* clip : {"walk", "run", "shoot"}) {
            // The one track keeps the scale at 1, so the clips can be played and queried by name
            // without changing the node.
            auto clips = eng::parse_clips(
                std::string(R"({"name": ")") + clip +
                    R"(", "wrap": "loop", "tracks": [{"path": "", "property": "scale", "keys": [[0, [1,1,1]], [1, [1,1,1]]]}]})",
                "test");
            anim->add_clip(clips.at(0));
        }
        auto* path = n->add_component<eng::PathFollower>();
        path->speed = 1;
        for (int i = 0; i < 2; ++i) {
            eng::Node* wp = scene().create_node("wp");
            wp->set_position(at + eng::Vec3(100.0f * static_cast<float>(i), 0, 0));
            path->waypoints.push_back(wp);
        }
        eng::Node* flash = scene().create_node("Flash", n);
        flash->set_active(false);
        eng::Node* arrow = scene().create_node("Arrow", n);
        arrow->add_component<ArrowObject>();
        arrow->add_component<eng::BoxCollider>()->is_trigger = true;
        auto* ai = n->add_component<EnemyAi>();
        ai->anim = anim;
        ai->muzzleFlash = flash;
        if (ragdoll) ai->deadReplacement = eng::PrefabRef{ragdoll};
        ai->on_create(); // the clip handle was set after creation; walk again as content would
        return ai;
    }
    // Runs 30 steps, half a second, and doubles the distance covered to get units per second. The
    // call itself uses up that time, which has to be counted in any timing that follows. It
    // measures a straight line, so a turn on the way would read too low.
    float speed_of(EnemyAi* ai) {
        const eng::Vec3 a = ai->node()->position();
        step(30);
        return glm::distance(a, ai->node()->position()) * 2;
    }
};

} // namespace

TEST_F(SoldierTest, WalksUntilThePlayersFirstShotThenRuns) {
    EnemyAi* ai = make_soldier({0, 0, 50});
    step();
    // The test does not assign player; the soldier has found the "FPS Player" node by itself.
    EXPECT_EQ(ai->player.get(), player);
    EXPECT_TRUE(ai->anim->is_playing("walk"));
    EXPECT_NEAR(speed_of(ai), 1.0f, 0.1f);
    ai->Attack();
    EXPECT_FALSE(ai->anim->is_playing("shoot")) << "no shooting before the player fired";
    EXPECT_EQ(fps->hitPoints, 100);
    Constants::fired = true; // a shot attempt, even a refused one
    step();
    EXPECT_TRUE(ai->once);
    EXPECT_TRUE(ai->anim->is_playing("run"));
    // Three times the walking speed of 1 set in make_soldier.
    EXPECT_NEAR(speed_of(ai), 3.0f, 0.2f);
}

TEST_F(SoldierTest, AttackStopsShootsTwiceAndRunsOnTwoSecondsLater) {
    EnemyAi* ai = make_soldier({0, 0, 50});
    Constants::fired = true;
    // The soldier has to see the fired flag before Attack(), which does nothing while the player
    // has not fired.
    step(2);
    ai->Attack();
    EXPECT_EQ(fps->hitPoints, 80) << "FPSPlayer and the lean collider relay: 2 x 10";
    EXPECT_TRUE(ai->muzzleFlash->active_self());
    EXPECT_TRUE(ai->anim->is_playing("shoot"));
    EXPECT_NEAR(speed_of(ai), 0.0f, 1e-3f);
    // speed_of has already used 0.5 s, so this ends 2.1 s after the attack, just past the resume
    // at 2 s.
    seconds(1.6);
    EXPECT_FALSE(ai->muzzleFlash->active_self());
    EXPECT_TRUE(ai->anim->is_playing("run"));
    // The run after an attack is slower than the first one: 2 instead of 3.
    EXPECT_NEAR(speed_of(ai), 2.0f, 0.2f);
}

TEST_F(SoldierTest, TwoAttacksASecondApartEachResumeOnTheirOwn) {
    // Each attack's resume comes 2 s after it: the first at 2 s sets it running again, the
    // second at 3 s finds it running already.
    EnemyAi* ai = make_soldier({0, 0, 50});
    auto* path = ai->get_component<eng::PathFollower>();
    Constants::fired = true;
    step(2);
    struct Moment {
        double at; // seconds after the first attack
        bool running, flash;
    };
    // At 2.3 s the second attack is just 1.3 s old, yet the soldier already runs and the flash is
    // off, because the first attack's resume has come.
    const Moment moments[] = {
        {0.5, false, true}, {1.5, false, true}, {2.3, true, false}, {3.3, true, false}};
    ai->Attack();
    double now = 0;
    for (const Moment& m : moments) {
        // Slips the second attack in at exactly 1.0 s. Going from 0.5 to 1.5, it waits 0.5 s,
        // attacks, and leaves 0.5 s for the wait below.
        if (now < 1.0 && m.at > 1.0) {
            seconds(1.0 - now);
            now = 1.0;
            ai->Attack();
        }
        seconds(m.at - now);
        now = m.at;
        EXPECT_EQ(path->moving(), m.running) << "at " << m.at << " s";
        EXPECT_EQ(ai->muzzleFlash->active_self(), m.flash) << "at " << m.at << " s";
    }
    // Still 2 after both resumes: the second one must not raise the speed again.
    EXPECT_NEAR(speed_of(ai), 2.0f, 0.2f);
    EXPECT_EQ(fps->hitPoints, 60) << "two attacks of 2 x 10";
}

TEST_F(SoldierTest, AStoppedSoldierIsNotRestartedByAPendingMoveOrALaterAttack) {
    EnemyAi* ai = make_soldier({0, 0, 50});
    Constants::fired = true;
    step(2);
    ai->Attack();
    // The head hit: path stopped, EnemyAi disabled.
    auto* path = ai->get_component<eng::PathFollower>();
    path->stop();
    ai->set_enabled(false);
    // Longer than the 2 s resume that was pending when the soldier was stopped, so a restart would
    // have shown by now.
    seconds(3);
    ai->Attack();
    seconds(3);
    EXPECT_FALSE(path->moving());
    EXPECT_EQ(fps->hitPoints, 80) << "the later attack did nothing";
}

TEST_F(SoldierTest, DieSpawnsTheNextSoldierCountsAndLeavesAPushedRagdoll) {
    // A total of two keeps the single death below from being the mission's last kill.
    mission(mode::Desert, 2, 0, 0);
    scene().create_node("Level")->add_component<FakeLevelHandler>();
    eng::Node* ctl = scene().create_node("Enemies");
    auto* spawner = ctl->add_component<EnemiesHandler>();
    eng::Node* group = scene().create_node("Level 0");
    // Starts hidden, so the later check proves that the spawner's start switched the group on.
    group->set_active(false);
    for (int i = 0; i < 3; ++i)
        scene().create_node("Spawn", group)->set_position({10.0f * static_cast<float>(i), 0, 60});
    spawner->enemiesLevelPositions = {group};
    spawner->enemiesModel = eng::PrefabRef{"Soldier"};
    EnemyAi* ai = make_soldier({0, 0, 50});
    step();
    EXPECT_TRUE(group->active_self());
    EXPECT_EQ(calls.reset_player, 1);
    EXPECT_EQ(Constants::totalEnemies, 2);
    // Fetched before Die(), which detaches the arrow from the soldier; a search under the soldier
    // would no longer find it.
    eng::Node* arrow = ai->node()->find_child("Arrow");
    ai->Die();
    // A second call before the next step, while the dead soldier's component can still be reached.
    // It must add neither a kill nor another replacement.
    ai->Die();
    EXPECT_EQ(Constants::killCounter, 1) << "a soldier dies once";
    EXPECT_EQ(spawner->totalEnemiesCreated, 1);
    ASSERT_NE(engine.find("Soldier(Clone)"), nullptr);
    // The first replacement uses spawn point 0; the points stand at x = 0, 10 and 20.
    EXPECT_EQ(engine.find("Soldier(Clone)")->position(), eng::Vec3(0, 0, 60));
    // Taken before the steps below, because the soldier and its EnemyAi are gone after them.
    eng::Node* ragdoll = ai->dead.get();
    ASSERT_NE(ragdoll, nullptr);
    EXPECT_TRUE(arrow->compare_tag("Usable"));
    EXPECT_EQ(arrow->parent(), nullptr);
    step(2);
    EXPECT_EQ(engine.find("Path Soldier"), nullptr);
    // explosionCheck (default): every part thrown away from a point 2.5 m below the player.
    for (const char* part : {"Pelvis", "Chest", "Head"}) {
        // The player is at z = -20 and the soldier at z = 50, so away from the player means +z,
        // and a source below the player adds an upward part.
        const eng::Vec3 v = ragdoll->find_child(part)->get_component<eng::Rigidbody>()->velocity();
        EXPECT_GT(v.z, 4.0f) << part;
        EXPECT_GT(v.y, 0.0f) << part;
    }
}

TEST_F(SoldierTest, WithoutExplosionOnlyTheChestIsPushedAndASoldierWithoutRagdollIsStillRemoved) {
    EnemyAi* a = make_soldier({0, 0, 50});
    a->explosionCheck = false;
    // No ragdoll prefab: Die() has nothing to spawn but must still count the kill and remove the
    // node.
    EnemyAi* b = make_soldier({5, 0, 50}, nullptr);
    step();
    a->Die();
    b->Die();
    eng::Node* ragdoll = a->dead.get();
    step(2);
    EXPECT_EQ(engine.find("Path Soldier"), nullptr) << "both are gone, ragdoll or not";
    EXPECT_GT(ragdoll->find_child("Chest")->get_component<eng::Rigidbody>()->velocity().z, 5.0f);
    // Exact zero can be expected because the parts have no gravity and the push goes to the chest
    // alone.
    EXPECT_EQ(ragdoll->find_child("Pelvis")->get_component<eng::Rigidbody>()->velocity(),
              eng::Vec3(0));
    EXPECT_EQ(Constants::killCounter, 2);
}

TEST_F(SoldierTest, AZeroPushIsSkipped) {
    EnemyAi* a = make_soldier({0, 0, 50});
    a->explosionCheck = false;
    a->player = nullptr; // the push falls back to the soldier's own position: no direction
    step();
    a->Die();
    eng::Node* ragdoll = a->dead.get();
    step(2);
    const eng::Vec3 v = ragdoll->find_child("Chest")->get_component<eng::Rigidbody>()->velocity();
    // Normalising a zero vector divides by zero and gives NaN, which would then spread through the
    // physics body. This check tells that failure apart from a merely wrong push.
    EXPECT_TRUE(eng::is_finite(v));
    EXPECT_EQ(v, eng::Vec3(0));
}

// One death as the spawner sees it: the state before InstantiateEnemy() and the count expected at
// once and after the delay.
struct SpawnCase {
    int level;
    int flesh_present; // soldiers tagged "Flesh" besides the dying one
    int already_created;
    int created_after; // totalEnemiesCreated right after the death (and 3 s later)
    int created_later;
};

TEST_F(SoldierTest, ReplacementLimits) {
    const SpawnCase cases[] = {
        {0, 2, 0, 1, 1}, // three "Flesh" with the dying one: spawns
        {0, 3, 0, 0, 0}, // four: too many
        {0, 0, 2, 2, 2}, // the level's total was already spawned
        {8, 0, 0, 0, 1}, // levels 7..9 wait 3 s
        {8, 0, 6, 6, 6},
    };
    for (const SpawnCase& c : cases) {
        // A fresh scene and reset Constants per case, since "Flesh" nodes left from the previous
        // case would be counted against the limit.
        engine.new_scene("Spawn");
        Constants::reset();
        Constants::levelSelected = c.level;
        eng::Node* ctl = scene().create_node("Enemies");
        auto* spawner = ctl->add_component<EnemiesHandler>();
        spawner->enemiesModel = eng::PrefabRef{"Soldier"};
        spawner->enemiesLevelPositions.resize(static_cast<size_t>(c.level + 1));
        eng::Node* group = scene().create_node("Group");
        // Eight points are more than the highest count used here, 6, so a refused spawn cannot be
        // due to a missing spawn point.
        for (int i = 0; i < 8; ++i)
            scene().create_node("Spawn", group);
        spawner->enemiesLevelPositions[static_cast<size_t>(c.level)] = group;
        // The extra node plays the dying soldier, which still carries its tag when the replacement
        // is decided: flesh_present 2 makes three.
        for (int i = 0; i < c.flesh_present + 1; ++i)
            scene().create_node("Other")->set_tag("Flesh");
        step();
        spawner->totalEnemiesCreated = c.already_created;
        spawner->InstantiateEnemy();
        EXPECT_EQ(spawner->totalEnemiesCreated, c.created_after)
            << "level " << c.level << " flesh " << c.flesh_present;
        // Just past the 3 s delay, so level index 8 goes from 0 to 1 here, while the cases that
        // spawned at once must not spawn again.
        seconds(3.2);
        EXPECT_EQ(spawner->totalEnemiesCreated, c.created_later)
            << "level " << c.level << " flesh " << c.flesh_present;
    }
}

TEST_F(SoldierTest, TotalsFromTheLevelDataAndALevelWithoutOneIsNotStarted) {
    struct Case {
        int level;
        std::vector<int> totals;
        int expected; // totalEnemies after the start
        bool shown;   // the level's group
    };
    // With three totals the valid indices are 0 to 2, so level 3 has none; in the last case index
    // 2 exists but holds 0.
    const Case cases[] = {{12, std::vector<int>(30, 7), 7, true},
                          {3, {2, 2, 3}, 0, false},     // past the list's end
                          {2, {2, 2, 0, 4}, 0, false}}; // an entry without a total
    for (const Case& c : cases) {
        engine.new_scene("Totals");
        Constants::reset();
        // A leftover value, so that an expected 0 shows the total was cleared and not just left
        // alone.
        Constants::totalEnemies = 9; // the previous mission's
        Constants::levelSelected = c.level;
        auto* spawner = scene().create_node("Enemies")->add_component<EnemiesHandler>();
        spawner->levelTotals = c.totals;
        eng::Node* group = scene().create_node("Group");
        group->set_active(false);
        // Every level index used has a slot in this list, so a level that does not start is
        // refused for its total and not for its group.
        spawner->enemiesLevelPositions.assign(30, {});
        spawner->enemiesLevelPositions[static_cast<size_t>(c.level)] = group;
        // Must exist before the step, as the message is logged while the spawner starts.
        eng::LogCapture log;
        step();
        EXPECT_EQ(Constants::totalEnemies, c.expected) << "level " << c.level;
        EXPECT_EQ(group->active_self(), c.shown) << "level " << c.level;
        if (!c.shown) {
            EXPECT_TRUE(log.contains("no kill total for level index " + std::to_string(c.level)));
        }
    }
}

TEST_F(SoldierTest, AReplacementWalksThePathOfItsSpawnPoint) {
    scene().create_node("Level")->add_component<FakeLevelHandler>();
    auto* spawner = scene().create_node("Enemies")->add_component<EnemiesHandler>();
    eng::Node* group = scene().create_node("Level 0");
    eng::Node* spawn = scene().create_node("Spawn", group);
    spawn->set_position({0, 0, 60});
    // The spawn point's children are the path: three points become the three waypoints checked
    // below.
    for (int i = 0; i < 3; ++i)
        scene().create_node("Point", spawn)->set_position({10.0f * static_cast<float>(i), 0, 60});
    spawner->enemiesLevelPositions = {group};
    content.prefabs["Walker"] = [](eng::Scene& s, eng::Node* parent) {
        eng::Node* n = s.create_node("Walker", parent);
        n->set_tag("Flesh");
        // The prefab brings a follower without waypoints, so those found later must come from the
        // spawner.
        n->add_component<eng::PathFollower>()->speed = 2;
        return n;
    };
    spawner->enemiesModel = eng::PrefabRef{"Walker"};
    step();
    spawner->InstantiateEnemy();
    eng::Node* soldier = engine.find("Walker(Clone)");
    ASSERT_TRUE(soldier);
    auto* path = soldier->get_component<eng::PathFollower>();
    ASSERT_TRUE(path);
    ASSERT_EQ(path->waypoints.size(), 3u);
    // At speed 2 this covers about 6 units along x, well over the 1 that is asked for.
    seconds(3);
    EXPECT_GT(soldier->position().x, 1.0f) << "it walks the spawn point's path";
}

TEST_F(SoldierTest, KillsPerLevelAndMissingLevelEntriesAreSkippedWithALogLine) {
    // Kills needed per level index, used when levelTotals is left empty, as in the spawn tests
    // above.
    const int expected[] = {2, 2, 3, 4, 4, 4, 5, 6, 6, 5, 6, 6};
    for (int level = 0; level < 12; ++level)
        EXPECT_EQ(EnemiesHandler::KillsForLevel(level), expected[level]);

    Constants::levelSelected = 4;
    eng::Node* ctl = scene().create_node("Enemies");
    auto* spawner = ctl->add_component<EnemiesHandler>();
    spawner->enemiesModel = eng::PrefabRef{"Soldier"};
    eng::Node* group = scene().create_node("Group 0");
    spawner->enemiesLevelPositions = {group}; // only level 0 has a group
    eng::LogCapture log;
    step();
    EXPECT_TRUE(log.contains("no enemy group for level index 4"));
    spawner->InstantiateEnemy();
    EXPECT_EQ(spawner->totalEnemiesCreated, 0);

    Constants::levelSelected = 0; // a group without enough spawn points
    // Drops the earlier lines, so the match below can come from the second call alone.
    log.clear();
    spawner->InstantiateEnemy();
    EXPECT_EQ(spawner->totalEnemiesCreated, 0);
    EXPECT_TRUE(log.contains("has no spawn point 0"));
}

TEST_F(SoldierTest, InAScenesWithoutTheControllerDeathsStillCount) {
    // With a total of one, this single death also completes the mission.
    mission(mode::Zombie, 1);
    EnemyAi* ai = make_soldier({0, 0, 50});
    step();
    // Also shows that spawners from earlier tests left no instance behind.
    EXPECT_FALSE(EnemiesHandler::instance);
    ai->Die();
    EXPECT_EQ(Constants::killCounter, 1);
    EXPECT_EQ(calls.game_complete, 1);
}
