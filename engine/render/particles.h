// Particle emitters: billboard particles simulated on the CPU (so they run headless and are
// deterministic by seed); the renderer draws the live particles of each emitter it is given.
//
// An emitter spawns particles continuously (`rate` per second while playing) and in bursts
// (`emit(n)`), moves them with their velocity, gravity and drag, and colours and sizes them
// over their life. Presets give the game's effects: muzzle flash, smoke, dust, blood, sparks,
// fire, explosion.
//
//   ParticleEmitter smoke(particle_preset(ParticlePreset::Smoke), /*seed*/ 3);
//   smoke.emit(12);                        // a puff
//   smoke.update(dt, node_world_matrix);   // each frame
//   renderer.draw_particles({.emitter = &smoke, .material = smoke_mat});
#pragma once

#include "engine/core/math.h"
#include "engine/core/random.h"

#include <cstdint>
#include <vector>

namespace eng {

struct ColorKey {
    float t = 0; // 0 at birth, 1 at death
    Color color;
};
struct FloatKey {
    float t = 0;
    float value = 1;
};

struct ParticleDesc {
    int max_particles = 256;
    float rate = 0;                           // particles per second while playing
    float lifetime_min = 1, lifetime_max = 1; // seconds
    float speed_min = 1, speed_max = 1;       // metres per second
    Vec3 direction{0, 1, 0};                  // emitter-local; particles leave in a cone around it
    float spread_degrees = 20;                // half-angle of the cone; 180 = every direction
    float spawn_radius = 0;                   // particles start in a sphere of this radius
    Vec3 gravity{0, 0, 0};                    // metres per second squared, world space
    float drag = 0;                           // fraction of velocity lost per second
    std::vector<FloatKey> size_over_life{{0, 0.2f}, {1, 0.2f}}; // metres
    std::vector<ColorKey> color_over_life{{0, Color::white()}, {1, {1, 1, 1, 0}}};
    float spin_degrees = 0; // max random rotation speed per second
    bool play_on_start = true;
    float duration = 0;    // seconds of continuous emission; 0 = until stopped
    bool additive = false; // the renderer's blend: added light or alpha
};

struct Particle {
    Vec3 position{0};
    Vec3 velocity{0};
    float age = 0, lifetime = 1;  // seconds
    float rotation = 0, spin = 0; // degrees, degrees per second
    float size = 0;               // metres, from size_over_life
    Color color;                  // from color_over_life
};

enum class ParticlePreset { MuzzleFlash, Smoke, Dust, Blood, Sparks, Fire, Explosion };
ParticleDesc particle_preset(ParticlePreset p);

// Piecewise-linear lookups of the over-life curves (t clamped to 0..1).
Color evaluate(const std::vector<ColorKey>& keys, float t);
float evaluate(const std::vector<FloatKey>& keys, float t);

class ParticleEmitter {
public:
    explicit ParticleEmitter(ParticleDesc desc = {}, uint64_t seed = 1);

    const ParticleDesc& desc() const { return desc_; }
    ParticleDesc& desc() { return desc_; }

    void play();
    // Stops emitting; live particles finish their life unless `clear`.
    void stop(bool clear = false);
    bool playing() const { return playing_; }
    // Spawns `n` particles at once (capped by max_particles) at the last known transform.
    void emit(int n);
    void set_rate(float per_second) { desc_.rate = per_second; }

    // Advances `dt` seconds; `world` places the emitter (particles live in world space).
    void update(float dt, const Mat4& world);
    const std::vector<Particle>& particles() const { return particles_; }
    size_t alive() const { return particles_.size(); }
    // Alive or still emitting.
    bool active() const { return playing_ || !particles_.empty(); }

private:
    void spawn_one();

    ParticleDesc desc_;
    Random random_;
    Mat4 world_{1};
    std::vector<Particle> particles_;
    bool playing_ = false;
    float emit_accumulator_ = 0;
    float play_time_ = 0;
};

} // namespace eng
