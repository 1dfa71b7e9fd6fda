// ZombieGamePlayHandler: the cover-wave controller with environment sets and a tutorial.
//
// Alone in a scene it starts a level of its own table (levels 0..4, below): the cover
// counters, kills and headshots reset (`nextClick` cleared), the player placed
// (`LevelHandler`), the row's total and objective line set and the objective panel opened,
// the row's environment set shown and the others hidden, the tutorial on level 0, then the
// level's layout (`zombiesLevelPositions`, scene content) and its first cover group;
// `coverIndex` is then 1. A level without a row keeps the previous total and opens no panel;
// one without a layout does not start (logged). It has no gates: `ActiveNextCover` takes no
// action, so later groups appear only if the scene shows them.
//
//   level  set            kills  objective
//   0      Level1_2_Env    6     "Beaware of Animals in Jungle, Kill All in your Path!"  + tutorial
//   1      Level1_2_Env    6     "Animals behind you and watching your activity, Be Carefull..."
//   2      Level3_4_Env    9     "Kill All Animals and clear the Path!"
//   3      Level3_4_Env   16     "Headshot the Animals and get max reward!"
//   4      Level5         14     "Kill All Animals and clear the Path!"
//
// Beside a ZombiesHandler (the zombie scene: its cover groups, gates and waves are that
// controller's, and so are the counters, the total and the objective), the level is the
// ZombiesHandler's, and this one adds only its own part of the start: the environment set
// named by the level's row ("env" of content/levels/zombie.json) and the tutorial on level 0.
//
// OK hides the objective panel and never shows an advertisement; the tutorial stays on
// screen `tutorialSeconds` (game time) after it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

#include <optional>
#include <string>
#include <vector>

namespace eng {
class Node;
class Text;
class TypeRegistry;
} // namespace eng

class ZombieGamePlayHandler : public eng::Component {
public:
    static eng::Handle<ZombieGamePlayHandler> instance;

    std::vector<eng::Handle<eng::Node>> zombiesLevelPositions; // one layout per level index
    eng::Handle<eng::Node> objectivePanel;
    eng::Handle<eng::Text> objectiveText;
    eng::Handle<eng::Node> tutorialPanel;
    eng::Handle<eng::Node> Level1_2_Env, Level3_4_Env, Level5;
    float tutorialSeconds = 10;

    // The names of the environment sets, as a level row gives them.
    static constexpr const char* kEnvSets[] = {"Level1_2_Env", "Level3_4_Env", "Level5"};

    struct Row {
        const char* env;
        int kills;
        const char* objective;
    };
    // This controller's own row of a level index (none beyond its five levels).
    static std::optional<Row> row(int level);

    // Shows the set named `env` (one of kEnvSets) and hides the others; false for another name.
    bool ShowEnvironment(const std::string& env);

    void OnObjectiveOkButtonClick();
    void ActiveNextCover() {}

    void on_create() override;
    void on_start() override;
    void on_destroy() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    void start_alone();
    void show_tutorial(bool show);
};
