// ZombiesHandler: the level controller of the zombie scene ("GamePlayZombie", levels 0..19).
//
// It reads content/levels/zombie.json (written by content/levels/generate_zombie.py):
//   { "levels": [ {
//       "index": 3,                     level index 0..19, each exactly once
//       "kills": 3,                     the mission's total; must equal the zombies of "covers"
//                                       and of "ambush"
//       "objective": "...",             the objective panel's line
//       "start": [x, z, yaw], "height": 4.0,   the player's raised post (its floor above y 0)
//       "light": "night", "fog": [start, end],
//       "env": "Level1_2_Env",          the environment set ZombieGamePlayHandler shows
//                                       ("Level1_2_Env", "Level3_4_Env" or "Level5")
//       "covers": [ { "zombies": [ { "at": [x, z], "route": [[x, z], ...], "delay": 1.5,
//                                    "speed": 1.1, "runSpeed": 3.2, "damage": 8 } ] } ],
//       "ambush": { "group": 1, "at": [[x, z], ...] }    optional
//     } ] }
// When created it checks the table (any fault: one error naming the file and the level, and
// the level does not start: back to the menu) and builds the chosen level's layout: one child
// per cover group, each holding its zombies, all hidden.
//
// Level start: the cover counters, kills and headshots reset (`nextClick` cleared), the
// player placed, the level's total set, the objective panel opened with its line, the level's
// light, the layout and its first group shown; `coverIndex` is then 1. The environment set and
// the tutorial are ZombieGamePlayHandler's, beside it in the scene. OK shows an interstitial
// when the advertisement delay has passed, then hides the objective panel.
// `ActiveNextCover` (the kill accounting calls it when a group is cleared) shows the next
// group, opens the gate it comes through (group k opens `Toll<k>`) and restarts the count
// within the group, so a total spread over several groups is reached.
//
// An ambush is a MonsterTrigger round the player's post, shown with cover group "group": the
// player standing in it sets it off at once, and a zombie (`zombiePrefab`) comes at each "at"
// point, from behind. Its kills count with that group's, so it comes best with the last group.
//
// The first later group is the night's next wave: once in this controller's life it plays
// `waveEndSound`, shows `waveBanner`, slows the game to `bulletTimeScale` for
// `bulletTimeSeconds` (of unslowed time) and raises the scope (one already up stays up) and its
// fine sensitivity, so the player meets the wave aimed.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

#include <string>
#include <vector>

namespace eng {
class Node;
class Text;
class SceneEnvironment;
class TypeRegistry;
} // namespace eng
class LevelHandler;

struct ZombieSpawn {
    eng::Vec3 at{0};
    std::vector<eng::Vec3> route;
    float delay = 0;
    float speed = 1.1f;
    float runSpeed = 3.2f;
    float damage = 8;
};

struct ZombieLevel {
    int index = -1;
    int kills = 0;
    std::string objective;
    eng::Vec3 start{0};
    float startYaw = 0;
    float height = 4;
    std::string light = "night";
    float fogStart = 40, fogEnd = 260;
    std::string env = "Level1_2_Env";
    std::vector<std::vector<ZombieSpawn>> covers;
    int ambushGroup = -1; // none
    std::vector<eng::Vec3> ambush;
};

class ZombiesHandler : public eng::Component {
public:
    static eng::Handle<ZombiesHandler> instance;

    std::string levelsFile = "levels/zombie.json";
    std::vector<eng::Handle<eng::Node>> zombiesLevelPositions; // one layout per level index
    eng::Handle<eng::Node> objectivePanel;
    eng::Handle<eng::Text> objectiveText;
    eng::Handle<eng::Node> Toll1, Toll2, Toll3;
    eng::Handle<eng::Node> waveBanner; // shown while the wave's bullet time runs
    eng::Handle<LevelHandler> levelHandler;
    eng::Handle<eng::SceneEnvironment> environment;
    eng::Handle<eng::Node> groupsRoot;
    std::string zombiePrefab = "targets/Zombie";
    std::string waveEndSound = "sting_win";
    float bulletTimeScale = 0.25f;
    float bulletTimeSeconds = 1;

    static constexpr int kLevels = 20;
    static constexpr size_t kMaxCovers = 8;
    static constexpr size_t kMaxZombies = 32; // of one group
    static constexpr size_t kMaxRoute = 16;
    static constexpr size_t kMaxAmbush = 8;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    const std::vector<ZombieLevel>& levels() const { return levels_; }

    static bool parse_levels(const std::string& text, const std::string& file,
                             std::vector<ZombieLevel>& out, std::string& error);
    // The layout of a level index (nullptr when out of range).
    eng::Node* layout(int level) const;

    void OnObjectiveOkButtonClick();
    void ActiveNextCover();
    void OpenToll1();
    void OpenToll2();
    void OpenToll3();
    // The hook at a later wave's start (see above); true while its bullet time runs.
    void WaveStart();
    bool bullet_time() const { return bulletTime_; }
    // The level's ambush volume (null without one).
    eng::Node* ambush() const { return ambush_.get(); }
    // Maps a level index of the old numbering onto the levels this table plays.
    static int ChangeSelectedLevel(int level);

    void on_create() override;
    void on_start() override;
    void on_destroy() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    bool fail(const std::string& what);
    void build_layout(const ZombieLevel& level);
    void build_ambush(const ZombieLevel& level);
    // Shows the ambush when `group` is the one it comes with.
    void show_ambush_with(int group);
    static void open_gate(eng::Node* gate);

    bool ok_ = false;
    bool waveHookRan_ = false;
    bool bulletTime_ = false;
    bool pressedZoom_ = false; // the hook pressed the zoom and lets go when bullet time ends
    std::string error_;
    std::vector<ZombieLevel> levels_;
    eng::Handle<eng::Node> ambush_;
    int ambushGroup_ = -1;
};
