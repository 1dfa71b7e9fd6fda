/*
 * Turns lost hit points into one delayed blast and passes its force on to what it reaches.
 * ApplyDamage starts Detonate, which sends each overlapped collider through HandleCollider and
 * then removes or deactivates the object. Two node lists live for one blast and are shared by its
 * colliders, one for damaged targets and one for pushed bodies. A blast can use up the hit points
 * of another ExplosiveObject, whose own delay then runs, so a chain spreads step by step.
 */
#include "game/targets/ExplosiveObject.h"

#include "engine/audio/audio_service.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_system.h"
#include "engine/sdk/path_follower.h"
#include "game/player/FPSPlayer.h"
#include "game/targets/CharacterDamage.h"
#include "game/targets/DamageableProp.h"
#include "game/targets/EnemyAi.h"
#include "game/targets/LocationDamage.h"
#include "game/targets/corpse.h"
#include "game/targets/mission_link.h"

#include <algorithm>

namespace {
constexpr int kTargetLayer = 13;
constexpr int kBreakableLayer = 1;
constexpr int kPropLayer = 0;
constexpr int kPlayerLayer = 11;

// Tests and records in one call, so it belongs last in a condition: when an earlier check fails,
// the node stays unmarked and another of its colliders can still be handled.
bool seen(std::vector<eng::Node*>& handled, eng::Node* n) {
    if (std::find(handled.begin(), handled.end(), n) != handled.end()) return true;
    handled.push_back(n);
    return false;
}
} // namespace

void ExplosiveObject::on_create() {
    if (!myTransform) myTransform = node();
}

void ExplosiveObject::ApplyDamage(float damage) {
    hitPoints -= damage;
    if (hitPoints <= 0 && !detonated) {
        // Set before the sequence starts, so hits during the delay lower hitPoints further but
        // start no second blast.
        detonated = true;
        start_sequence("Detonate", Detonate());
    }
    if (node()->compare_tag("Car")) {
        // Untagged, a car counts once however often it is hit.
        node()->set_tag("Untagged");
        eng::log_info("HO RHI HAI............");
        MyDie();
    }
}

void ExplosiveObject::MyDie() {
    mission_link::count_kill();
}

eng::Sequence ExplosiveObject::Detonate() {
    co_await eng::wait(damageDelay);
    eng::Node* self = node();
    // Read after the delay, so an object that is still moving explodes where it is by then.
    const eng::Vec3 centre = self->position();

    if (eng::Node* effect = explosionEffect.get()) {
        // The effect outlives the object; it is removed once, a few seconds later.
        effect->set_parent(nullptr, true);
        effect->set_active(true);
        effect->send_message("play");
        engine().destroy(effect, 4.0);
        explosionEffect.reset();
    }
    if (auto* audio = engine().service<eng::AudioService>())
        audio->play_at_point(audio->find_clip(explosionSound), centre, 1);

    if (auto* physics = engine().service<eng::PhysicsSystem>()) {
        std::vector<eng::Node*> handled, pushed;
        for (eng::Collider* c :
             physics->overlap_sphere(centre, radius, static_cast<uint32_t>(blastMask), false)) {
            // The object's own parts lie within the radius too and are left out of its blast.
            if (!c || c->node()->is_descendant_of(self)) continue;
            hitCollider = c;
            HandleCollider(*c, centre, handled, pushed);
        }
        hitCollider.reset();
    }

    if (self->compare_tag("Helicopter")) {
        self->set_tag("Untagged");
        MyDie();
        self->set_active(false); // HeliBlast shows the wreck
        // Leaves before the destroy below, so the node is kept, only inactive.
        co_return;
    }
    engine().destroy(self, removeDelay);
}

