// ParticleSystem: a billboard emitter at its node, from a preset with per-field overrides.
// The fields override the preset where set: a negative number or an empty list keeps the
// preset's value.
//
// What it does not do: collide particles with the world, or light them (they are unlit,
// blended or added).
//
//   auto* smoke = node->add_component<ParticleSystem>();
//   smoke->preset = ParticleSystem::Preset::Smoke;
//   smoke->emit(20);
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/ids.h"
#include "engine/render/particles.h"

#include <memory>
#include <string_view>

namespace eng {

class RenderSystem;
class TypeRegistry;

class ParticleSystem : public Component {
public:
    enum class Preset { None, MuzzleFlash, Smoke, Dust, Blood, Sparks, Fire, Explosion };

    Preset preset = Preset::None;
    float emission_rate = -1; // per second
    int max_particles = -1;   // -1: the preset's; content: at most kMaxParticles
    static constexpr int kMaxParticles = 100000;
    float lifetime = -1;                  // seconds
    float speed = -1;                     // metres per second
    float spread = -1;                    // half-angle, degrees
    float start_size = -1, end_size = -1; // metres
    bool use_colors = false;              // start_color and end_color replace the preset's
    Color start_color = Color::white();
    Color end_color{1, 1, 1, 0};
    Vec3 gravity{0};
    bool use_gravity = false; // `gravity` replaces the preset's
    float drag = -1;
    float duration = -1;          // seconds; 0 runs until stopped
    int additive = -1;            // -1 preset, 0 alpha blend, 1 added light
    Color color = Color::white(); // "_TintColor" over every particle
    bool play_on_awake = true;
    bool loop = true; // false: stops after `duration`, or after one second when that is 0
    int seed = 1;

    void play();
    void stop();
    void clear(); // stops and removes every live particle
    void emit(int count);
    void set_emission_rate(float per_second);
    float get_emission_rate() const;
    bool is_playing() const;
    size_t particle_count() const;
    Color get_color(std::string_view property) const;
    void set_color(std::string_view property, Color c);

    // The emitter (built on first use from the fields).
    ParticleEmitter& emitter();
    const ParticleEmitter* emitter_if_built() const { return emitter_.get(); }

    void on_start() override;
    void on_destroy() override;

private:
    friend class RenderSystem;
    ParticleDesc resolved_desc() const;
    std::unique_ptr<ParticleEmitter> emitter_;
    float played_for_ = 0;
    MaterialId material_;
};

// Its content fields, by the names above; operations play, stop, clear, emit (int).
void register_particle_system(TypeRegistry& reg);

} // namespace eng
