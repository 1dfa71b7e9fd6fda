/*
 * Reduces a hit's tag to a surface name, and that name then selects both the emitter and the
 * sound. Marks and tracers come from two fixed pools, filled from child nodes at creation and
 * handed out in turn, so a shot never creates a node. The update ages the pool entries and
 * switches off those past their lifetime. An entry's age is its only state: above the lifetime
 * means idle, and reuse sets it back to 0.
 */
#include "game/player/WeaponEffects.h"

#include "engine/audio/audio_service.h"
#include "engine/core/engine.h"
#include "engine/render/components.h"
#include "game/state/saved_prefs.h"

#include <cmath>

namespace {
// These spellings are also the keys in SoundFor and the endings of the emitter nodes' names, so a
// new surface has to be added consistently in all three places.
constexpr const char* kSurfaces[] = {"Dirt", "Metal", "Wood", "Water", "Glass", "Stone", "Flesh"};
}

// The match is exact, including case: "Wood" stays "Wood", while "wood" or an empty tag gives
// "Default".
std::string WeaponEffects::SurfaceOf(const std::string& tag) {
    if (tag == "AnimalFlesh") return "Flesh";
    for (const char* s : kSurfaces)
        if (tag == s) return s;
    return "Default";
}

// Melee distinguishes only flesh from everything else. The result refers to a member string, so it
// must not outlive the component.
const std::string& WeaponEffects::SoundFor(const std::string& surface, bool melee) const {
    if (melee) return surface == "Flesh" ? meleeFleshSnd : meleeHardSnd;
    if (surface == "Dirt") return dirtSnd;
    if (surface == "Metal") return metalSnd;
    if (surface == "Wood") return woodSnd;
    if (surface == "Water") return waterSnd;
    if (surface == "Glass") return glassSnd;
    if (surface == "Stone") return stoneSnd;
    if (surface == "Flesh") return fleshSnd;
    return defaultSnd;
}

// Null when neither the surface's emitter nor the default one exists; the caller then skips the
// particles but still plays the sound.
eng::Node* WeaponEffects::EmitterFor(const std::string& surface) const {
    if (eng::Node* n = node()->find_child("Impact " + surface)) return n;
    return node()->find_child("Impact Default");
}

// The lists are emptied first so that a repeated call cannot enter a node twice. The age of 1e9
// starts every entry as idle, far beyond the default lifetimes.
void WeaponEffects::on_create() {
    marks_.clear();
    streaks_.clear();
    if (eng::Node* marks = node()->find_child("Marks"))
        for (const auto& c : marks->children()) {
            c->set_active(false);
            marks_.push_back({c.get(), 1e9f});
        }
    if (eng::Node* tracers = node()->find_child("Tracers"))
        for (const auto& c : tracers->children()) {
            c->set_active(false);
            streaks_.push_back({c.get(), eng::Vec3(0), eng::Vec3(0, 0, 1), 1e9f});
        }
}

// The result says whether the hit still had a node. A missing emitter, an empty clip name or muted
// sound does not turn it false.
bool WeaponEffects::ImpactEffects(const RaycastHit& hitcol, eng::Vec3 hitPoint, bool,
                                  bool meleeAttack, eng::Vec3 rayNormal) {
    const eng::Node* surfaceNode = hitcol.node.get();
    if (!surfaceNode) return false;
    const std::string surface = SurfaceOf(surfaceNode->tag());
    if (eng::Node* emitter = EmitterFor(surface)) {
        emitter->set_position(hitPoint);
        // A zero normal has no direction to look along, so the burst goes up instead.
        emitter->set_rotation(
            eng::look_rotation(glm::length(rayNormal) > 0 ? rayNormal : eng::kUp));
        if (auto* particles = emitter->get_component<eng::ParticleSystem>();
            particles && impactParticles > 0)
            particles->emit(impactParticles);
    }
    const std::string& clip = SoundFor(surface, meleeAttack);
    eng::AudioService* audio = engine().service<eng::AudioService>();
    if (audio && !clip.empty() && saved::sound_on(saved::game_prefs(engine())))
        if (eng::AudioClip c = audio->find_clip(clip))
            audio->play_at_point(c, hitPoint, impactVolume);
    ++impactsShown;
    lastSurface = surface;
    return true;
}

