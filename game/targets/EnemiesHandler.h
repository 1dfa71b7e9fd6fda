// EnemiesHandler: the level controller of the path-soldier missions.
//
// At start it becomes `instance`, resets the kill and headshot counters, asks the level
// handler to place the player, sets `Constants` `totalEnemies` for the chosen level and shows
// that level's group (`enemiesLevelPositions[levelSelected]`). Each `InstantiateEnemy` (a path
// soldier's death) spawns one `enemiesModel` at the next spawn point of the group (its children
// in order) unless more than `enemieslength` soldiers (objects tagged "Flesh") are present or
// `totalEnemies` replacements were already made. On levels 7 to 9 the spawn comes 3 s later
// (`waitToInstaniateEnemy`).
//
// A spawn point's own children, when it has any, are the path the replacement walks (its
// PathFollower's waypoints); without them it keeps its template's path.
//
// Lists indexed by level are checked: a level without a group, or a group without the next
// spawn point, skips that step with a log line.
//
// Kills needed per level: `levelTotals[levelSelected]` when the level data gave the list (one
// entry per level index); a level it has no total for is refused with an error line and sets
// a total of 0, never the previous mission's. Without the list: 0,1 -> 2; 2 -> 3; 3..5 -> 4;
// 6 -> 5; 7,8 -> 6; 9 -> 5; 10 and above -> 6.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

#include <vector>

namespace eng {
class Node;
class TypeRegistry;
} // namespace eng

class EnemiesHandler : public eng::Component {
public:
    static eng::Handle<EnemiesHandler> instance;

    std::vector<int> maxEnemiesCreate;
    std::vector<eng::Handle<eng::Node>> enemiesLevelPositions;
    eng::PrefabRef enemiesModel;
    int totalEnemiesCreated = 0;
    std::vector<int> enemiesAlreadyCreated;
    int enemieslength = 3;
    std::vector<int> levelTotals; // kills per level index, from the level data (empty: the table)

    static constexpr float kDelayedSpawnSeconds = 3;

    // Kills the level index asks for.
    static int KillsForLevel(int levelIndex);

    void InstantiateEnemy();
    eng::Sequence waitToInstaniateEnemy();

    void on_start() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    void SpawnNext();
    eng::Node* LevelGroup() const;
};
