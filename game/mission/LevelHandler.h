// LevelHandler: puts the player at the level's start point and counts escaped prisoners.
//
// `ResetPlayer` places `mainFpsPlayer` and then `fpsPlayer` at `playerPositions[levelSelected]`
// (position and rotation). A level index past the end of the list (or an empty entry) cannot
// place the player: the step is skipped with a log line and the player stays where the scene
// put it. `PrisonerEscape` counts like a kill toward the level's target.
//
// `instance` is set when the component is created, before any start step of the scene, so a
// level controller can call it from its own start.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

#include <vector>

namespace eng {
class Node;
class TypeRegistry;
} // namespace eng

class LevelHandler : public eng::Component {
public:
    static eng::Handle<LevelHandler> instance;

    std::vector<eng::Handle<eng::Node>> playerPositions;
    eng::Handle<eng::Node> fpsPlayer;
    eng::Handle<eng::Node> mainFpsPlayer;
    std::vector<eng::Handle<eng::Node>> levelBaseEnemies;

    void ResetPlayer();
    void PrisonerEscape();

    void on_create() override;
    void on_destroy() override;

    static void register_type(eng::TypeRegistry& reg);
};
