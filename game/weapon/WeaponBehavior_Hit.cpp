// WeaponBehavior::HitObject: what a shot did to the thing it hit. This version pushes hit
// bodies, hands the hit to the nearest ShotTarget on the collider's node or its parents, counts
// headshots, and shows the impact effects (at most three flesh impacts per shot). The full
// target rules of each mode replace the hand-off.
#include "game/weapon/WeaponBehavior.h"

#include "engine/core/engine.h"
#include "game/state/constants.h"
#include "game/weapon/WeaponEffects.h"
#include "game/weapon/internal/physics_bridge.h"

namespace {
ShotTarget* find_target(eng::Node* node) {
    for (eng::Node* n = node; n; n = n->parent())
        for (const auto& c : n->components())
            if (auto* t = dynamic_cast<ShotTarget*>(c.get())) return t;
    return nullptr;
}
} // namespace

void WeaponBehavior::HitObject(const RaycastHit& hit, eng::Vec3 directionArg, bool isSecondCast) {
    eng::Node* target = hit.node.get();
    if (!target) return;
    if (eng::Rigidbody* body = hit.body.get(); body && body->use_gravity)
        body->add_force_at_position(static_cast<float>(force) * directionArg / (100 * game_time().fixed_delta),
                                    hit.point);
    damageAmt = meleeActive ? offhandMeleeDamage : static_cast<float>(damage);
    const bool melee = meleeSwingDelay != 0 || meleeActive;

    ShotHit shot{.hit = hit,
                 .direction = directionArg,
                 .damage = damageAmt,
                 .isSecondCast = isSecondCast,
                 .headshot = target->compare_tag("Head"),
                 .melee = melee,
                 .weapon = this};
    if (ShotTarget* t = find_target(target)) t->OnShot(shot);
    if (isSecondCast) return;
    if (shot.headshot) ++Constants::headShotCounter;

    WeaponEffects* fx = WeaponEffectsComponent.get();
    eng::Node* cam = mainCamTransform.get();
    if (target->compare_tag("Flesh") || target->compare_tag("AnimalFlesh")) {
        if (++hitCount > 3) return;
        const eng::Vec3 back = cam ? 0.2f * cam->forward() : eng::Vec3(0);
        if (fx) fx->ImpactEffects(hit, hit.point - back, false, melee, hit.normal);
        return;
    }
    if (fx) fx->ImpactEffects(hit, hit.point, false, melee, hit.normal);
    if (hit.is_trigger) return;
    if (fx) fx->BulletMarks(hit, melee);
}
