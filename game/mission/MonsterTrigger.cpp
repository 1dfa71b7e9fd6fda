/*
 * Hides a list of nodes at scene start and, when the player's collider enters, spawns a random
 * prefab at the position of each child node. The children act as spawn points, so their number
 * sets how many attackers come. The entry then strips the volume of its collider and map marker,
 * while the node and its children stay in the scene.
 */
#include "game/mission/MonsterTrigger.h"

#include "engine/core/engine.h"
#include "engine/physics/colliders.h"
#include "engine/render/components.h"
#include "engine/sdk/minimap.h"
#include "game/mission/SceneUIManager.h"

void MonsterTrigger::on_start() {
    for (const auto& n : npcsToTrigger)
        if (eng::Node* node_ = n.get()) node_->set_active(false);
}

void MonsterTrigger::on_trigger_enter(eng::Collider& other) {
    // Other colliders leave the volume armed, since nothing has been destroyed yet.
    if (other.tag() != "Player") return;
    eng::Node* self = node();
    if (auto* ps = self->get_component<eng::ParticleSystem>()) engine().destroy(ps);
    if (ZombiesPrefab.empty()) {
        eng::log_warn("MonsterTrigger '", self->path(), "': no attacker templates; nothing spawns");
    } else {
        for (size_t i = 0; i < self->child_count(); ++i) {
            // The upper bound is exclusive: three templates give 0, 1 or 2. Each child draws anew,
            // so one template can appear several times.
            const int pick = engine().random().range_int(0, static_cast<int>(ZombiesPrefab.size()));
            engine().instantiate(ZombiesPrefab[static_cast<size_t>(pick)],
                                 self->child(i)->position());
        }
    }
    if (SceneUIManager* s = SceneUIManager::instance.get()) s->showTargetDistanceIndicator(false);
    if (auto* box = self->get_component<eng::BoxCollider>()) engine().destroy(box);
    if (auto* marker = self->get_component<eng::MinimapMarker>()) engine().destroy(marker);
}

void MonsterTrigger::register_type(eng::TypeRegistry& reg) {
    reg.add<MonsterTrigger>("MonsterTrigger")
        .field("npcsToTrigger", &MonsterTrigger::npcsToTrigger)
        .field("spiralPArticles", &MonsterTrigger::spiralPArticles)
        .field("ZombiesPrefab", &MonsterTrigger::ZombiesPrefab);
}
