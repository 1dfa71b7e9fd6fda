/*
 * Moves the player's nodes to the selected level's start point and adds each escaped prisoner to
 * the kill count, completing the mission when the count meets the target. Creation publishes the
 * component as `instance` for direct callers and as the `reset_player` screen hook for the rest;
 * destruction withdraws both. The level index, kill count and target are shared through
 * `Constants`, so they must be set before either step runs.
 */
#include "game/mission/LevelHandler.h"

#include "engine/core/engine.h"
#include "game/mission/SceneUIManager.h"
#include "game/player/ScreenHooks.h"
#include "game/state/constants.h"

eng::Handle<LevelHandler> LevelHandler::instance;

void LevelHandler::on_create() {
    instance = this;
    // Targets ask for the player to be placed again; an inactive or disabled handler does not
    // answer.
    screen_hooks().reset_player = [self = eng::Handle<LevelHandler>(this)] {
        // The hook holds a handle, not a raw pointer, so a call that comes after the handler is
        // gone finds null and does nothing.
        LevelHandler* h = self.get();
        if (h && h->enabled() && h->node()->active_in_hierarchy()) h->ResetPlayer();
    };
}

void LevelHandler::on_destroy() {
    if (instance.get() != this) return; // a newer handler owns the hook now
    instance.reset();
    screen_hooks().reset_player = nullptr;
}

void LevelHandler::ResetPlayer() {
    const int level = Constants::levelSelected;
    // With 30 entries, indices 0 to 29 pass; -1 or 30 gives null, the same as an entry whose node
    // is unset.
    eng::Node* p = (level >= 0 && level < static_cast<int>(playerPositions.size()))
                       ? playerPositions[static_cast<size_t>(level)].get()
                       : nullptr;
    if (!p) {
        eng::log_warn("LevelHandler '", node()->path(), "': no player start point for level index ",
                      level, " (", playerPositions.size(),
                      " listed); the player stays where it is");
        return;
    }
    for (const auto& h : {mainFpsPlayer, fpsPlayer}) {
        if (eng::Node* n = h.get()) {
            n->set_position(p->position());
            n->set_rotation(p->rotation());
        }
    }
}

void LevelHandler::PrisonerEscape() {
    Constants::killCounter += 1;
    // Tested after the increment: with a target of 5, the escape that takes the count from 4 to 5
    // completes the mission.
    if (Constants::killCounter == Constants::totalEnemies)
        if (SceneUIManager* s = SceneUIManager::instance.get()) s->GameComplete();
}

void LevelHandler::register_type(eng::TypeRegistry& reg) {
    reg.add<LevelHandler>("LevelHandler")
        .field("playerPositions", &LevelHandler::playerPositions)
        .field("fpsPlayer", &LevelHandler::fpsPlayer)
        .field("mainFpsPlayer", &LevelHandler::mainFpsPlayer)
        .field("levelBaseEnemies", &LevelHandler::levelBaseEnemies)
        .op("ResetPlayer", &LevelHandler::ResetPlayer)
        .op("PrisonerEscape", &LevelHandler::PrisonerEscape);
}
