/*
 * Checks a start request step by step and writes the shared Constants only after the last check
 * has passed, so a refused request leaves them as they were. The mode gives the level range, then
 * mode and level together give the scene, which must be in the loaded content.
 */
#include "game/mission/mission_start.h"

#include "engine/core/engine.h"
#include "game/mission/scene_routes.h"
#include "game/state/constants.h"

namespace mission_start {

int last_level(const std::string& m) {
    if (m == mode::Mountain || m == mode::Desert) return 29;
    if (m == mode::Zombie) return 19;
    return -1;
}

bool setup(eng::Engine& engine, const Request& r, std::string& scene, std::string& error) {
    const int last = last_level(r.mode);
    if (last < 0) {
        error = "unknown mode '" + r.mode + "' (Mountain, Desert or Zombie)";
        return false;
    }
    if (r.level < 0 || r.level > last) {
        error = "level " + std::to_string(r.level) + " is outside 0.." + std::to_string(last) +
                " for " + r.mode;
        return false;
    }
    if (r.weapon < -1) {
        error = "weapon index must not be negative";
        return false;
    }
    scene = scene_routes::next_level_scene(r.mode, r.level);
    // `scene` is already written here, so a false return can still leave a scene name in it; go by
    // the return value.
    if (!engine.content() || engine.content()->scene_index(scene) < 0) {
        error = "the scene '" + scene + "' of mode " + r.mode + " is not in this build";
        return false;
    }
    Constants::modeSelected = r.mode;
    Constants::levelSelected = r.level;
    // advance_level steps the mode's own index, not levelSelected, so both start equal: "Desert"
    // at 4 goes on to 5.
    if (r.mode == mode::Mountain) Constants::mountainLevelSelected = r.level;
    if (r.mode == mode::Desert) Constants::desertLevelSelected = r.level;
    if (r.mode == mode::Zombie) Constants::zombieLevelSelected = r.level;
    if (r.weapon >= 0) Constants::gunSelected = r.weapon;
    return true;
}

} // namespace mission_start
