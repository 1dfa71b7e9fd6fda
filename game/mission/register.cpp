#include "game/mission/register.h"

#include "game/mission/SceneUIManager.h"

void register_mission_types(eng::TypeRegistry& reg) { SceneUIManager::register_type(reg); }
