// Mode scenes: which gameplay scene plays a level of a mode.
//
// "Mountain" plays in "GamePlay", "Desert" in "GamePlayDesert" up to level index 20 and in
// "GamePlayMilitary" above, "Zombie" in "GamePlayZombie"; "" for any other mode. The menu's
// Play and the gameplay screen's Next both ask here, so a level is always played in its scene.
#pragma once

#include <string>

namespace mode_scenes {

inline constexpr const char* GamePlay = "GamePlay";
inline constexpr const char* GamePlayDesert = "GamePlayDesert";
inline constexpr const char* GamePlayMilitary = "GamePlayMilitary";
inline constexpr const char* GamePlayZombie = "GamePlayZombie";

// Above this Desert level index the level is played in "GamePlayMilitary".
inline constexpr int kLastDesertSceneLevel = 20;

std::string scene_of(const std::string& mode, int level);

} // namespace mode_scenes