void ExplosiveObject::HandleCollider(eng::Collider& c, eng::Vec3 centre,
                                     std::vector<eng::Node*>& handled,
                                     std::vector<eng::Node*>& pushed) {
    eng::Node* hit = c.node();
    auto* physics = engine().service<eng::PhysicsSystem>();
    // The aim is the collider's centre in world space, not the node's origin, and both the cover
    // test and the distance use it. The line may first meet the collider itself or another one
    // under the same root, such as an arm in front of the chest; neither counts as cover.
    const eng::Vec3 at = hit->transform_point(c.center);
    // Something solid between the blast and the collider shields it.
    if (auto block = physics->line_cast(centre, at, static_cast<uint32_t>(blastMask), false);
        block && block->collider != &c && !(block->node && block->node->root() == hit->root()))
        return;
    const float dist = glm::distance(centre, at);
    // With the defaults, a centre 4.5 metres away takes 200 * (1 - 4.5 / 9) = 100. A large
    // collider can touch the sphere while its centre lies beyond the radius; the clamp then gives
    // 0, where a negative amount would add hit points.
    explosionDamageAmt = explosionDamage * std::clamp(1.0f - dist / radius, 0.0f, 1.0f);

    const int layer = hit->layer();
    if (layer == kTargetLayer) {
        // A character with a path follower on or above it is left to the soldier step below.
        // `seen` is not reached for it, so its node is not marked here and the soldier can still
        // be handled.
        auto* character = hit->get_component<CharacterDamage>();
        auto* path = hit->get_component_in_parent<eng::PathFollower>();
        if (character && !path && !seen(handled, character->node()))
            character->ApplyDamage(explosionDamageAmt, eng::Vec3(0), centre, node(), false, true,
                                   nullptr, 0);
        // A path follower alone does not make a soldier: fleeing animals have one too.
        if (hit->get_component<eng::PathFollower>() || path) {
            if (auto* soldier = hit->get_component_in_parent<EnemyAi>();
                soldier && !seen(handled, soldier->node())) {
                // Die takes no amount, so a soldier the blast reaches falls even at the rim, where
                // the damage is close to 0. It also calls destroy on the node, and the path and
                // component are still used afterwards, so this order relies on destroy not freeing
                // them at once.
                soldier->Die();
                if (path) path->stop();
                soldier->set_enabled(false);
            }
        }
        if (auto* zone = hit->get_component<LocationDamage>()) {
            // Marked under the same node as a direct hit on the character, so several zones of one
            // NPC share a single dose. The collider handled first decides the amount.
            CharacterDamage* owner = zone->CharacterDamageComponent.get();
            if (owner && !seen(handled, owner->node()))
                zone->ApplyDamage(explosionDamageAmt, eng::Vec3(0), centre, node(), false, true);
        }
    } else if (layer == kPropLayer || layer == kBreakableLayer) {
        if (!seen(handled, hit)) {
            // Two drums in reach of each other do not set each other off endlessly, because the
            // first already has `detonated` set.
            if (auto* other = hit->get_component<ExplosiveObject>())
                other->ApplyDamage(explosionDamageAmt);
            using Kind = DamageableProp::Kind;
            // Only the first kind found in this order is damaged, even if the node carries more
            // than one.
            for (Kind kind : {Kind::Breakable, Kind::Mine, Kind::AppleFall})
                if (damage_prop(hit, kind, explosionDamageAmt)) break;
        }
    } else if (layer == kPlayerLayer) {
        // The mark goes on the node that holds FPSPlayer, so several player colliders below it
        // count as one hit.
        if (auto* player = hit->get_component_in_parent<FPSPlayer>();
            player && !seen(handled, player->node()))
            player->ApplyDamage(explosionDamageAmt, nullptr, false);
    }

    // Runs for any layer, after the damage. The separate list matters here: a target already in
    // `handled` must still get its push.
    if (eng::Rigidbody* body = c.attached_rigidbody();
        body && !body->is_kinematic && !seen(pushed, body->node())) {
        // The push fades like the damage: with the defaults, 6 metres away leaves 12 * (1 - 6 / 9)
        // = 4.
        const float falloff = std::clamp(1.0f - dist / radius, 0.0f, 1.0f);
        corpse::impulse(body,
                        corpse::direction(centre, body->node()->position()) * blastForce * falloff);
    }
}

void ExplosiveObject::register_type(eng::TypeRegistry& reg) {
    reg.add<ExplosiveObject>("ExplosiveObject")
        .field("hitPoints", &ExplosiveObject::hitPoints)
        .field("explosionDamage", &ExplosiveObject::explosionDamage)
        .field("damageDelay", &ExplosiveObject::damageDelay)
        .field("explosionDamageAmt", &ExplosiveObject::explosionDamageAmt)
        .field("radius", &ExplosiveObject::radius)
        .field("blastMask", &ExplosiveObject::blastMask)
        .field("blastForce", &ExplosiveObject::blastForce)
        .field("myTransform", &ExplosiveObject::myTransform)
        .field("detonated", &ExplosiveObject::detonated)
        .field("hitCollider", &ExplosiveObject::hitCollider)
        .field("explosionEffect", &ExplosiveObject::explosionEffect)
        .field("explosionSound", &ExplosiveObject::explosionSound)
        .field("removeDelay", &ExplosiveObject::removeDelay)
        .op("ApplyDamage", &ExplosiveObject::ApplyDamage)
        .op("MyDie", &ExplosiveObject::MyDie);
}
