/*
 * Picks the scene by mode first; only Desert then looks at the level, so 20 gives GamePlayDesert
 * and 21 GamePlayMilitary.
 */
#include "game/state/mode_scenes.h"

#include "game/state/constants.h"

namespace mode_scenes {

std::string scene_of(const std::string& m, int level) {
    if (m == mode::Mountain) return GamePlay;
    if (m == mode::Desert)
        return level <= kLastDesertSceneLevel ? GamePlayDesert : GamePlayMilitary;
    if (m == mode::Zombie) return GamePlayZombie;
    return "";
}

} // namespace mode_scenes
