/*
 * Ends an animal's life once, whichever of its parts was hit. die climbs from the part to the
 * animal's root, and the dead flags on the handler and attack components from that root down are
 * the shared record: is_dead reads them, and die sets them before it touches animation, collider,
 * marker and path.
 */
#include "game/targets/animal_life.h"

#include "engine/anim/animation.h"
#include "engine/core/engine.h"
#include "engine/physics/colliders.h"
#include "engine/sdk/minimap.h"
#include "engine/sdk/path_follower.h"
#include "game/targets/AnimalAttack.h"
#include "game/targets/AnimalHandler.h"
#include "game/targets/mission_link.h"

// Friend of both animal components: the one place that writes their dead flags.
bool mark_animal_part_dead(eng::Component* c) {
    if (auto* h = dynamic_cast<AnimalHandler*>(c)) return std::exchange(h->dead_, true);
    if (auto* a = dynamic_cast<AnimalAttack*>(c)) return std::exchange(a->dead_, true);
    return false;
}

namespace animal_life {

eng::Node* root_of(eng::Node* part) {
    if (!part) return nullptr;
    if (auto* anim = part->get_component_in_parent<eng::Animation>()) return anim->node();
    return part;
}

bool is_dead(eng::Node* part) {
    eng::Node* root = root_of(part);
    if (!root) return false;
    bool dead = false;
    root->visit(true, [&](const eng::Node& n) {
        for (auto* h : n.get_components<AnimalHandler>())
            dead = dead || h->dead();
        for (auto* a : n.get_components<AnimalAttack>())
            dead = dead || a->dead();
        // One dead part makes the whole animal dead, so the visit need not go further.
        return !dead;
    });
    return dead;
}

bool die(eng::Node* part) {
    // This check must come before the marking below, which itself makes is_dead true.
    if (!part || is_dead(part)) return false;
    eng::Node* root = root_of(part);
    root->visit(true, [](const eng::Node& n) {
        for (const auto& c : n.components())
            mark_animal_part_dead(c.get());
        return true;
    });
    // These lookups climb from the hit part, not from the root, and each takes the nearest match;
    // a missing component is skipped.
    if (auto* anim = part->get_component_in_parent<eng::Animation>()) anim->play("Death");
    if (auto* body = part->get_component_in_parent<eng::CapsuleCollider>())
        body->set_enabled(false);
    if (auto* marker = part->get_component_in_parent<eng::MinimapMarker>())
        marker->set_enabled(false);
    if (auto* path = part->get_component_in_parent<eng::PathFollower>()) {
        path->stop();
        path->set_enabled(false);
    }
    mission_link::count_kill();
    return true;
}

} // namespace animal_life
