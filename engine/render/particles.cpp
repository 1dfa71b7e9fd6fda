/*
 * Simulates billboard particles on the CPU and supplies the preset descriptions. update stores the
 * transform, moves and removes live particles, then spawns what the rate has earned; emit spawns
 * at once with the transform stored last. Both go through spawn_one, which enforces the cap and
 * draws from the emitter's own random stream, so the same seed and the same sequence of calls
 * repeat the same particles.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>

namespace eng {

// Expects keys in ascending t. Outside the first and last key the end colours hold, and an empty
// list gives white.
Color evaluate(const std::vector<ColorKey>& keys, float t) {
    if (keys.empty()) return Color::white();
    t = std::clamp(t, 0.0f, 1.0f);
    if (t <= keys.front().t) return keys.front().color;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].t) {
            const float span = keys[i].t - keys[i - 1].t;
            return lerp(keys[i - 1].color, keys[i].color,
                        span > 0 ? (t - keys[i - 1].t) / span : 1);
        }
    }
    return keys.back().color;
}

// Same walk as for colours, with 1 for an empty list. Explosion's sizes at t 0.65 fall between the
// keys 0.3 and 1: the fraction is 0.35 / 0.7 = 0.5, giving 2.4 metres.
float evaluate(const std::vector<FloatKey>& keys, float t) {
    if (keys.empty()) return 1;
    t = std::clamp(t, 0.0f, 1.0f);
    if (t <= keys.front().t) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].t) {
            const float span = keys[i].t - keys[i - 1].t;
            return lerp(keys[i - 1].value, keys[i].value,
                        span > 0 ? (t - keys[i - 1].t) / span : 1);
        }
    }
    return keys.back().value;
}

ParticleEmitter::ParticleEmitter(ParticleDesc desc, uint64_t seed)
    : desc_(std::move(desc)), random_(seed) {
    // Room for the full cap up front, so spawning up to it does not reallocate. A negative cap
    // reserves nothing and later refuses every spawn.
    particles_.reserve(size_t(std::max(desc_.max_particles, 0)));
    if (desc_.play_on_start) play();
}

// Restarts the duration and drops any fraction of a particle left from the last run. Live
// particles are kept.
void ParticleEmitter::play() {
    playing_ = true;
    play_time_ = 0;
    emit_accumulator_ = 0;
}

void ParticleEmitter::stop(bool clear) {
    playing_ = false;
    if (clear) particles_.clear();
}

void ParticleEmitter::emit(int n) {
    for (int i = 0; i < n; ++i)
        spawn_one();
}

void ParticleEmitter::spawn_one() {
    // Checked before any random draw, so a refused spawn leaves the random sequence where it was.
    if (int(particles_.size()) >= desc_.max_particles) return;
    Particle p;
    // Direction: uniform in a cone around the local emit direction.
    const Vec3 axis = glm::length(desc_.direction) > 0 ? glm::normalize(desc_.direction) : kUp;
    const float cos_max = std::cos(glm::radians(std::clamp(desc_.spread_degrees, 0.0f, 180.0f)));
    // Drawing the cosine evenly, not the angle, spreads directions evenly over the cone's cap
    // instead of crowding them at its axis. A spread of 60 degrees draws from 0.5 to 1; 180 draws
    // from -1 to 1, the whole sphere.
    const float cz = random_.range_float(cos_max, 1.0f);
    const float phi = random_.range_float(0, 6.2831853f);
    const float sz = std::sqrt(std::max(0.0f, 1 - cz * cz));
    // The helper must not be parallel to the axis, or the cross product would be zero and could
    // not be normalised. An axis of straight up therefore takes kRight.
    const Vec3 helper = std::abs(axis.y) < 0.99f ? kUp : kRight;
    const Vec3 u = glm::normalize(glm::cross(helper, axis)), v = glm::cross(axis, u);
    const Vec3 local_dir = axis * cz + u * (sz * std::cos(phi)) + v * (sz * std::sin(phi));
    Vec3 offset{0};
    if (desc_.spawn_radius > 0) {
        // A point in a cube; those beyond length 1 are pulled onto the unit sphere, so no offset
        // exceeds spawn_radius before the world transform.
        offset = Vec3(random_.range_float(-1, 1), random_.range_float(-1, 1),
                      random_.range_float(-1, 1));
        if (glm::length(offset) > 1) offset = glm::normalize(offset);
        offset *= desc_.spawn_radius;
    }
    p.position = Vec3(world_ * Vec4(offset, 1));
    // The 0 in w leaves out the node's translation, and normalising keeps its scale out of the
    // speed. The tiny addend avoids normalising a zero vector when the matrix flattens the
    // direction.
    const Vec3 dir = glm::normalize(Vec3(world_ * Vec4(local_dir, 0)) + Vec3(1e-9f));
    p.velocity = dir * random_.range_float(desc_.speed_min, desc_.speed_max);
    // update divides age by lifetime, so it must stay above zero.
    p.lifetime = std::max(random_.range_float(desc_.lifetime_min, desc_.lifetime_max), 1e-3f);
    p.rotation = random_.range_float(0, 360);
    p.spin = random_.range_float(-desc_.spin_degrees, desc_.spin_degrees);
    p.size = evaluate(desc_.size_over_life, 0);
    p.color = evaluate(desc_.color_over_life, 0);
    particles_.push_back(p);
}

// Particles already alive live in world space and do not follow a moved emitter; the new matrix
// affects spawns only.
void ParticleEmitter::update(float dt, const Mat4& world) {
    world_ = world;
    if (dt < 0) dt = 0;
    // Clamped so that strong drag over a long step stops a particle instead of reversing it: drag
    // 2 over 1 second would give -1. Drag 0.8 over 0.1 seconds keeps 0.92.
    const float keep = std::max(0.0f, 1 - desc_.drag * dt);
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity = p.velocity * keep + desc_.gravity * dt;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
        const float t = p.age / p.lifetime;
        p.size = evaluate(desc_.size_over_life, t);
        p.color = evaluate(desc_.color_over_life, t);
    }
    // Removing the dead before spawning frees their places under the cap within the same update.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing_) return;
    play_time_ += dt;
    // The update that reaches the duration still emits its full share below; emission ends with
    // the next one.
    if (desc_.duration > 0 && play_time_ >= desc_.duration) playing_ = false;
    emit_accumulator_ += desc_.rate * dt;
    // The tolerance keeps rounding from dropping a particle (20/s over 0.5 s is 10, not 9).
    while (emit_accumulator_ >= 1 - 1e-4f) {
        spawn_one();
        // Subtracted even when the cap refused the spawn, so a full emitter saves up no backlog to
        // release later.
        emit_accumulator_ -= 1;
    }
}

// Apart from Fire, the presets leave rate at 0 and are meant for emit(n): play() alone spawns
// nothing from them. All of them fade to alpha 0 at death.
ParticleDesc particle_preset(ParticlePreset p) {
    ParticleDesc d;
    d.play_on_start = false;
    switch (p) {
    case ParticlePreset::MuzzleFlash:
        d.max_particles = 16;
        d.lifetime_min = 0.04f, d.lifetime_max = 0.08f;
        d.speed_min = 2, d.speed_max = 6;
        d.direction = kForward, d.spread_degrees = 12;
        d.size_over_life = {{0, 0.18f}, {1, 0.35f}};
        d.color_over_life = {{0, {1, 0.9f, 0.55f, 1}}, {1, {1, 0.45f, 0.1f, 0}}};
        d.additive = true;
        break;
    case ParticlePreset::Smoke:
        d.max_particles = 96;
        d.lifetime_min = 1.2f, d.lifetime_max = 2.2f;
        d.speed_min = 0.3f, d.speed_max = 1.0f;
        // Gravity points up here, so smoke rises; against this drag its climb tends towards 0.4 /
        // 0.8 = 0.5 metres per second.
        d.spread_degrees = 35, d.gravity = {0, 0.4f, 0}, d.drag = 0.8f;
        d.size_over_life = {{0, 0.15f}, {1, 1.1f}};
        d.color_over_life = {{0, {0.75f, 0.75f, 0.72f, 0.55f}}, {1, {0.6f, 0.6f, 0.6f, 0}}};
        d.spin_degrees = 40;
        break;
    case ParticlePreset::Dust:
        d.max_particles = 64;
        d.lifetime_min = 0.6f, d.lifetime_max = 1.2f;
        d.speed_min = 1, d.speed_max = 3;
        d.spread_degrees = 50, d.gravity = {0, -2.5f, 0}, d.drag = 1.5f;
        d.size_over_life = {{0, 0.12f}, {1, 0.6f}};
        d.color_over_life = {{0, {0.62f, 0.52f, 0.38f, 0.8f}}, {1, {0.62f, 0.55f, 0.42f, 0}}};
        break;
    case ParticlePreset::Blood:
        d.max_particles = 48;
        d.lifetime_min = 0.4f, d.lifetime_max = 0.8f;
        d.speed_min = 1.5f, d.speed_max = 4;
        d.spread_degrees = 40, d.gravity = {0, -9.81f, 0};
        d.size_over_life = {{0, 0.08f}, {1, 0.14f}};
        d.color_over_life = {{0, {0.55f, 0.02f, 0.02f, 1}}, {1, {0.35f, 0.0f, 0.0f, 0}}};
        break;
    case ParticlePreset::Sparks:
        d.max_particles = 64;
        d.lifetime_min = 0.2f, d.lifetime_max = 0.5f;
        d.speed_min = 4, d.speed_max = 9;
        d.spread_degrees = 60, d.gravity = {0, -9.81f, 0};
        d.size_over_life = {{0, 0.05f}, {1, 0.02f}};
        d.color_over_life = {{0, {1, 0.95f, 0.6f, 1}}, {1, {1, 0.4f, 0.05f, 0}}};
        d.additive = true;
        break;
    case ParticlePreset::Fire:
        d.max_particles = 128;
        // At 40 per second and at most 1 second of life, about 40 particles are alive, well under
        // the cap.
        d.rate = 40;
        d.play_on_start = true;
        d.lifetime_min = 0.5f, d.lifetime_max = 1.0f;
        d.speed_min = 0.8f, d.speed_max = 1.8f;
        d.spread_degrees = 15, d.spawn_radius = 0.25f, d.gravity = {0, 1.5f, 0};
        d.size_over_life = {{0, 0.5f}, {1, 0.1f}};
        d.color_over_life = {
            {0, {1, 0.85f, 0.3f, 1}}, {0.5f, {1, 0.35f, 0.05f, 0.8f}}, {1, {0.3f, 0.05f, 0, 0}}};
        d.spin_degrees = 90;
        d.additive = true;
        break;
    case ParticlePreset::Explosion:
        d.max_particles = 160;
        d.lifetime_min = 0.6f, d.lifetime_max = 1.4f;
        d.speed_min = 3, d.speed_max = 10;
        d.spread_degrees = 180, d.gravity = {0, -1.0f, 0}, d.drag = 2.0f, d.spawn_radius = 0.5f;
        d.size_over_life = {{0, 0.8f}, {0.3f, 2.0f}, {1, 2.8f}};
        d.color_over_life = {
            {0, {1, 0.9f, 0.5f, 1}}, {0.25f, {1, 0.4f, 0.1f, 0.9f}}, {1, {0.15f, 0.12f, 0.1f, 0}}};
        d.spin_degrees = 60;
        d.additive = true;
        break;
    }
    return d;
}

} // namespace eng
