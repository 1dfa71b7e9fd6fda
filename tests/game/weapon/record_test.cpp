// The weapon record: creation normalises it, and values that would break the weapon at run
// time are refused with the field named, the weapon then staying silent.
#include "tests/game/weapon/weapon_fixture.h"

namespace {

using weapontest::WeaponTest;

// Feeds the weapon bad numbers or missing clips and checks the two possible answers. Excess
// ammunition and reload sizes are clamped and the record stays good; values the weapon cannot run
// with make record_ok false, log the field and stop it firing. Refusals are tested in a fresh
// WeaponWorld per case, in the order build, settle, check, fire.
struct Record : WeaponTest {};

TEST_F(Record, CreationClampsAmmunitionAndReloadSize) {
    build({[](WeaponBehavior& w) {
        w.ammo = 5000;
        w.bulletsLeft = 99;
        // A reload step larger than the magazine is cut to its size: 50 becomes 30, which means a
        // whole magazine at a time.
        w.bulletsToReload = 50;
    }});
    step();
    EXPECT_EQ(weapon()->ammo, 999);
    EXPECT_EQ(weapon()->bulletsLeft, 30);
    EXPECT_EQ(weapon()->bulletsToReload, 30) << "the default record is a magazine weapon";
    EXPECT_TRUE(weapon()->record_ok());
}

TEST_F(Record, SenselessValuesAreRefusedWithTheirField) {
    // The field text must match the log word for word, since it is searched for directly after the
    // object's name.
    struct Case {
        const char* field;
        std::function<void(WeaponBehavior&)> tune;
    };
    const Case cases[] = {
        {"bulletsPerClip", [](WeaponBehavior& w) { w.bulletsPerClip = 0; }},
        {"fireRate", [](WeaponBehavior& w) { w.fireRate = -0.1f; }},
        {"fireRate", [](WeaponBehavior& w) { w.fireRate = 0; }},
        {"viewKickIncrease",
         [](WeaponBehavior& w) {
             // The increase is switched on together with the zero, so the refusal is tested while
             // the value is in use.
             w.useRecoilIncrease = true;
             w.viewKickIncrease = 0;
         }},
        {"aimDirRecoilIncrease",
         [](WeaponBehavior& w) {
             w.useRecoilIncrease = true;
             w.aimDirRecoilIncrease = 0;
         }},
        {"maxHoldTime",
         [](WeaponBehavior& w) {
             w.fireOnRelease = true;
             w.maxHoldTime = 0;
         }},
        {"projectileCount", [](WeaponBehavior& w) { w.projectileCount = 0; }},
        {"reloadTime",
         [](WeaponBehavior& w) {
             w.bulletsPerClip = 6;
             w.bulletsToReload = 1;
             w.reloadTime = 0;
         }},
        {"weaponMesh", [](WeaponBehavior& w) { w.weaponMesh = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // The capture lives for one case. If it were shared, the message from the negative
        // fireRate would also satisfy the case with zero.
        eng::LogCapture log;
        weapontest::WeaponWorld t;
        t.build({c.tune});
        t.settle();
        EXPECT_FALSE(t.weapon()->record_ok());
        EXPECT_TRUE(log.contains(std::string("Weapon 0: ") + c.field))
            << "the log names the object and field";
        // Compared with itself and not with 30, because the tuning may have changed the magazine,
        // as bulletsPerClip = 0 does.
        const int left = t.weapon()->bulletsLeft;
        t.hold_fire(0.5);
        EXPECT_EQ(t.weapon()->bulletsLeft, left) << "a refused weapon does not fire";
        EXPECT_EQ(t.wallHits->hits, 0);
    }
}

TEST_F(Record, MissingClipIsRefused) {
    for (const bool pistol : {false, true}) {
        SCOPED_TRACE(pistol);
        eng::LogCapture log;
        weapontest::WeaponWorld t;
        t.build({[&](WeaponBehavior& w) {
            w.bulletsPerClip = 6;
            w.bulletsToReload = 1;
            w.PistolSprintAnim = pistol;
        }});
        // The clip is removed after build and before settle, and is still reported, so the check
        // has to run later than build. The pistol case removes nothing: setting PistolSprintAnim
        // is enough to ask for a clip the rig lacks.
        if (!pistol)
            t.weapon()->weaponMesh->get_component<eng::Animation>()->remove_clip("Neutral");
        t.settle();
        EXPECT_FALSE(t.weapon()->record_ok());
        EXPECT_TRUE(
            log.contains(pistol ? "\"PistolSprinting\" is missing" : "\"Neutral\" is missing"));
    }
}

} // namespace
