/*
 * Gathers the registration of the targets components behind one call, so a caller needs only the
 * registry and not the single classes.
 */
#include "game/targets/register.h"

#include "game/targets/AI.h"
#include "game/targets/AnimalAttack.h"
#include "game/targets/AnimalHandler.h"
#include "game/targets/ArrowObject.h"
#include "game/targets/CharacterDamage.h"
#include "game/targets/DamageManager.h"
#include "game/targets/EnemiesHandler.h"
#include "game/targets/EnemyAi.h"
#include "game/targets/ExplosiveObject.h"
#include "game/targets/HeliBlast.h"
#include "game/targets/LocationDamage.h"
#include "game/targets/NPCAttack.h"
#include "game/targets/RemoveBody.h"
#include "game/targets/ZombieWalker.h"

// Each class describes its own fields and operations in its static register_type; this function
// only passes the registry along. A new component needs both its include and its call here, or
// this function leaves it out.
void register_targets_types(eng::TypeRegistry& reg) {
    AnimalHandler::register_type(reg);
    AnimalAttack::register_type(reg);
    DamageManager::register_type(reg);
    EnemyAi::register_type(reg);
    EnemiesHandler::register_type(reg);
    AI::register_type(reg);
    NPCAttack::register_type(reg);
    RemoveBody::register_type(reg);
    LocationDamage::register_type(reg);
    ArrowObject::register_type(reg);
    CharacterDamage::register_type(reg);
    ExplosiveObject::register_type(reg);
    HeliBlast::register_type(reg);
    ZombieWalker::register_type(reg);
}