void WeaponEffects::BulletMarks(const RaycastHit& hit, bool meleeAttack) {
    if (meleeAttack || marks_.empty() || !hit.node) return;
    // The counter only grows and the remainder picks the slot: with 3 marks the order is 0, 1, 2,
    // 0. When all are in use, the oldest placement is moved to the new hit. The empty check above
    // also keeps the remainder from dividing by zero.
    Mark& m = marks_[nextMark_++ % marks_.size()];
    eng::Node* n = m.node.get();
    if (!n) return;
    const eng::Vec3 normal = glm::length(hit.normal) > 0 ? glm::normalize(hit.normal) : eng::kUp;
    // A hair off the surface so the decal does not fight with it for depth.
    n->set_position(hit.point + normal * 0.003f);
    n->set_rotation(eng::look_rotation(normal));
    n->set_local_scale(eng::Vec3(markSize, markSize, 0.002f));
    n->set_active(true);
    // Restarts the lifetime, including for a mark that was still visible.
    m.age = 0;
    ++marksPlaced;
}

void WeaponEffects::BulletTracers(eng::Vec3 direction, eng::Vec3 position, float tracerDist, float,
                                  bool) {
    // Written as a negated comparison so that a NaN length is rejected along with zero; either
    // would spoil the normalize below.
    if (!tracersEnabled || streaks_.empty() || !(glm::length(direction) > 0)) return;
    Streak& s = streaks_[nextStreak_++ % streaks_.size()];
    eng::Node* n = s.node.get();
    if (!n) return;
    s.dir = glm::normalize(direction);
    s.start = position + s.dir * tracerDist;
    s.age = 0;
    n->set_position(s.start);
    n->set_rotation(eng::look_rotation(s.dir));
    n->set_local_scale(eng::Vec3(1, 1, tracerLength));
    n->set_active(true);
    ++tracersShown;
}

void WeaponEffects::on_update() {
    const float dt = time().delta;
    for (Streak& s : streaks_) {
        eng::Node* n = s.node.get();
        if (!n || s.age > tracerLifetime) continue;
        // Ageing comes before the move, so a streak that expires this frame is hidden without
        // being drawn further along.
        s.age += dt;
        if (s.age > tracerLifetime) {
            n->set_active(false);
            continue;
        }
        // Computed from the start point and total age, so frame steps add no drift. At 400 m/s a
        // streak is 40 m out after 0.1 s, and the 0.25 s lifetime ends its flight by 100 m.
        n->set_position(s.start + s.dir * (tracerSpeed * s.age));
    }
    for (Mark& m : marks_) {
        eng::Node* n = m.node.get();
        if (!n || m.age > markLifetime) continue;
        m.age += dt;
        if (m.age > markLifetime) n->set_active(false);
    }
}

void WeaponEffects::register_type(eng::TypeRegistry& reg) {
    reg.add<WeaponEffects>("WeaponEffects")
        .field("dirtSnd", &WeaponEffects::dirtSnd)
        .field("metalSnd", &WeaponEffects::metalSnd)
        .field("woodSnd", &WeaponEffects::woodSnd)
        .field("waterSnd", &WeaponEffects::waterSnd)
        .field("glassSnd", &WeaponEffects::glassSnd)
        .field("stoneSnd", &WeaponEffects::stoneSnd)
        .field("fleshSnd", &WeaponEffects::fleshSnd)
        .field("defaultSnd", &WeaponEffects::defaultSnd)
        .field("meleeFleshSnd", &WeaponEffects::meleeFleshSnd)
        .field("meleeHardSnd", &WeaponEffects::meleeHardSnd)
        .field("impactVolume", &WeaponEffects::impactVolume)
        .field("impactParticles", &WeaponEffects::impactParticles)
        .range(0, WeaponEffects::kMaxImpactParticles)
        .field("markLifetime", &WeaponEffects::markLifetime)
        .field("markSize", &WeaponEffects::markSize)
        .field("tracerSpeed", &WeaponEffects::tracerSpeed)
        .field("tracerLength", &WeaponEffects::tracerLength)
        .field("tracerLifetime", &WeaponEffects::tracerLifetime)
        .field("tracersEnabled", &WeaponEffects::tracersEnabled);
}
