// DesertLevelBuilder: the level controller's builder of the soldier scenes ("GamePlayDesert"
// for levels 0 to 20, "GamePlayMilitary" for 21 to 29), reading content/levels/desert.json.
//
// The table (written by content/levels/generate_desert.py; every field in metres, degrees
// and seconds):
//   { "levels": [ {
//       "index": 12,                       absolute level index, 0..29, each exactly once
//       "scene": "GamePlayDesert",         the scene that plays it (Desert up to 20)
//       "kills": 6,                        the mission's total, required for every level
//       "start": [x, z, yaw],              the sniper post; "height" its floor above the ground
//       "light": "desert_day", "fog": [start, end],
//       "objective": "Hack the computer",  the HUD's objective line (optional, at most 80
//       characters) "attackEvery": 20,                 a path soldier shoots at the player this
//       often
//                                          (one at a time, after the player's first shot; 0: never)
//       "soldiers": [ { "kind": "path" | "npc", "at": [x, z], "yaw": d,
//                       "path": [[x, z], ...], "speed": 1.5 } ],
//                                          path: walks the points (EnemyAi); npc: patrols them (AI)
//       "spawns": [ { "at": [x, z], "path": [[x, z], ...] } ],
//                                          replacement spawn points in order (EnemiesHandler),
//                                          at least "kills" of them; a replacement walks "path"
//       "vehicles": [ { "kind": "Car" | "Helicopter", "at": [x, z], "yaw": d,
//                       "path": [[x, z], ...], "speed": 8, "altitude": 25 } ],
//       "explosives": [[x, z], ...],       fuel drums
//       "volumes": [ { "tag": "ComputerHackTrigger", "at": [x, z], "size": [w, h, d],
//                      "floor": "post" | "ground" } ],
//       "prisoners": [ { "at": [x, z], "yaw": d, "guards": [ { "at": [x, z], "yaw": d } ],
//                        "route": [[x, z], ...], "speed": 4.5 } ]
//                                          a captive kneeling among his guards (NPC soldiers, at
//                                          least one, who stay by him when the shooting starts:
//                                          they do not hear it); once they are down he runs "route"
//                                          to an "Escape" volume at its last point, which counts
//                                          like a kill: a level's "kills" includes him
//     } ] }
// Volume tags: the level scripts' "ComputerHackTrigger", "FenceTrigger", "EnterDoorTrigger",
// "ExitDoorTrigger", "SubDoorTrigger", "DeactivateMine", "Escape" and "Attack" (the player's
// TriggerHandler reacts to them; a full bar of the computer hack completes the mission), and
// "Chip": a chip to pick up (ChipPickup sets `Constants` `haveChip`). Level 10 ends with the
// chip, level 11 with the computer hack.
//
// A prisoner, his guards and his route's points are placed on the ground (he and his guards
// where the post can see them, his route as given); a drum or a car's blast near him is the
// content's to avoid.
//
// When created (scene load) it reads and checks the table: the file parses, every field is in
// range, no unknown key or tag, every index of this scene's range [firstLevel, lastLevel] has
// an entry, the chosen level belongs to this scene and has spawn points for its total. Any
// fault is one error line naming this node, the file and the level index; the level is then
// not built (`ok()` false) and the screen returns to the menu, rather than starting a mission
// that cannot end. It gives the LevelHandler a start point for every level index 0..29 and the
// EnemiesHandler the kill total of every index and the chosen level's group (inactive; the
// handler shows it at its start): the spawn points first, as its children in order, then the
// soldiers, vehicles, drums and volumes. Soldiers and path points are set on the ground and
// moved, if need be, to the nearest spot the post can see past the ground and the buildings.
//
// What it does not do: count kills, spawn replacements or end the mission (EnemyAi,
// CharacterDamage, EnemiesHandler and SceneUIManager do).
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
class EnemiesHandler;

struct DesertSoldier {
    std::string kind = "path"; // path | npc
    eng::Vec3 at{0};
    float yaw = 0;
    std::vector<eng::Vec3> path;
    float speed = 1.5f;
};

struct DesertSpawn {
    eng::Vec3 at{0};
    std::vector<eng::Vec3> path;
};

