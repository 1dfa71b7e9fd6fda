// MonsterTrigger: a volume that brings in attackers when the player walks into it.
//
// At start it hides `npcsToTrigger`. When a collider tagged "Player" enters, one copy of a
// random entry of `ZombiesPrefab` appears, unrotated, at each child of the volume; then the
// volume's particles, box collider and minimap marker go, so a box-collider volume fires once.
// An empty `ZombiesPrefab` spawns nothing (logged).
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

#include <vector>

namespace eng {
class Node;
class TypeRegistry;
} // namespace eng

class MonsterTrigger : public eng::Component {
public:
    std::vector<eng::Handle<eng::Node>> npcsToTrigger;
    eng::Handle<eng::Node> spiralPArticles;
    std::vector<eng::PrefabRef> ZombiesPrefab;

    void on_start() override;
    void on_trigger_enter(eng::Collider& other) override;

    static void register_type(eng::TypeRegistry& reg);
};
