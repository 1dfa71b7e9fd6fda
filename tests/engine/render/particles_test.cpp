/*
 * Drives the particle emitter by hand through emit, update and stop, then reads back its live
 * particles. The emitters are built with explicit seeds, and the tests that need exact lifetimes,
 * speeds or counts set them, so the results don't hang on chance. Time passes through update,
 * which also hands over the emitter's transform.
 */
#include "engine/render/particles.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

TEST(Particles, CurvesInterpolateBetweenKeysAndClamp) {
    const std::vector<ColorKey> c = {{0, {1, 0, 0, 1}}, {0.5f, {0, 1, 0, 1}}, {1, {0, 0, 1, 0}}};
    EXPECT_EQ(evaluate(c, -1), (Color{1, 0, 0, 1}));
    // 0.25 lies halfway between the keys at 0 and 0.5, where red falls from 1 to 0, hence 0.5.
    EXPECT_NEAR(evaluate(c, 0.25f).r, 0.5f, 1e-6);
    EXPECT_NEAR(evaluate(c, 0.75f).b, 0.5f, 1e-6);
    EXPECT_EQ(evaluate(c, 2), (Color{0, 0, 1, 0}));
    EXPECT_FLOAT_EQ(evaluate(std::vector<FloatKey>{{0, 1}, {1, 3}}, 0.5f), 2);
}

TEST(Particles, BurstsRatesAndTheCap) {
    ParticleDesc d;
    d.max_particles = 10;
    // Equal bounds take the randomness out of the lifetime, so each particle lives exactly 1 s.
    d.lifetime_min = d.lifetime_max = 1;
    d.play_on_start = false;
    ParticleEmitter e(d, 3);
    e.emit(25);
    EXPECT_EQ(e.alive(), 10u) << "bursts stop at max_particles";
    e.update(1.01f, Mat4(1));
    EXPECT_EQ(e.alive(), 0u) << "particles die at the end of their life";
    EXPECT_FALSE(e.active());

    e.set_rate(20);
    e.desc().max_particles = 1000;
    e.play();
    for (int i = 0; i < 25; ++i)
        e.update(0.02f, Mat4(1)); // 0.5 s at 20/s
    EXPECT_EQ(e.alive(), 10u);
    e.stop();
    // The oldest particle is now just under 1 s old. The next 0.6 s takes even the youngest past
    // 1.
    e.update(0.5f, Mat4(1));
    EXPECT_EQ(e.alive(), 10u) << "stopping lets live particles finish";
    e.update(0.6f, Mat4(1));
    EXPECT_EQ(e.alive(), 0u);
}

TEST(Particles, MoveWithGravityFadeAndStartAtTheEmitter) {
    ParticleDesc d;
    d.speed_min = d.speed_max = 0;
    d.gravity = {0, -10, 0};
    d.lifetime_min = d.lifetime_max = 2;
    d.color_over_life = {{0, {1, 1, 1, 1}}, {1, {1, 1, 1, 0}}};
    ParticleEmitter e(d, 1);
    Mat4 at(1);
    at[3] = Vec4(5, 10, 0, 1);
    // emit takes no transform, so a zero-length update must place the emitter first.
    e.update(0, at); // where it stands
    e.emit(1);
    ASSERT_EQ(e.alive(), 1u);
    EXPECT_EQ(e.particles()[0].position, Vec3(5, 10, 0));
    e.update(1, at);
    EXPECT_LT(e.particles()[0].position.y, 10);
    // After 1 s of a 2 s life, alpha is halfway from 1 to 0.
    EXPECT_NEAR(e.particles()[0].color.a, 0.5f, 1e-5);
}

TEST(Particles, SameSeedSameEffect) {
    ParticleEmitter a(particle_preset(ParticlePreset::Sparks), 9),
        b(particle_preset(ParticlePreset::Sparks), 9);
    a.emit(20), b.emit(20);
    a.update(0.1f, Mat4(1)), b.update(0.1f, Mat4(1));
    ASSERT_EQ(a.alive(), b.alive());
    for (size_t i = 0; i < a.alive(); ++i)
        EXPECT_EQ(a.particles()[i].position, b.particles()[i].position);
}

TEST(Particles, EveryPresetMakesVisibleParticles) {
    for (auto p : {ParticlePreset::MuzzleFlash, ParticlePreset::Smoke, ParticlePreset::Dust,
                   ParticlePreset::Blood, ParticlePreset::Sparks, ParticlePreset::Fire,
                   ParticlePreset::Explosion}) {
        ParticleEmitter e(particle_preset(p), 2);
        e.emit(8);
        e.update(0.01f, Mat4(1));
        ASSERT_GT(e.alive(), 0u) << int(p);
        EXPECT_GT(e.particles()[0].size, 0) << int(p);
        EXPECT_GT(e.particles()[0].color.a, 0) << int(p);
    }
}

} // namespace
} // namespace eng
