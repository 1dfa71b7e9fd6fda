/*
 * Turns the player's first contact with the chip's trigger into mission progress: flag, hidden
 * node, then task check. The flag is set before TaskCompleted so that the check can count the
 * chip.
 */
#include "game/mission/ChipPickup.h"

#include "engine/core/engine.h"
#include "engine/physics/colliders.h"
#include "game/mission/SceneUIManager.h"
#include "game/state/constants.h"

void ChipPickup::on_trigger_enter(eng::Collider& other) {
    if (other.tag() != "Player" || Constants::haveChip) return;
    Constants::haveChip = true;
    eng::log_info("chip picked up");
    node()->set_active(false);
    if (SceneUIManager* screen = SceneUIManager::instance.get()) screen->TaskCompleted();
}

void ChipPickup::register_type(eng::TypeRegistry& reg) {
    reg.add<ChipPickup>("ChipPickup");
}
