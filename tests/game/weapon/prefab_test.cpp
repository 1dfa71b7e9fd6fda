// The weapon prefabs of content/prefabs/weapons: each builds, passes the record check, has the
// clips and children the rules look for, and fires as its kind should in the rig.
#include "tests/game/weapon/weapon_fixture.h"

#include "game/weapon/ObjectPool.h"

namespace {

using weapontest::WeaponTest;

// Builds the shipped weapon prefabs and checks their record, clips, child nodes and sounds, then
// fires them at the fixture's wall. The order of this table is a contract: its positions serve as
// indices into weapons, as values of Constants::gunSelected and as the case numbers below, so 0 is
// the pistol, 1 the scoped rifle and 4 the shotgun. The fixture constructor queues the names and
// loads the sounds before a test calls build. Inserting a name in the middle shifts those
// meanings.
const char* kWeapons[] = {"weapons/Pistol", "weapons/SniperRifle", "weapons/AssaultRifle",
                          "weapons/BurstRifle", "weapons/PumpShotgun"};

struct Prefabs : WeaponTest {
    Prefabs() {
        audio->load_sounds(std::string(SNIPER_CONTENT_DIR) + "/sounds");
        for (const char* w : kWeapons)
            prefabWeapons.push_back(w);
    }
    WeaponBehavior* held() {
        for (eng::Node* w : weapons)
            if (w->active_self()) return w->get_component<WeaponBehavior>();
        return nullptr;
    }
};

TEST_F(Prefabs, EveryWeaponBuildsAndPassesTheRecordCheck) {
    // Capturing starts before build so that a refusal logged during creation is seen as well.
    eng::LogCapture log;
    build({});
    // A prefab that failed to build would shift the later ones, and the fixed indices at the end
    // of this test would point at the wrong weapon.
    ASSERT_EQ(weapons.size(), std::size(kWeapons)) << "a prefab did not build";
    settle();
    for (eng::Node* w : weapons) {
        SCOPED_TRACE(w->name());
        auto* wb = w->get_component<WeaponBehavior>();
        ASSERT_TRUE(wb);
        // Creation and start run at first activation; bring each one up once.
        w->set_active(true);
        step();
        EXPECT_TRUE(wb->record_ok());
        for (const char* clip : {"Fire", "Ready", "Reload"})
            EXPECT_TRUE(wb->weaponMesh->get_component<eng::Animation>()->has_clip(clip)) << clip;
        EXPECT_TRUE(wb->muzzleFlash);
        EXPECT_TRUE(wb->shellEjectPosition);
        EXPECT_FALSE(wb->fireSnd.empty());
        EXPECT_TRUE(audio->find_clip(wb->fireSnd)) << wb->fireSnd;
        EXPECT_TRUE(audio->find_clip(wb->reloadSnd)) << wb->reloadSnd;
        EXPECT_TRUE(audio->find_clip(wb->noammoSnd)) << wb->noammoSnd;
    }
    EXPECT_FALSE(log.contains("weapon FPS Player")) << "no record was refused";
    // These are the nodes that the open scope hides, looked up by name, so renaming them in the
    // prefab would break the scope.
    eng::Node* sniper = weapons[1]->find_child("Sniper");
    ASSERT_TRUE(sniper) << "index 1 is the scoped rifle";
    EXPECT_TRUE(sniper->find_child("ArmMeshes"));
    EXPECT_TRUE(sniper->find_child("All"));
    EXPECT_TRUE(weapons[0]->get_component<WeaponBehavior>()->PistolSprintAnim);
}

TEST_F(Prefabs, EachKindFiresAsItShould) {
    struct Case {
        int index;
        int hitsPerTap;
    };
    // A tap gives one hit for the pistol and the scoped rifle, three for the burst rifle and eight
    // pellets for the shotgun.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{3, 3}, Case{4, 8}}) {
        SCOPED_TRACE(kWeapons[c.index]);
        // A fresh world per case starts the hit count at zero; it has its own audio, so the sounds
        // are loaded again.
        weapontest::WeaponWorld t;
        Constants::gunSelected = c.index;
        t.audio->load_sounds(std::string(SNIPER_CONTENT_DIR) + "/sounds");
        for (const char* w : kWeapons)
            t.prefabWeapons.push_back(w);
        t.build({});
        t.settle();
        WeaponBehavior* w =
            t.weapons[static_cast<size_t>(c.index)]->get_component<WeaponBehavior>();
        ASSERT_TRUE(t.weapons[static_cast<size_t>(c.index)]->active_self());
        const int left = w->bulletsLeft;
        t.tap_fire();
        // The trigger is already up here; the wait lets the burst fire its remaining rounds.
        t.step_seconds(0.5);
        EXPECT_EQ(t.wallHits->hits, c.hitsPerTap);
        // Eight hits come from one shell, so the shotgun loses 1 round, while the burst's three
        // hits cost 3.
        EXPECT_EQ(w->bulletsLeft, left - (c.hitsPerTap == 8 ? 1 : c.hitsPerTap));
    }
}

TEST_F(Prefabs, ShellsComeFromTheWeaponPool) {
    build({});
    ASSERT_TRUE(engine.instantiate(eng::PrefabRef{"weapons/WeaponPool"}, eng::Vec3(0)));
    settle();
    auto* pool = ObjectPool::Find(engine);
    ASSERT_TRUE(pool);
    EXPECT_GT(pool->Count(0), 0);
    hold_fire(0.3); // the pistol
    // The pistol's case is entry 1 of the pool, and it is still out because its time has not run
    // out yet.
    EXPECT_EQ(pool->InUse(1), 1) << "a pistol case";
}

} // namespace
