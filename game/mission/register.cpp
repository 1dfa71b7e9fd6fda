/*
 * Makes the mission components known to the engine by passing one type registry through the static
 * register_type of each in turn. What a component exposes to content is decided in its own
 * register_type, so this code holds just the list.
 */
#include "game/mission/register.h"

#include "game/mission/ChipPickup.h"
#include "game/mission/DesertLevelBuilder.h"
#include "game/mission/EdgeClimbTriggerActivate.h"
#include "game/mission/FirstMissionHint.h"
#include "game/mission/ItemPickup.h"
#include "game/mission/LevelBuilder.h"
#include "game/mission/LevelHandler.h"
#include "game/mission/MinimapView.h"
#include "game/mission/MonsterTrigger.h"
#include "game/mission/Prisoner.h"
#include "game/mission/SceneUIManager.h"
#include "game/mission/TargetDirectionIndicator.h"
#include "game/mission/TargetRenderer.h"
#include "game/mission/TriggerHandler.h"
#include "game/mission/ZombieGamePlayHandler.h"
#include "game/mission/ZombiesHandler.h"

// Nothing here discovers types by itself: a new mission component needs its include above and a
// call in this list. The registry is borrowed for the length of the call and not kept.
void register_mission_types(eng::TypeRegistry& reg) {
    SceneUIManager::register_type(reg);
    LevelHandler::register_type(reg);
    LevelBuilder::register_type(reg);
    DesertLevelBuilder::register_type(reg);
    ChipPickup::register_type(reg);
    Prisoner::register_type(reg);
    TriggerHandler::register_type(reg);
    MonsterTrigger::register_type(reg);
    EdgeClimbTriggerActivate::register_type(reg);
    ItemPickup::register_type(reg);
    TargetRenderer::register_type(reg);
    TargetDirectionIndicator::register_type(reg);
    MinimapView::register_type(reg);
    FirstMissionHint::register_type(reg);
    ZombiesHandler::register_type(reg);
    ZombieGamePlayHandler::register_type(reg);
}
