// WeaponEffects: impact effects, bullet marks and tracers of the player's shots.
//
// What it does: on an impact, picks the effect and the sound by the hit collider's tag
// ("Dirt", "Metal", "Wood", "Water", "Glass", "Stone", "Flesh"; "AnimalFlesh" counts as
// "Flesh"; any other tag uses the default surface), moves that surface's particle emitter to
// the hit point, emits a burst along the surface normal and plays the surface's bullet (or
// melee) sound at the point. Bullet marks are a small ring of decals reused in turn; tracers
// are short streaks reused in turn that fly along the shot and fade.
//
// What it does not do: decide whether a hit counts (WeaponBehavior::HitObject does), or own
// the emitters' look (the content's ParticleSystem settings do).
//
// How to use: one WeaponEffects on the player rig (FPSPlayer `WeaponEffectsComponent` points
// at it). Children of its node, found by name when it is created: "Impact <Tag>" emitters
// (e.g. "Impact Dirt"; "Impact Default" for untagged surfaces), "Marks" (its children are the
// decals) and "Tracers" (its children are the streaks). Missing children are skipped.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "game/player/RaycastHit.h"

#include <string>
#include <vector>

class WeaponEffects : public eng::Component {
public:
    // Sounds per surface: bullet impact and melee impact (named sounds of the audio library).
    std::string dirtSnd, metalSnd, woodSnd, waterSnd, glassSnd, stoneSnd, fleshSnd, defaultSnd;
    std::string meleeFleshSnd, meleeHardSnd;
    float impactVolume = 0.8f;
    int impactParticles = 14; // particles per impact burst, 0..kMaxImpactParticles
    static constexpr int kMaxImpactParticles = 1000;
    float markLifetime = 20;      // seconds a bullet mark stays
    float markSize = 0.08f;       // metres
    float tracerSpeed = 400;      // metres per second
    float tracerLength = 3;       // metres
    float tracerLifetime = 0.25f; // seconds
    bool tracersEnabled = true;

    // Impact particles and sound for a hit (`hitcol` names the collider and its node); false
    // when nothing was shown (the collider's node is gone).
    bool ImpactEffects(const RaycastHit& hitcol, eng::Vec3 hitPoint, bool NpcAttack,
                       bool meleeAttack, eng::Vec3 rayNormal);
    // A decal at the hit point, facing out of the surface.
    void BulletMarks(const RaycastHit& hit, bool meleeAttack);
    // A streak from `position` (moved `tracerDist` along `direction`, `tracerDistSwim` under
    // water) along `direction`.
    void BulletTracers(eng::Vec3 direction, eng::Vec3 position, float tracerDist,
                       float tracerDistSwim, bool isPlayer);

    // The surface a tag belongs to: one of the seven names, or "Default".
    static std::string SurfaceOf(const std::string& tag);

    // What the last calls did, for tests and the developer overlay.
    int impactsShown = 0;
    int marksPlaced = 0;
    int tracersShown = 0;
    std::string lastSurface;

    void on_create() override;
    void on_update() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    struct Streak {
        eng::Handle<eng::Node> node;
        eng::Vec3 start{0}, dir{0, 0, 1};
        float age = 1e9f;
    };
    struct Mark {
        eng::Handle<eng::Node> node;
        float age = 1e9f;
    };
    const std::string& SoundFor(const std::string& surface, bool melee) const;
    eng::Node* EmitterFor(const std::string& surface) const;
    std::vector<Mark> marks_;
    size_t nextMark_ = 0;
    std::vector<Streak> streaks_;
    size_t nextStreak_ = 0;
};
