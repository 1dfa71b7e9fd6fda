/*
 * Sets a mission's kill total and feeds in soldiers one at a time. on_start fixes the total and
 * shows the level's group; after that each InstantiateEnemy call leads, at once or after a wait,
 * to SpawnNext, which adds at most one soldier. totalEnemiesCreated is both the number of
 * replacements made and the index of the next spawn point, so the two cannot drift apart.
 */
#include "game/targets/EnemiesHandler.h"

#include "engine/core/engine.h"
#include "engine/sdk/path_follower.h"
#include "game/state/constants.h"
#include "game/targets/mission_link.h"

eng::Handle<EnemiesHandler> EnemiesHandler::instance;

int EnemiesHandler::KillsForLevel(int levelIndex) {
    switch (levelIndex) {
    case 0:
    case 1:
        return 2;
    case 2:
        return 3; // between its neighbours; the table leaves it open
    case 3:
    case 4:
    case 5:
        return 4;
    case 6:
        return 5;
    case 7:
    case 8:
        return 6;
    case 9:
        return 5;
    default:
        return 6; // later levels: as many as the longest early level
    }
}

void EnemiesHandler::on_start() {
    // The handler that started last takes over from an earlier one; EnemyAi::Die asks this one for
    // replacements.
    instance = this;
    Constants::killCounter = 0;
    Constants::headShotCounter = 0;
    mission_link::reset_player();
    const int level = Constants::levelSelected;
    if (levelTotals.empty()) {
        Constants::totalEnemies = KillsForLevel(level);
    } else if (level >= 0 && level < static_cast<int>(levelTotals.size()) &&
               levelTotals[static_cast<size_t>(level)] > 0) {
        Constants::totalEnemies = levelTotals[static_cast<size_t>(level)];
    } else {
        // Reached for an index outside the list and for an entry of 0 or less: with totals {2, 0},
        // levels 1 and 2 both end here.
        eng::log_error("EnemiesHandler ", node()->path(), ": no kill total for level index ", level,
                       " (", levelTotals.size(), " totals); the level is not started");
        Constants::totalEnemies = 0;
        return;
    }
    if (eng::Node* group = LevelGroup()) group->set_active(true);
}

// Gives null for a bad index as well as for an unset slot, so callers need a single check.
eng::Node* EnemiesHandler::LevelGroup() const {
    const int level = Constants::levelSelected;
    if (level < 0 || level >= static_cast<int>(enemiesLevelPositions.size())) {
        eng::log_warn("EnemiesHandler ", node()->path(), ": no enemy group for level index ", level,
                      " (", enemiesLevelPositions.size(), " groups)");
        return nullptr;
    }
    eng::Node* group = enemiesLevelPositions[level].get();
    if (!group)
        eng::log_warn("EnemiesHandler ", node()->path(), ": enemy group ", level, " is not set");
    return group;
}

void EnemiesHandler::InstantiateEnemy() {
    const int level = Constants::levelSelected;
    if (level >= 7 && level <= 9) {
        // The soldiers present are counted after the wait, not at the moment of the call.
        start_sequence("waitToInstaniateEnemy", waitToInstaniateEnemy());
        return;
    }
    SpawnNext();
}

eng::Sequence EnemiesHandler::waitToInstaniateEnemy() {
    co_await eng::wait(kDelayedSpawnSeconds);
    SpawnNext();
}

void EnemiesHandler::SpawnNext() {
    // The limit itself still allows a spawn: with enemieslength 3, three present soldiers let one
    // more in and four do not. Without the delay the dying soldier is among them, so three present
    // means two living and one replacement.
    const size_t present = engine().find_all_with_tag("Flesh").size();
    if (static_cast<int>(present) > enemieslength) return;
    eng::log_info("total enemies created ", totalEnemiesCreated, " total is ",
                  Constants::totalEnemies);
    // A refused level has a total of 0 and stops here.
    if (totalEnemiesCreated >= Constants::totalEnemies) return;
    eng::Node* group = LevelGroup();
    if (!group) return;
    // The children are indexed from 0, so a group of 3 serves counts 0 to 2 and the fourth request
    // ends here.
    if (totalEnemiesCreated >= static_cast<int>(group->child_count())) {
        eng::log_warn("EnemiesHandler ", node()->path(), ": group ", group->path(),
                      " has no spawn point ", totalEnemiesCreated, " (", group->child_count(),
                      " children)");
        return;
    }
    eng::Node* spawn = group->child(static_cast<size_t>(totalEnemiesCreated));
    eng::Node* soldier =
        engine().instantiate(enemiesModel, spawn->position(), eng::identity_quat());
    if (!soldier) return;
    // Raised only after a successful spawn, so a failed one leaves the same point for the next
    // call.
    totalEnemiesCreated += 1;
    // A single child makes no path, so at least two are needed to replace the template's
    // waypoints.
    if (spawn->child_count() < 2) return;
    if (auto* path = soldier->get_component<eng::PathFollower>()) {
        path->waypoints.clear();
        for (size_t i = 0; i < spawn->child_count(); ++i)
            path->waypoints.emplace_back(spawn->child(i));
    }
}

void EnemiesHandler::register_type(eng::TypeRegistry& reg) {
    reg.add<EnemiesHandler>("EnemiesHandler")
        .field("maxEnemiesCreate", &EnemiesHandler::maxEnemiesCreate)
        .field("enemiesLevelPositions", &EnemiesHandler::enemiesLevelPositions)
        .field("enemiesModel", &EnemiesHandler::enemiesModel)
        .field("totalEnemiesCreated", &EnemiesHandler::totalEnemiesCreated)
        .field("enemiesAlreadyCreated", &EnemiesHandler::enemiesAlreadyCreated)
        .field("enemieslength", &EnemiesHandler::enemieslength)
        .field("levelTotals", &EnemiesHandler::levelTotals)
        .op("InstantiateEnemy", &EnemiesHandler::InstantiateEnemy);
}
