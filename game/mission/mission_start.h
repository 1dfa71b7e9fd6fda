// Mission start: setting the shared game state up as the menu does before a mission, for
// starts that skip the menu (the desktop `--mode M --level N` and the simulator).
//
// `setup` checks the mode and level, writes `Constants` (mode, level, the mode's own level
// index, weapon) and names the scene the mode's level is played in. False with `error` set for
// an unknown mode, a level outside the mode's range or a scene the build does not have.
#pragma once

#include <string>

namespace eng {
class Engine;
}

namespace mission_start {

struct Request {
    std::string mode;
    int level = 0;
    int weapon = -1; // -1: keep Constants gunSelected
};

// The highest level index of a mode (29 for "Mountain" and "Desert", 19 for "Zombie"), or -1
// for an unknown mode.
int last_level(const std::string& mode);

bool setup(eng::Engine& engine, const Request& request, std::string& scene, std::string& error);

} // namespace mission_start
