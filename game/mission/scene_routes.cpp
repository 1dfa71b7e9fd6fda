#include "game/mission/scene_routes.h"

#include "engine/core/engine.h"
#include "game/frontend/LevelSelectionController.h"
#include "game/state/constants.h"
#include "game/state/level_strip.h"
#include "game/state/saved_prefs.h"

namespace scene_routes {

namespace {
bool has_scene(const eng::Engine& engine, const std::string& name) {
    return engine.content() && engine.content()->scene_index(name) >= 0;
}
} // namespace

Advance advance_level(eng::Engine& engine) {
    const std::string& m = Constants::modeSelected;
    if (m == mode::Desert) {
        Constants::nextClick = 1;
        // Past the last level there is nothing to play: the menu, not the same level again.
        const bool last = Constants::desertLevelSelected > 28;
        if (!last) Constants::desertLevelSelected += 1;
        Constants::levelSelected = Constants::desertLevelSelected;
        // The level list recomputes the Desert kill total; it lives in the menu scene, so in a
        // gameplay scene it is usually gone and the level controller sets the total instead.
        if (LevelSelectionController* list = LevelSelectionController::instance.get();
            list && list->enabled() && list->node()->active_in_hierarchy())
            list->NumberOfEnemiesDesertLevel();
        if (last) return Advance::Done;
    } else if (m == mode::Mountain) {
        if (Constants::mountainLevelSelected > 28) {
            // The zombie scene plays under its own rules from its first level (a build without
            // it goes back to the menu, and the mode stays).
            if (has_scene(engine, GamePlayZombie)) Constants::modeSelected = mode::Zombie;
            Constants::zombieLevelSelected = 0;
            Constants::levelSelected = 0;
            return Advance::Zombie;
        }
        Constants::mountainLevelSelected += 1;
        Constants::levelSelected = Constants::mountainLevelSelected;
    } else if (m == mode::Zombie) {
        // Past the last level there is nothing to play: the menu, not the same level again.
        const bool last = Constants::zombieLevelSelected > 18;
        if (!last) Constants::zombieLevelSelected += 1;
        Constants::levelSelected = Constants::zombieLevelSelected;
        if (last) return Advance::Done;
    }
    return Advance::Next;
}

std::string next_level_scene(const std::string& mode, int level_selected) {
    return mode_scenes::scene_of(mode, level_selected);
}

std::string next_level_destination(eng::Engine& engine, const std::string& mode,
                                   int level_selected) {
    if (!level_strip::is_open(saved::game_prefs(engine), mode, level_selected)) {
        eng::log_info("next: ", mode, " level ", level_selected + 1,
                      " is still locked in the level list; back to the list");
        return MainMenu;
    }
    return next_level_scene(mode, level_selected);
}

std::string playable_scene(const eng::Engine& engine, const std::string& name) {
    if (has_scene(engine, name)) return name;
    if (name != MainMenu) {
        eng::log_warn("scene '", name, "' is not in this build; returning to the menu");
        if (has_scene(engine, MainMenu)) return MainMenu;
    }
    eng::log_warn("scene '", MainMenu, "' is not in this build; replaying '", GamePlay,
                  "' from level 1 of \"Mountain\"");
    if (!has_scene(engine, GamePlay)) {
        eng::log_error("scene '", GamePlay, "' is not in this build either; nothing to load");
        return "";
    }
    // "GamePlay" is the "Mountain" scene: the run goes on there from its first level.
    Constants::modeSelected = mode::Mountain;
    Constants::mountainLevelSelected = 0;
    Constants::levelSelected = 0;
    return GamePlay;
}

} // namespace scene_routes
