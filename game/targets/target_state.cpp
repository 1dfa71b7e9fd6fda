/*
 * Answers one question for a part of a target by asking each kind of life-keeping component found
 * from that part upward; the first yes wins.
 */
#include "game/targets/target_state.h"

#include "engine/core/node.h"
#include "game/targets/AnimalAttack.h"
#include "game/targets/AnimalHandler.h"
#include "game/targets/CharacterDamage.h"
#include "game/targets/EnemyAi.h"
#include "game/targets/animal_life.h"

namespace target_state {

bool is_down(eng::Node* part) {
    if (!part) return false;
    // is_dead searches a whole subtree, so it runs only for parts that belong to an animal.
    if (part->get_component_in_parent<AnimalHandler>() ||
        part->get_component_in_parent<AnimalAttack>())
        if (animal_life::is_dead(part)) return true;
    if (auto* character = part->get_component_in_parent<CharacterDamage>();
        character && character->is_dead())
        return true;
    if (auto* soldier = part->get_component_in_parent<EnemyAi>();
        soldier && (soldier->dying() || !soldier->enabled()))
        return true;
    return false;
}

} // namespace target_state
