// LevelBuilder: the level controller of the "Mountain" scene, building the chosen level's
// group of animals from the level table (content/levels/<mode>.json).
//
// What it does:
//   when created (scene load): reads the table, checks it against the scene - the chosen
//     level index has a group, the group has at least as many animals as its kill total, the
//     required references are set - and builds the player's start points for every level
//     into the LevelHandler (when its list is empty). Any fault is one clear error line
//     naming this node and the file; the level is then not built (`ok()` false) rather than
//     failing part-way through a mission;
//   at start: resets the mission counters, places the player (LevelHandler ResetPlayer), sets
//     `Constants` `totalEnemies` from the table, instantiates the group's animals (standing,
//     grazing, ready to flee along their path, or charging after a delay), and applies the
//     level's light and fog (day, dusk; wind-blown fog banks).
//   Every animal and path point is set on the ground and moved, if need be, to the nearest
//     spot the level's sniper position can see (the ground between them is sampled), so no
//     level asks for a shot through a ridge.
//
// What it does not do: count kills or end the mission (the animals and SceneUIManager do).
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

#include <cstddef>
#include <string>
#include <vector>

namespace eng {
class Node;
class Terrain;
class SceneEnvironment;
class TypeRegistry;
} // namespace eng
class LevelHandler;

struct LevelAnimal {
    std::string kind;                // prefab name under animals/ ("Deer", "Wolf", ...)
    eng::Vec3 at{0};                 // x, z on the ground (y filled in)
    float yaw = 0;                   // degrees
    std::string behaviour = "stand"; // stand | graze | flee | charge
    std::vector<eng::Vec3> path;     // flee path (x, z), the animal's spot first
    float delay = 0;                 // charge: seconds after the start
};

struct LevelEntry {
    int kills = 0;
    eng::Vec3 start{0};        // sniper position x, z
    float startYaw = 0;        // degrees
    std::string light = "day"; // day | afternoon | dusk
    float fogStart = 120, fogEnd = 900;
    eng::Vec3 wind{0}; // fog drift, metres per second (zero: no fog banks)
    std::vector<LevelAnimal> animals;
};

class LevelBuilder : public eng::Component {
public:
    std::string levelsFile = "levels/mountain.json"; // relative, inside the content folder
    eng::Handle<eng::Terrain> terrain;
    eng::Handle<LevelHandler> levelHandler;
    eng::Handle<eng::SceneEnvironment> environment;
    eng::Handle<eng::Node> groupsRoot; // where the level's group is built
    eng::Handle<eng::Node> player;     // the charge target; "FPS Player" if unset
    float postHeight = 14;             // metres the sniper post stands above the ground
    float eyeHeight = 1.6f;            // metres from the post's floor to the eye

    // What a level table may ask for, at most (the shipped tables stay far below: 30 levels,
    // 12 animals, 3 path points). A table over a limit is refused with the field named.
    static constexpr size_t kMaxLevels = 1000;   // entries of "levels"
    static constexpr size_t kMaxAnimals = 256;   // "animals" of one level
    static constexpr size_t kMaxPathPoints = 64; // "path" points of one animal
    static constexpr int kMaxKills = 1000;       // "kills" of one level

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    const std::vector<LevelEntry>& levels() const { return levels_; }
    eng::Node* group() const;

    // Reads a level table (JSON text); false with `error` naming `file` and the entry.
    static bool parse_levels(const std::string& text, const std::string& file,
                             std::vector<LevelEntry>& out, std::string& error);

    void on_create() override;
    void on_start() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    bool fail(const std::string& what);
    float ground(eng::Vec3 p) const;
    eng::Vec3 eye_of(const LevelEntry& level) const;
    bool sees(eng::Vec3 eye, eng::Vec3 target) const;
    eng::Vec3 visible_spot(eng::Vec3 eye, eng::Vec3 wanted) const;
    void build_group(const LevelEntry& level);
    void apply_light(const LevelEntry& level);

    bool ok_ = false;
    std::string error_;
    std::vector<LevelEntry> levels_;
    eng::Handle<eng::Node> group_;
};