struct DesertVehicle {
    std::string kind; // Car | Helicopter
    eng::Vec3 at{0};
    float yaw = 0;
    std::vector<eng::Vec3> path;
    float speed = 8;
    float altitude = 25; // helicopters: above the ground
};

struct DesertVolume {
    std::string tag;
    eng::Vec3 at{0};
    eng::Vec3 size{1.6f, 2.0f, 1.6f};
    std::string floor = "ground"; // post | ground
};

struct DesertPrisoner {
    eng::Vec3 at{0};
    float yaw = 0;
    std::vector<DesertSoldier> guards; // NPC soldiers standing over him
    std::vector<eng::Vec3> route;      // where he runs once free; the escape point is the last
    float speed = 4.5f;
};

struct DesertLevel {
    int index = -1;
    int kills = 0;
    std::string scene;
    eng::Vec3 start{0};
    float startYaw = 0;
    float height = 12;
    std::string light = "desert_day";
    float fogStart = 150, fogEnd = 1000;
    float attackEvery = 0;
    std::string objective; // empty: the HUD's own line
    std::vector<DesertSoldier> soldiers;
    std::vector<DesertSpawn> spawns;
    std::vector<DesertVehicle> vehicles;
    std::vector<eng::Vec3> explosives;
    std::vector<DesertVolume> volumes;
    std::vector<DesertPrisoner> prisoners;
};

class DesertLevelBuilder : public eng::Component {
public:
    std::string levelsFile = "levels/desert.json"; // relative, inside the content folder
    int firstLevel = 0;                            // the level indices this scene plays
    int lastLevel = 20;
    eng::Handle<eng::Terrain> terrain;
    eng::Handle<LevelHandler> levelHandler;
    eng::Handle<EnemiesHandler> enemiesHandler;
    eng::Handle<eng::SceneEnvironment> environment;
    eng::Handle<eng::Node> groupsRoot; // where the level's group is built
    float eyeHeight = 1.6f;            // metres from the post's floor to the eye

    static constexpr int kLevels = 30;         // indices 0..29, every one in the table
    static constexpr size_t kMaxSoldiers = 64; // of one level
    static constexpr size_t kMaxSpawns = 64;
    static constexpr size_t kMaxVehicles = 16;
    static constexpr size_t kMaxExplosives = 64;
    static constexpr size_t kMaxVolumes = 16;
    static constexpr size_t kMaxPathPoints = 64;
    static constexpr size_t kMaxPrisoners = 4;
    static constexpr size_t kMaxGuards = 8; // of one prisoner
    static constexpr int kMaxKills = 1000;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    // Entries by level index (an index the table lacks has index -1).
    const std::vector<DesertLevel>& levels() const { return levels_; }
    eng::Node* group() const { return group_.get(); }

    // Reads a table (JSON text) into one entry per index 0..29; false with `error` naming
    // `file`, the entry and the field (or the index that has no entry).
    static bool parse_levels(const std::string& text, const std::string& file,
                             std::vector<DesertLevel>& out, std::string& error);

    void on_create() override;
    void on_start() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    bool fail(const std::string& what);
    float ground(eng::Vec3 p) const;
    eng::Vec3 eye_of(const DesertLevel& level) const;
    bool sees(eng::Vec3 eye, eng::Vec3 target) const;
    eng::Vec3 visible_spot(eng::Vec3 eye, eng::Vec3 wanted) const;
    eng::Node* build_post(const DesertLevel& level, eng::Node* parent);
    void build_group(const DesertLevel& level);
    void build_volume(const DesertLevel& level, const DesertVolume& v, eng::Node* parent);
    void build_prisoner(const DesertPrisoner& p, size_t n, eng::Vec3 eye, eng::Node* held,
                        eng::Node* soldiers, eng::Node* volumes, const DesertLevel& level);
    eng::Node* build_soldier(const DesertSoldier& s, int n, eng::Vec3 eye, eng::Node* soldiers);
    eng::Node* path_nodes(const std::string& name, eng::Node* parent, eng::Vec3 eye,
                          eng::Vec3 first, const std::vector<eng::Vec3>& points, float lift);
    void next_attack();

    bool ok_ = false;
    std::string error_;
    std::vector<DesertLevel> levels_;
    eng::Handle<eng::Node> group_;
    size_t attacker_ = 0;
};
