// Shot effects: the muzzle flash fading at its rate, the flash light holding then dimming,
// shells ejected from the object pool and returned after their time, and tracers.
#include "tests/game/weapon/weapon_fixture.h"

#include "engine/render/components.h"
#include "game/weapon/ObjectPool.h"
#include "game/weapon/ShellEjection.h"

namespace {

using weapontest::WeaponTest;

// Fires a rigged weapon and checks what the shot leaves behind: flash, light, ejected shell,
// tracer, wall mark and smoke. The constructor installs dressMuzzle before a test calls build, so
// the muzzle has a renderer and a light for flash() and light() to fetch. A test then tunes the
// weapon through build, attaches extra nodes, settles, and drives the trigger through control
// while stepping frames. Components that look up their children at creation get a second on_create
// by hand when those children are added late.
struct Effects : WeaponTest {
    Effects() {
        dressMuzzle = [](eng::Node& muzzle, eng::Node& lightNode) {
            auto* r = muzzle.add_component<eng::MeshRenderer>();
            r->shading = eng::Shading::Additive;
            r->tint = {1, 0.8f, 0.5f, 0};
            lightNode.add_component<eng::Light>()->type = eng::LightType::Point;
        };
    }
    eng::MeshRenderer* flash() { return weapon()->muzzleFlash->get_component<eng::MeshRenderer>(); }
    eng::Light* light() { return weapon()->muzzleLightObj->get_component<eng::Light>(); }
};

TEST_F(Effects, FlashFadesAtItsRateAndTheLightHoldsThenDims) {
    // Semi-automatic fire matters twice here: it selects the 3.5 fade rate, and it keeps the
    // trigger held below from firing again and restarting the flash.
    build({[](WeaponBehavior& w) { w.semiAuto = true; }});
    settle();
    EXPECT_FALSE(flash()->enabled()) << "the flash is hidden until a shot";
    EXPECT_FALSE(light()->enabled());
    control->Fire(true);
    step();
    ASSERT_TRUE(flash()->enabled());
    const float alpha = flash()->get_color("_TintColor").a;
    // One frame at 3.5 per second takes 3.5 / 60, about 0.058, so a flash that starts at 0.4 may
    // already be down to 0.34.
    EXPECT_GE(alpha, 0.4f - 0.06f); // faded by one frame already
    EXPECT_LE(alpha, 0.5f);
    EXPECT_FLOAT_EQ(weapon()->muzzleFlashReduction, 3.5f) << "semi-automatic";
    EXPECT_FLOAT_EQ(light()->intensity, 8);
    step(3);
    // Three more frames take 0.175 off, which leaves at least 0.165 of alpha, so the fade is
    // measured before it can reach zero.
    EXPECT_NEAR(flash()->get_color("_TintColor").a, alpha - 3 * 3.5f / 60, 1e-4f);
    EXPECT_FLOAT_EQ(light()->intensity, 8) << "full for muzzleLightDelay";
    step_seconds(0.2);
    EXPECT_LT(light()->intensity, 8);
    // Even from 0.5 the flash is gone after 0.5 / 3.5, about 0.14 s; the longer wait is for the
    // light, which holds first and dims afterwards.
    step_seconds(0.3);
    EXPECT_FALSE(flash()->enabled());
    EXPECT_FALSE(light()->enabled());
    control->Fire(false);
}

TEST_F(Effects, ShellsComeFromThePoolAndGoBack) {
    build({[](WeaponBehavior& w) {
        w.semiAuto = true;
        w.spawnShell = true;
        w.shellDuration = 1;
        w.shellForce = 0.02f;
    }});
    eng::Node* eject = engine.scene().create_node("Eject", weapons[0]->find_child("Model"));
    eject->set_local_position({0.05f, 0.02f, 0.2f});
    weapon()->shellEjectPosition = eject;
    eng::Node* poolNode = engine.scene().create_node("Pool");
    eng::Node* shellTemplate = engine.scene().create_node("Shell", poolNode);
    // The template stays inactive and serves as the source for copies; the shell followed below is
    // the one the weapon took from the pool.
    shellTemplate->set_active(false);
    shellTemplate->add_component<eng::BoxCollider>()->size = {0.01f, 0.01f, 0.04f};
    shellTemplate->add_component<eng::Rigidbody>()->mass = 0.01f;
    shellTemplate->add_component<ShellEjection>();
    auto* pool = poolNode->add_component<ObjectPool>();
    pool->templateNodes = {shellTemplate};
    pool->prewarm = 2;
    pool->on_create(); // the template list was filled after creation
    settle();
    tap_fire();
    // Index 0 is the sole entry of templateNodes, so one shot must show as one shell in use there.
    ASSERT_EQ(pool->InUse(0), 1);
    eng::Node* shell = weapon()->shell.get();
    ASSERT_TRUE(shell);
    // The position is copied before another frame passes, since the shell is already moving and
    // the distance below is measured from here.
    const eng::Vec3 start = shell->position();
    step_seconds(0.3);
    EXPECT_GT(glm::length(shell->position() - start), 0.05f) << "the shell flies";
    // With the 0.3 s above this makes 1.3 s, past the shellDuration of 1. The raw shell pointer
    // can still be read afterwards because a returned shell is deactivated, not destroyed.
    step_seconds(1.0);
    EXPECT_EQ(pool->InUse(0), 0) << "back in the pool after shellDuration";
    EXPECT_FALSE(shell->active_self());
}

TEST_F(Effects, EveryShotDrawsATracerAndMarksTheWall) {
    build({[](WeaponBehavior& w) { w.semiAuto = true; }});
    eng::Node* tracers = engine.scene().create_node("Tracers", effects->node());
    engine.scene().create_node("Streak", tracers);
    eng::Node* marks = engine.scene().create_node("Marks", effects->node());
    eng::Node* mark = engine.scene().create_node("Mark", marks);
    effects->on_create(); // the rings were added after creation
    settle();
    tap_fire();
    EXPECT_EQ(effects->tracersShown, 1);
    EXPECT_EQ(effects->marksPlaced, 1);
    EXPECT_TRUE(mark->active_self());
    // The mark must sit half a unit in front of the wall's centre, on the side facing the shooter;
    // at the centre itself it would be buried in the wall.
    EXPECT_NEAR(mark->position().z, wall->position().z - 0.5f, 0.05f) << "on the wall's near face";
}

TEST_F(Effects, NoSmokeOrFlashInFrontOfTheScope) {
    eng::ParticleSystem* muzzleSmoke = nullptr;
    eng::ParticleSystem* barrelSmoke = nullptr;
    build({[&](WeaponBehavior& w) {
        w.semiAuto = true;
        w.useMuzzleSmoke = true;
        w.barrelSmokeShots = 1;
        w.barrelSmokeDuration = 1.5f;
        // Both smoke systems are built alike, and each pair carries the address of the local
        // pointer to fill, so the test can count particles after build returns.
        for (auto [name, out] :
             {std::pair{"Muzzle Smoke", &muzzleSmoke}, {"Barrel Smoke", &barrelSmoke}}) {
            auto* p = w.node()
                          ->scene()
                          ->create_node(name, w.node())
                          ->add_component<eng::ParticleSystem>();
            p->preset = eng::ParticleSystem::Preset::Smoke;
            // With playing on awake switched off, particles counted later have to come from a
            // shot.
            p->play_on_awake = false;
            p->emission_rate = 10;
            *out = p;
        }
        w.muzzleSmokeParticles = muzzleSmoke;
        w.barrelSmokeParticles = barrelSmoke;
    }});
    settle();
    tap_fire();
    step_seconds(1);
    EXPECT_GT(muzzleSmoke->particle_count(), 0u) << "from the hip the shot smokes";
    EXPECT_GT(barrelSmoke->particle_count(), 0u);

    // Zoom is a press and release one frame apart; the wait after it lets the scope finish
    // opening, which the assertion confirms before smoke is judged.
    control->Zoom(true);
    step();
    control->Zoom(false);
    step_seconds(0.6);
    ASSERT_TRUE(player->zoomed);
    // Under the scope neither the column still rising from the last shot nor a new one.
    muzzleSmoke->clear();
    barrelSmoke->clear();
    control->Fire(true);
    step();
    EXPECT_FALSE(flash()->enabled()) << "no muzzle flash over the lens either";
    control->Fire(false);
    // The zoom is checked on each of the 60 frames: if the scope closed part-way, the zero counts
    // below would say nothing about smoke under the scope.
    for (int i = 0; i < 60; ++i) {
        step();
        ASSERT_TRUE(player->zoomed) << i;
    }
    EXPECT_EQ(muzzleSmoke->particle_count(), 0u);
    EXPECT_EQ(barrelSmoke->particle_count(), 0u);
}

} // namespace
