/*
 * Turns the component's override fields into one ParticleDesc and drives a ParticleEmitter built
 * from it on first use. Play, stop, clear and emit go through emitter(), so any of them may build
 * it; the const queries answer without building. RenderSystem advances the emitter each frame, and
 * the tint stays outside the particles, on the material.
 */
#include "engine/render/particle_system.h"

#include "engine/core/node.h"
#include "engine/core/registry.h"
#include "engine/render/render_system.h"

#include <algorithm>

namespace eng {

// Starts from the preset and replaces what the fields set. Preset has None in front, so its values
// sit one above ParticlePreset: Smoke is 2 here and 1 there.
ParticleDesc ParticleSystem::resolved_desc() const {
    ParticleDesc d =
        preset == Preset::None ? ParticleDesc{} : particle_preset(ParticlePreset(int(preset) - 1));
    if (emission_rate >= 0) d.rate = emission_rate;
    if (max_particles >= 0) d.max_particles = max_particles;
    // One number becomes a spread around it: a lifetime of 2 gives 1.6 to 2.4 seconds, and a speed
    // of 10 gives 7 to 13.
    if (lifetime >= 0) d.lifetime_min = lifetime * 0.8f, d.lifetime_max = lifetime * 1.2f;
    if (speed >= 0) d.speed_min = speed * 0.7f, d.speed_max = speed * 1.3f;
    if (spread >= 0) d.spread_degrees = spread;
    // Setting either size replaces the whole curve with a straight line, and the unset end is read
    // from the preset. With Explosion and end_size 1 the line runs from 0.8 to 1, and the key at
    // 0.3 is gone.
    if (start_size >= 0 || end_size >= 0) {
        const float s0 = start_size >= 0 ? start_size : evaluate(d.size_over_life, 0);
        const float s1 = end_size >= 0 ? end_size : evaluate(d.size_over_life, 1);
        d.size_over_life = {{0, s0}, {1, s1}};
    }
    if (use_colors) d.color_over_life = {{0, start_color}, {1, end_color}};
    if (use_gravity) d.gravity = gravity;
    if (drag >= 0) d.drag = drag;
    if (additive >= 0) d.additive = additive != 0;
    // A looping system ignores every duration. Otherwise the field wins, then the preset's value,
    // then one second, so a one-shot system does end.
    if (loop)
        d.duration = 0;
    else
        d.duration = duration > 0 ? duration : (d.duration > 0 ? d.duration : 1.0f);
    d.play_on_start = false; // the component decides, from play_on_awake
    return d;
}

// The fields are resolved once, here. Later writes to them do not rebuild the emitter;
// set_emission_rate hands its value on itself.
ParticleEmitter& ParticleSystem::emitter() {
    if (!emitter_) {
        emitter_ = std::make_unique<ParticleEmitter>(resolved_desc(), uint64_t(seed));
        // Bursts before the first frame start where the node is.
        if (node()) emitter_->update(0, node()->world_matrix());
    }
    return *emitter_;
}

void ParticleSystem::on_start() {
    if (play_on_awake) emitter().play();
}

void ParticleSystem::on_destroy() {
    // RenderSystem creates this material for a tint other than white, for this system alone, so it
    // is destroyed here.
    if (material_) {
        if (RenderSystem* rs = RenderSystem::find(engine()))
            rs->renderer().destroy_material(material_);
    }
    material_ = {};
}

void ParticleSystem::play() {
    emitter().play();
}
void ParticleSystem::stop() {
    emitter().stop(false);
}
void ParticleSystem::clear() {
    emitter().stop(true);
}
void ParticleSystem::emit(int count) {
    if (count <= 0) return;
    // A zero-length update ages nothing but stores the node's current matrix, so the burst starts
    // where the node is now, not where it was last frame.
    if (node()) emitter().update(0, node()->world_matrix());
    emitter().emit(count);
}
void ParticleSystem::set_emission_rate(float per_second) {
    // Clamped at 0 because a negative field would mean the preset's rate.
    emission_rate = std::max(per_second, 0.0f);
    emitter().set_rate(emission_rate);
}
float ParticleSystem::get_emission_rate() const {
    return emitter_ ? emitter_->desc().rate : resolved_desc().rate;
}
bool ParticleSystem::is_playing() const {
    return emitter_ && emitter_->playing();
}
size_t ParticleSystem::particle_count() const {
    return emitter_ ? emitter_->alive() : 0;
}
Color ParticleSystem::get_color(std::string_view property) const {
    return property == "_TintColor" || property == "_Color" ? color : Color::white();
}
void ParticleSystem::set_color(std::string_view property, Color c) {
    if (property == "_TintColor" || property == "_Color") color = c;
}

void register_particle_system(TypeRegistry& reg) {
    // The preset names follow the order of Preset. The range of max_particles starts at -1 to
    // admit the value that keeps the preset's cap.
    reg.add<ParticleSystem>("ParticleSystem")
        .field("preset", &ParticleSystem::preset,
               {"None", "MuzzleFlash", "Smoke", "Dust", "Blood", "Sparks", "Fire", "Explosion"})
        .field("emission_rate", &ParticleSystem::emission_rate)
        .field("max_particles", &ParticleSystem::max_particles)
        .range(-1, ParticleSystem::kMaxParticles)
        .field("lifetime", &ParticleSystem::lifetime)
        .field("speed", &ParticleSystem::speed)
        .field("spread", &ParticleSystem::spread)
        .field("start_size", &ParticleSystem::start_size)
        .field("end_size", &ParticleSystem::end_size)
        .field("use_colors", &ParticleSystem::use_colors)
        .field("start_color", &ParticleSystem::start_color)
        .field("end_color", &ParticleSystem::end_color)
        .field("use_gravity", &ParticleSystem::use_gravity)
        .field("gravity", &ParticleSystem::gravity)
        .field("drag", &ParticleSystem::drag)
        .field("duration", &ParticleSystem::duration)
        .field("additive", &ParticleSystem::additive)
        .field("color", &ParticleSystem::color)
        .field("play_on_awake", &ParticleSystem::play_on_awake)
        .field("loop", &ParticleSystem::loop)
        .field("seed", &ParticleSystem::seed)
        .op("play", &ParticleSystem::play)
        .op("stop", &ParticleSystem::stop)
        .op("clear", &ParticleSystem::clear)
        .op("emit", &ParticleSystem::emit);
}

} // namespace eng
