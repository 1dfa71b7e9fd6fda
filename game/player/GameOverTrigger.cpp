/*
 * Hands the entering collider's node to a tag test that can also be called without a collider.
 */
#include "game/player/GameOverTrigger.h"

#include "engine/core/node.h"
#include "engine/physics/colliders.h"
#include "game/player/ScreenHooks.h"

void GameOverTrigger::on_trigger_enter(eng::Collider& other) {
    OnEnter(other.node());
}

void GameOverTrigger::OnEnter(eng::Node* other) {
    if (other && other->compare_tag("Player")) screen::game_over();
}
