// With the real gameplay screen: the last kill completes the mission, a head hit shows the
// banner, and the bullet camera hides the HUD and gives it back.
#include "targets_fixture.h"

#include "game/mission/SceneUIManager.h"
#include "game/weapon/BulletMover.h"
#include "game/weapon/WeaponBehavior.h"

using namespace targets_test;

namespace {

// Feeds hand-made raycast hits to a rifle while a SceneUIManager, built here on a canvas, stands
// where the fixture's FakeScreen was. The constructor removes that FakeScreen, wires the HUD,
// banner and rifle, and steps the engine so that the components are ready before the test body
// runs. The test then calls HitObject once per animal and reads the outcome from the Constants
// counters, the active flags of the HUD and banner, and outcome().
struct ScreenTest : TargetsTest {
    SceneUIManager* ui = nullptr;
    eng::Node* realHud = nullptr;
    eng::Node* banner = nullptr;
    WeaponBehavior* gun = nullptr;

    ScreenTest() {
        // The stand-in goes (and clears its hooks); the real screen takes its place.
        engine.destroy(screen);
        step();
        eng::Node* canvas = scene().create_node("Canvas");
        realHud = scene().create_node("PlayerUi", canvas);
        banner = scene().create_node("HeadShot", canvas);
        banner->set_active(false);
        ui = canvas->add_component<SceneUIManager>();
        ui->playerUi = realHud;
        ui->headshotImage = banner;
        // build_prefab looks this up by name, so the key has to match the name in
        // gun->bulletPrefab.
        content.prefabs["Bullet"] = [](eng::Scene& s, eng::Node* parent) {
            eng::Node* b = s.create_node("Bullet", parent);
            b->add_component<BulletMover>();
            return b;
        };
        eng::Node* cam = scene().create_node("Main Camera");
        gun = scene().create_node("Rifle")->add_component<WeaponBehavior>();
        gun->set_enabled(false);
        gun->mainCamTransform = cam;
        gun->bulletPos = cam;
        gun->bulletPrefab = eng::PrefabRef{"Bullet"};
        step();
    }
    RaycastHit hit_on(eng::Node* n) {
        RaycastHit h;
        h.node = n;
        h.collider = n->get_component<eng::Collider>();
        h.point = n->position();
        return h;
    }
};

} // namespace

TEST_F(ScreenTest, LastAnimalRidesTheBulletAndCompletesTheMission) {
    ASSERT_EQ(SceneUIManager::instance.get(), ui);
    mission(mode::Mountain, 3);
    Animal a = make_animal("Deer A", {0, 0, 8});
    Animal b = make_animal("Deer B", {3, 0, 8});
    Animal c = make_animal("Deer C", {-3, 0, 8});
    step();
    gun->HitObject(hit_on(a.head), {0, 0, 1}, false);
    EXPECT_EQ(Constants::killCounter, 1);
    EXPECT_TRUE(banner->active_self())
        << "a head hit that is not on the last target shows the banner";
    // Second kill of three: the count is still below the total, so the outcome has to stay None.
    gun->HitObject(hit_on(b.root), {0, 0, 1}, false);
    EXPECT_EQ(ui->outcome(), SceneUIManager::Outcome::None);
    gun->HitObject(hit_on(c.root), {0, 0, 1}, false);
    EXPECT_FALSE(realHud->active_self());
    // Time for the bullet ride to end; the HUD is hidden before this wait and back after it.
    seconds(3);
    EXPECT_EQ(Constants::killCounter, 3);
    EXPECT_EQ(Constants::headShotCounter, 1);
    EXPECT_EQ(ui->outcome(), SceneUIManager::Outcome::Complete);
    EXPECT_TRUE(realHud->active_self());
}
