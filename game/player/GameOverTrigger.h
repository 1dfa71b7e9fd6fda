// GameOverTrigger: a trigger volume that loses the mission when the player enters it.
//
// Every entry of a collider tagged "Player" reports GameOver to the gameplay screen; other
// colliders do nothing.
#pragma once

#include "engine/core/component.h"

namespace eng {
class TypeRegistry;
}

class GameOverTrigger : public eng::Component {
public:
    void on_trigger_enter(eng::Collider& other) override;
    // The rule itself, on the entering collider's node (null: nothing).
    void OnEnter(eng::Node* other);

    static void register_type(eng::TypeRegistry& reg);
};
