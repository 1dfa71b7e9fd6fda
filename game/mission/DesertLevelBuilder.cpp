/*
 * Builds a desert or military level from a JSON table: soldiers, spawn points, vehicles, drums,
 * trigger volumes and prisoners. on_create reads and checks the whole table, fills the per-level
 * lists of LevelHandler and EnemiesHandler, and builds the selected level under an inactive group.
 * Most positions pass through visible_spot, which moves them until they can be seen from the
 * player's post. The flag ok_ carries the verdict to on_start, which either goes back to the menu
 * or sets light, objective and timed attacks. Constants::levelSelected must therefore be set
 * before the scene loads and stay unchanged while it runs.
 */
#include "game/mission/DesertLevelBuilder.h"

#include "engine/content/json_read.h"
#include "engine/core/engine.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_system.h"
#include "engine/render/components.h"
#include "engine/sdk/path_follower.h"
#include "engine/ui/graphic.h"
#include "game/mission/ChipPickup.h"
#include "game/mission/LevelHandler.h"
#include "game/mission/Prisoner.h"
#include "game/mission/SceneUIManager.h"
#include "game/mission/level_table.h"
#include "game/mission/scene_routes.h"
#include "game/state/constants.h"
#include "game/targets/AI.h"
#include "game/targets/EnemiesHandler.h"
#include "game/targets/EnemyAi.h"

#include <algorithm>
#include <cmath>

namespace {

using level_table::kMaxCoordinate;
using level_table::read_xz;

constexpr float kHeadHeight = 1.7f;     // metres above the ground a soldier is seen at
constexpr float kSightClearance = 0.4f; // metres the ground must stay under a sight line
constexpr float kSightStep = 4.0f;      // metres between ground samples along a sight line
constexpr int kTargetLayer = 13;
constexpr float kDrumHalfHeight = 0.47f; // a drum's origin is its middle
constexpr size_t kMaxObjective = 80;     // characters: one line of the HUD

// Shared ending of the coordinate error messages; the cast makes the limit print as a whole
// number.
const std::string kRange = " within " + std::to_string(int(kMaxCoordinate));

// Reads an optional list of points. A missing key leaves `out` empty and counts as success, so
// callers that need a point, such as a prisoner's route, must test for an empty list themselves.
bool read_points(eng::JsonFields& f, const char* key, std::vector<eng::Vec3>& out) {
    const nlohmann::json* a = f.array(key, DesertLevelBuilder::kMaxPathPoints);
    // A null result covers both a missing key and a rejected one; f.ok() tells them apart.
    if (!a) return f.ok();
    for (const nlohmann::json& p : *a) {
        eng::Vec3 point{0};
        if (!read_xz(p, 2, point)) return f.fail(key, "must be a list of [x, z] metres" + kRange);
        out.push_back(point);
    }
    return true;
}

// Unlike a path, the position is mandatory. An error already recorded in `f` is kept and returned
// as a failure instead of being replaced by one about "at".
bool read_at(eng::JsonFields& f, eng::Vec3& out) {
    const nlohmann::json* at = f.find("at");
    if (f.ok() && (!at || !read_xz(*at, 2, out)))
        return f.fail("at", "must be [x, z] metres" + kRange);
    return f.ok();
}

// One list of objects of a level: each read by `read` with its own place in the error.
template <class T, class Read>
bool read_list(eng::JsonFields& f, const char* key, size_t max, std::vector<T>& out,
               std::string& error, Read read) {
    const nlohmann::json* a = f.array(key, max);
    if (!a) return f.ok();
    for (size_t i = 0; i < a->size(); ++i) {
        T item;
        // The nested reader gets the parent's place plus its own, so a bad second soldier is
        // reported at the level's place followed by ".soldiers[1]".
        eng::JsonFields g((*a)[i], f.where() + "." + key + "[" + std::to_string(i) + "]", error);
        // Both tests are needed: the readers ignore the results of calls such as number() and
        // choice(), whose errors show up only in g.ok(). An item is appended only after it has
        // passed both.
        if (!read(g, item) || !g.ok()) return false;
        out.push_back(std::move(item));
    }
    return true;
}

// Reads one level entry in two stages, first the plain values and then the lists. Calls on `f`
// record their errors instead of returning at once, so the f.ok() tests between them decide where
// reading stops. On failure `e` may be partly filled and must not be used.
bool read_level(const nlohmann::json& l, const std::string& where, DesertLevel& e,
                std::string& error) {
    eng::JsonFields f(l, where, error);
    // Names the keys an entry may carry. "level" and "comment" are listed although this function
    // reads neither; a new field has to be added here as well as read below.
    f.only({"index", "level", "scene", "kills", "start", "height", "light", "fog", "attackEvery",
            "objective", "soldiers", "spawns", "vehicles", "explosives", "volumes", "prisoners",
            "comment"});
    f.integer("index", e.index, 0, DesertLevelBuilder::kLevels - 1, eng::JsonFields::Required);
    f.integer("kills", e.kills, 1, DesertLevelBuilder::kMaxKills, eng::JsonFields::Required);
    f.choice("scene", e.scene, {scene_routes::GamePlayDesert, scene_routes::GamePlayMilitary},
             eng::JsonFields::Required);
    // The guard keeps an earlier error from being replaced by one from the start point.
    if (f.ok() && !level_table::read_start(f, e.start, e.startYaw)) return false;
    f.number("height", e.height, 0, 200);
    // The light is checked against the known names now, so a misspelt one fails at load and does
    // not reach apply_light in on_start.
    if (f.ok()) {
        bool known = false;
        f.text("light", e.light);
        for (const char* name : level_table::kLights)
            known = known || e.light == name;
        if (f.ok() && !known) return f.fail("light", "'" + e.light + "' is not a known light");
    }
    if (!level_table::read_fog(f, e.fogStart, e.fogEnd)) return false;
    f.number("attackEvery", e.attackEvery, 0, 3600);
    f.text("objective", e.objective);
    if (f.ok() && e.objective.size() > kMaxObjective)
        return f.fail("objective",
                      "is longer than " + std::to_string(kMaxObjective) + " characters");
    // The list readers write to the same `error` string, so a bad plain value has to end the read
    // here or its message could be overwritten.
    if (!f.ok()) return false;

    // The kind decides the prefab and the mover in build_soldier: "npc" walks by its AI component,
    // "path" by a PathFollower.
    if (!read_list(f, "soldiers", DesertLevelBuilder::kMaxSoldiers, e.soldiers, error,
                   [](eng::JsonFields& g, DesertSoldier& s) {
                       g.only({"kind", "at", "yaw", "path", "speed", "comment"});
                       g.choice("kind", s.kind, {"path", "npc"});
                       g.number("yaw", s.yaw, -3600, 3600);
                       g.number("speed", s.speed, 0, 50);
                       return read_at(g, s.at) && read_points(g, "path", s.path);
                   }))
        return false;
    // Order matters here: entry 0 becomes child 0 of the level's group, entry 1 child 1, and so
    // on.
    if (!read_list(f, "spawns", DesertLevelBuilder::kMaxSpawns, e.spawns, error,
                   [](eng::JsonFields& g, DesertSpawn& s) {
                       g.only({"at", "path", "comment"});
                       return read_at(g, s.at) && read_points(g, "path", s.path);
                   }))
        return false;
    // The altitude is accepted for either kind, but build_group uses it only for a helicopter; a
    // car is placed on the ground.
    if (!read_list(f, "vehicles", DesertLevelBuilder::kMaxVehicles, e.vehicles, error,
                   [](eng::JsonFields& g, DesertVehicle& v) {
                       g.only({"kind", "at", "yaw", "path", "speed", "altitude", "comment"});
                       g.choice("kind", v.kind, {"Car", "Helicopter"}, eng::JsonFields::Required);
                       g.number("yaw", v.yaw, -3600, 3600);
                       g.number("speed", v.speed, 0, 100);
                       g.number("altitude", v.altitude, 0, 500);
                       return read_at(g, v.at) && read_points(g, "path", v.path);
                   }))
        return false;
    // Drums are bare [x, z] pairs with no fields of their own, so they are read directly and not
    // through read_list, which expects objects.
    if (const nlohmann::json* drums = f.array("explosives", DesertLevelBuilder::kMaxExplosives)) {
        for (const nlohmann::json& p : *drums) {
            eng::Vec3 at{0};
            if (!read_xz(p, 2, at))
                return f.fail("explosives", "must be a list of [x, z] metres" + kRange);
            e.explosives.push_back(at);
        }
    }
    if (!f.ok()) return false;
    // The two remaining lists are joined by &&, so prisoners are read only if every volume was
    // accepted and the first error survives.
    return read_list(f, "volumes", DesertLevelBuilder::kMaxVolumes, e.volumes, error,
                     [](eng::JsonFields& g, DesertVolume& v) {
                         g.only({"tag", "at", "size", "floor", "comment"});
                         g.choice("tag", v.tag,
                                  {"ComputerHackTrigger", "FenceTrigger", "EnterDoorTrigger",
                                   "ExitDoorTrigger", "SubDoorTrigger", "DeactivateMine", "Escape",
                                   "Attack", "Chip"},
                                  eng::JsonFields::Required);
                         // The choice sets the height in build_volume: "post" means the tower's
                         // floor, "ground" the terrain below the volume's own position.
                         g.choice("floor", v.floor, {"post", "ground"});
                         // Without a "size" key the volume keeps the default from DesertVolume.
                         // The lower limit of 0.1 on each side rules out a flat or inverted
                         // trigger box.
                         if (const nlohmann::json* s = g.find("size"); g.ok() && s) {
                             float w = 0, h = 0, d = 0;
                             if (!s->is_array() || s->size() != 3 ||
                                 !eng::json_to_float((*s)[0], 0.1f, 100, w) ||
                                 !eng::json_to_float((*s)[1], 0.1f, 100, h) ||
                                 !eng::json_to_float((*s)[2], 0.1f, 100, d))
                                 return g.fail("size", "must be [w, h, d], each 0.1..100 metres");
                             v.size = {w, h, d};
                         }
                         return read_at(g, v.at);
                     }) &&
           read_list(f, "prisoners", DesertLevelBuilder::kMaxPrisoners, e.prisoners, error,
                     [&error](eng::JsonFields& g, DesertPrisoner& p) {
                         // The lambda captures `error` because the guards inside a prisoner are
                         // read by another read_list, which needs the same string.
                         g.only({"at", "yaw", "guards", "route", "speed", "comment"});
                         g.number("yaw", p.yaw, -3600, 3600);
                         g.number("speed", p.speed, 0.5f, 12);
                         if (!read_at(g, p.at) || !read_points(g, "route", p.route)) return false;
                         // build_prisoner puts the escape volume at route.back(), which is
                         // undefined on an empty vector, so an empty route must be refused here.
                         if (p.route.empty())
                             return g.fail("route",
                                           "must lead him away: at least one [x, z] point");
                         if (!read_list(g, "guards", DesertLevelBuilder::kMaxGuards, p.guards,
                                        error, [](eng::JsonFields& h, DesertSoldier& s) {
                                            h.only({"at", "yaw", "comment"});
                                            // Guards have no "kind" key. They are made "npc" so
                                            // that build_soldier gives them the prefab with the AI
                                            // component whose hearing build_prisoner then turns
                                            // off.
                                            s.kind = "npc";
                                            h.number("yaw", s.yaw, -3600, 3600);
                                            return read_at(h, s.at);
                                        }))
                             return false;
                         if (p.guards.empty())
                             return g.fail("guards", "must hold at least one guard");
                         return true;
                     });
}

} // namespace

// ---------------------------------------------------------------------------------------------
// the table

bool DesertLevelBuilder::parse_levels(const std::string& text, const std::string& file,
                                      std::vector<DesertLevel>& out, std::string& error) {
    // The result is indexed by level, and on_create treats a slot with a negative index as a level
    // the file does not have.
    return level_table::read_by_index(
        text, file, kLevels, out, error,
        [](const nlohmann::json& j, const std::string& where, DesertLevel& entry,
           std::string& err) {
            if (!read_level(j, where, entry, err)) return false;
            // The index alone determines the scene: up to and including kLastDesertSceneLevel it
            // is the desert one, above that the military one. The "scene" field must agree, which
            // catches an entry given the wrong index.
            const bool military = entry.index > scene_routes::kLastDesertSceneLevel;
            const char* scene =
                military ? scene_routes::GamePlayMilitary : scene_routes::GamePlayDesert;
            if (entry.scene != scene) {
                err = where + ": level index " + std::to_string(entry.index) + " is played in " +
                      scene + ", not '" + entry.scene + "'";
                return false;
            }
            return true;
        });
}

// ---------------------------------------------------------------------------------------------
// scene load: read and check everything before the mission starts

bool DesertLevelBuilder::fail(const std::string& what) {
    // Both members are read later: ok_ sends on_start back to the menu, and a non-empty error_
    // stops on_create after build_group, which has no return value of its own.
    ok_ = false;
    error_ = "DesertLevelBuilder '" + node()->path() + "': " + what;
    eng::log_error(error_);
    return false;
}

// The checks run from the outside in: references, file, table, the scene's level range, then the
// selected level. Each one relies on those before it, and nothing is created in the scene until
// they have all passed.
void DesertLevelBuilder::on_create() {
    // Stays false through each early return and becomes true only on the last line, so a
    // half-built level is never started.
    ok_ = false;
    if (!terrain) {
        fail("no terrain set");
        return;
    }
    if (!levelHandler || !enemiesHandler || !groupsRoot) {
        fail("levelHandler, enemiesHandler and groupsRoot must be set");
        return;
    }
    std::string text, error;
    if (!level_table::read_text(engine(), levelsFile, text, error)) {
        fail(error);
        return;
    }
    if (!parse_levels(text, levelsFile, levels_, error)) {
        fail(error);
        return;
    }
    // Every level this scene can play must be present, not just the selected one, so a gap shows
    // up whichever level is tried. The bounds are tested first because they protect the index into
    // levels_.
    for (int i = firstLevel; i <= lastLevel; ++i)
        if (i < 0 || i >= kLevels || levels_[static_cast<size_t>(i)].index < 0) {
            fail(levelsFile + " has no entry (and no kill total) for level index " +
                 std::to_string(i));
            return;
        }
    const int level = Constants::levelSelected;
    // Must come before the lookup below, which uses the level as an index without a further check.
    if (level < firstLevel || level > lastLevel) {
        fail("level index " + std::to_string(level) + " is not played in this scene (" +
             std::to_string(firstLevel) + ".." + std::to_string(lastLevel) + ")");
        return;
    }
    const DesertLevel& entry = levels_[static_cast<size_t>(level)];
    // There must be at least one spawn point for each kill asked for: 12 kills with 10 points are
    // refused, while 12 with 12 or more pass.
    if (static_cast<int>(entry.spawns.size()) < entry.kills) {
        fail(levelsFile + ": level index " + std::to_string(level) + " asks for " +
             std::to_string(entry.kills) + " kills but has " + std::to_string(entry.spawns.size()) +
             " spawn points");
        return;
    }

    // A start point and a kill total for every index the table has, so lists read by level
    // index hold the absolute index.
    LevelHandler* handler = levelHandler.get();
    EnemiesHandler* enemies = enemiesHandler.get();
    eng::Node* points = engine().scene().create_node("Start Points", groupsRoot.get());
    // assign replaces whatever the scene content had put in these lists and gives each one slot
    // per level index, so absolute indices are in range even in a scene that plays only the later
    // levels.
    handler->playerPositions.assign(kLevels, {});
    enemies->levelTotals.assign(kLevels, 0);
    enemies->enemiesLevelPositions.assign(kLevels, {});
    for (const DesertLevel& l : levels_) {
        if (l.index < 0) continue;
        // Node names count from 1 while the lists count from 0: index 0 is "Level 1".
        eng::Node* p = engine().scene().create_node("Level " + std::to_string(l.index + 1), points);
        // The player starts on the tower's floor. With the terrain at 3 and a height of 12 the
        // node is placed at y = 15.
        p->set_position({l.start.x, ground(l.start) + l.height, l.start.z});
        p->set_rotation(eng::quat_from_euler({0, l.startYaw, 0}));
        handler->playerPositions[static_cast<size_t>(l.index)] = p;
        enemies->levelTotals[static_cast<size_t>(l.index)] = l.kills;
    }
    build_group(entry);
    if (!error_.empty()) return; // a part the level's end needs did not build
    // Only the selected level gets a group; the other slots remain empty handles.
    enemies->enemiesLevelPositions[static_cast<size_t>(level)] = group_;
    ok_ = true;
}

// Terrain height below a point, or 0 once the terrain handle no longer resolves.
float DesertLevelBuilder::ground(eng::Vec3 p) const {
    const eng::Terrain* t = terrain.get();
    return t ? t->height_at(p) : 0.0f;
}

// The point all sight tests start from: terrain, plus tower height, plus eyeHeight. Ground at 2, a
// height of 12 and an eyeHeight of 1.6 give y = 15.6.
eng::Vec3 DesertLevelBuilder::eye_of(const DesertLevel& level) const {
    return {level.start.x, ground(level.start) + level.height + eyeHeight, level.start.z};
}

// True when neither the terrain nor a solid collider lies between the two points. The terrain is
// tested first, so the ray is cast only for lines that clear it. With no physics service the
// terrain decides alone.
bool DesertLevelBuilder::sees(eng::Vec3 eye, eng::Vec3 target) const {
    if (!level_table::ground_clears(terrain.get(), eye, target, kSightClearance, kSightStep))
        return false;
    const eng::Vec3 d = target - eye;
    const float len = glm::length(d);
    // Walls and buildings: anything solid on the line but targets and the post itself.
    if (auto* physics = engine().service<eng::PhysicsSystem>()) {
        // The lower bound avoids dividing by zero when eye and target coincide.
        const eng::Vec3 dir = d / std::max(len, 0.001f);
        // All layers except the targets' one, so soldiers already placed do not block the view of
        // the next.
        const uint32_t mask = ~(1u << kTargetLayer);
        // The ray starts 3 m out, beyond the post, and ends 0.5 m before the target. For a target
        // 100 m away it covers 3 m to 99.5 m; below 3.5 m its length is held at 0 and not allowed
        // to turn negative.
        if (auto hit =
                physics->ray_cast(eye + dir * 3.0f, dir, std::max(0.0f, len - 3.5f), mask, false))
            return false;
    }
    return true;
}

// Finds a place near `wanted` where a standing soldier's head can be seen from `eye`. The wanted
// place is tried first, then rings around it from 3 m to 45 m, so the first hit lies on the
// nearest ring that has one. The result is a point on the ground, not at head height, and its y
// never comes from `wanted`.
eng::Vec3 DesertLevelBuilder::visible_spot(eng::Vec3 eye, eng::Vec3 wanted) const {
    auto at = [&](eng::Vec3 p) { return eng::Vec3{p.x, ground(p), p.z}; };
    auto head = [&](eng::Vec3 p) { return at(p) + eng::Vec3{0, kHeadHeight, 0}; };
    if (sees(eye, head(wanted))) return at(wanted);
    // 15 rings of 16 directions make up to 240 sight tests for one point, each possibly with a ray
    // cast. This is work for scene load, not for every frame.
    for (float r = 3; r <= 45; r += 3) {
        for (int k = 0; k < 16; ++k) {
            // Sixteen steps of 22.5 degrees close the circle; k = 4 is 90 degrees and moves the
            // point by r along z.
            const float a = glm::radians(22.5f * static_cast<float>(k));
            const eng::Vec3 p = wanted + eng::Vec3{std::cos(a) * r, 0, std::sin(a) * r};
            if (sees(eye, head(p))) return at(p);
        }
    }
    // Failing to find a view is not an error: the wanted place is used so that the level still
    // builds.
    eng::log_warn("DesertLevelBuilder: no clear view of ", wanted.x, ", ", wanted.z,
                  "; the soldier stays hidden");
    return at(wanted);
}

// ---------------------------------------------------------------------------------------------
// the level's group

eng::Node* DesertLevelBuilder::path_nodes(const std::string& name, eng::Node* parent, eng::Vec3 eye,
                                          eng::Vec3 first, const std::vector<eng::Vec3>& points,
                                          float lift) {
    // Makes a parent node with "Point 0" at `first` and one more child for each listed point, so 3
    // points give 4 children. Callers copy the children into their waypoints in this order.
    // `first` must already be at ground height, since only `lift` is added to it.
    eng::Scene& scene = engine().scene();
    eng::Node* path = scene.create_node(name, parent);
    eng::Node* p0 = scene.create_node("Point 0", path);
    p0->set_position(first + eng::Vec3{0, lift, 0});
    int k = 1;
    for (const eng::Vec3& p : points) {
        eng::Node* wp = scene.create_node("Point " + std::to_string(k++), path);
        // A lifted route flies, so its points keep their x and z: with the ground at 5 and a lift
        // of 30 they are at y = 35. A route without lift is walked or driven, and its points may
        // be shifted to where the player can see them.
        wp->set_position((lift > 0 ? eng::Vec3{p.x, ground(p), p.z} : visible_spot(eye, p)) +
                         eng::Vec3{0, lift, 0});
    }
    return path;
}

eng::Node* DesertLevelBuilder::build_post(const DesertLevel& level, eng::Node* parent) {
    // A watchtower: four legs, a plank floor the player stands on, sandbags round its edge.
    eng::Node* post = engine().instantiate(eng::PrefabRef{"desert/SniperTower"},
                                           {level.start.x, ground(level.start), level.start.z},
                                           eng::quat_from_euler({0, level.startYaw, 0}), parent);
    if (!post) return nullptr;
    // Stretches the tower to the level's height, and the scale on "Top" below cancels this for the
    // floor and what stands on it. A height of 6 gives 0.5 here and 2 there, which multiply to 1.
    post->set_local_scale({1, level.height / 12.0f, 1});
    // The floor stays the floor whatever the height: the sandbags and roof keep their size.
    if (eng::Node* top = post->find_child("Top")) {
        // The minimum of 0.5 prevents a division by zero, since the table allows a height of 0.
        top->set_local_scale({1, 12.0f / std::max(level.height, 0.5f), 1});
    }
    return post;
}

void DesertLevelBuilder::build_volume(const DesertLevel& level, const DesertVolume& v,
                                      eng::Node* parent) {
    // The height at which the player stands, the same sum that on_create uses for the start point.
    const float floor = ground(level.start) + level.height;
    const float y = v.floor == "post" ? floor : ground(v.at);
    // Four looks cover all the tags: the computer, the chip and the escape point have their own
    // prefab, and every other trigger uses the plain marker.
    const char* prefab = v.tag == "ComputerHackTrigger" ? "desert/HackStation"
                         : v.tag == "Chip"              ? "desert/Chip"
                         : v.tag == "Escape"            ? "desert/EscapePoint"
                                                        : "desert/Marker";
    eng::Node* n = engine().instantiate(eng::PrefabRef{prefab}, {v.at.x, y, v.at.z},
                                        eng::quat_from_euler({0, level.startYaw, 0}), parent);
    if (!n) n = engine().scene().create_node(v.tag, parent);
    // The chip is the one volume whose node tag differs from the table's. Its pickup works through
    // the ChipPickup component added below, not through a tag of its own.
    n->set_tag(v.tag == "Chip" ? "Usable" : v.tag);
    auto* box = n->get_component<eng::BoxCollider>();
    if (!box) box = n->add_component<eng::BoxCollider>();
    box->is_trigger = true;
    box->size = v.size;
    // Raises the box by half its height so that it stands on the floor: 2.5 m high means a centre
    // at 1.25 and a span from 0 to 2.5.
    box->center = {0, v.size.y * 0.5f, 0};
    // A prefab that already carries the component does not get a second one.
    if (v.tag == "Chip" && !n->get_component<ChipPickup>()) n->add_component<ChipPickup>();
}

// Creates everything the level shows, under a single node. The order of the steps matters: spawn
// points come first because they are found by child index, and prisoners come last because they
// add guards and an escape volume to nodes made before.
void DesertLevelBuilder::build_group(const DesertLevel& level) {
    eng::Scene& scene = engine().scene();
    eng::Node* g =
        scene.create_node("Level Group " + std::to_string(level.index + 1), groupsRoot.get());
    // Switched off before any child exists, so the contents stay inactive while they are built.
    // This class does not switch the group on; it only hands it over through
    // enemiesLevelPositions.
    g->set_active(false);
    group_ = g;
    const eng::Vec3 eye = eye_of(level);

    // Children 0.. are the replacements' spawn points, in order; a spawn point's own
    // children are the path its replacement walks.
    for (size_t i = 0; i < level.spawns.size(); ++i) {
        const DesertSpawn& s = level.spawns[i];
        eng::Node* spawn = scene.create_node("Spawn " + std::to_string(i + 1), g);
        const eng::Vec3 at = visible_spot(eye, s.at);
        spawn->set_position(at);
        // A spawn point without a path gets no children, not even "Point 0", so a child count of
        // zero means there is no route to walk.
        if (!s.path.empty()) {
            eng::Node* p0 = scene.create_node("Point 0", spawn);
            p0->set_position(at);
            int k = 1;
            for (const eng::Vec3& p : s.path)
                scene.create_node("Point " + std::to_string(k++), spawn)
                    ->set_position(visible_spot(eye, p));
        }
    }
    // Must stay after the spawn loop: a node created earlier would take child index 0 and shift
    // every spawn point.
    build_post(level, g);

    eng::Node* soldiers = scene.create_node("Soldiers", g);
    int n = 0;
    for (const DesertSoldier& s : level.soldiers)
        build_soldier(s, ++n, eye, soldiers);

    eng::Node* vehicles = scene.create_node("Vehicles", g);
    for (const DesertVehicle& v : level.vehicles) {
        const bool heli = v.kind == "Helicopter";
        const float lift = heli ? v.altitude : 0.0f;
        const eng::Vec3 at{v.at.x, ground(v.at) + lift, v.at.z};
        eng::Node* vehicle =
            engine().instantiate(eng::PrefabRef{heli ? "targets/Helicopter" : "targets/Car"}, at,
                                 eng::quat_from_euler({0, v.yaw, 0}), vehicles);
        // A vehicle without a path is left parked as its prefab built it, with no follower added
        // here.
        if (!vehicle || v.path.empty()) continue;
        // A helicopter's flying part is the child that carries its tag; the wreck stays put
        // until the blast moves it there.
        eng::Node* mover = heli ? vehicle->find_child("Helicopter") : vehicle;
        if (!mover) continue;
        auto* follower = mover->add_component<eng::PathFollower>();
        follower->speed = v.speed;
        follower->loop = eng::LoopMode::Loop;
        follower->orient = eng::PathOrient::YawOnly;
        // The route hangs beside the vehicle and not below it; as children of the thing that
        // moves, the waypoints would travel with it.
        eng::Node* path = path_nodes(vehicle->name() + " Route", vehicles, eye,
                                     {v.at.x, ground(v.at), v.at.z}, v.path, lift);
        if (!heli) path->child(0)->set_position(at);
        // Child order is driving order: the starting place, then the table's points, after which
        // the loop mode starts the round again.
        for (size_t i = 0; i < path->child_count(); ++i) {
            eng::Node* wp = path->child(i);
            if (!heli)
                wp->set_position({wp->position().x, ground(wp->position()), wp->position().z});
            follower->waypoints.emplace_back(wp);
        }
    }

    eng::Node* drums = scene.create_node("Explosives", g);
    // Raised by half a drum so that it stands on the ground: terrain at 4 gives an origin at 4.47.
    for (const eng::Vec3& d : level.explosives)
        engine().instantiate(eng::PrefabRef{"targets/ExplosiveDrum"},
                             {d.x, ground(d) + kDrumHalfHeight, d.z}, eng::identity_quat(), drums);

    eng::Node* volumes = scene.create_node("Volumes", g);
    for (const DesertVolume& v : level.volumes)
        build_volume(level, v, volumes);

    // Prisoners come after the "Soldiers" and "Volumes" nodes because build_prisoner adds to both.
    eng::Node* held = scene.create_node("Prisoners", g);
    for (size_t i = 0; i < level.prisoners.size(); ++i)
        build_prisoner(level.prisoners[i], i + 1, eye, held, soldiers, volumes, level);
}

// Places one soldier where the player can see him and gives him his route. `n` is used only for
// node names and the log. The result is null when the prefab does not build, so callers that use
// the node have to test it, as build_prisoner does for guards.
eng::Node* DesertLevelBuilder::build_soldier(const DesertSoldier& s, int n, eng::Vec3 eye,
                                             eng::Node* soldiers) {
    // This may lie up to 45 m from the place in the table. The route starts from here and not from
    // s.at, so the soldier does not begin away from his first waypoint.
    const eng::Vec3 spot = visible_spot(eye, s.at);
    const bool npc = s.kind == "npc";
    eng::Node* soldier =
        engine().instantiate(eng::PrefabRef{npc ? "targets/NpcSoldier" : "targets/Soldier"}, spot,
                             eng::quat_from_euler({0, s.yaw, 0}), soldiers);
    if (!soldier) {
        eng::log_error("DesertLevelBuilder '", node()->path(), "': soldier ", n,
                       " does not build; skipped");
        return nullptr;
    }
    if (npc) {
        // Without a path the waypoints and walking speed of the prefab are left as they are.
        if (auto* ai = soldier->get_component<AI>(); ai && !s.path.empty()) {
            eng::Node* patrol =
                path_nodes("Patrol " + std::to_string(n), soldiers, eye, spot, s.path, 0);
            ai->waypoints.clear();
            for (size_t i = 0; i < patrol->child_count(); ++i)
                ai->waypoints.emplace_back(patrol->child(i));
            ai->walkSpeed = s.speed;
        }
    } else if (auto* follower = soldier->get_component<eng::PathFollower>()) {
        follower->speed = s.speed;
        // Cleared even when the table gives no path, so a "path" soldier without one does not
        // follow waypoints from the prefab.
        follower->waypoints.clear();
        if (!s.path.empty()) {
            eng::Node* path =
                path_nodes("Path " + std::to_string(n), soldiers, eye, spot, s.path, 0);
            for (size_t i = 0; i < path->child_count(); ++i)
                follower->waypoints.emplace_back(path->child(i));
        }
    }
    return soldier;
}

// Builds a prisoner, his guards, his way out and the trigger at its end. Failing here goes through
// fail() and stops the whole level, whereas a guard that does not build is just left out of the
// prisoner's list.
void DesertLevelBuilder::build_prisoner(const DesertPrisoner& p, size_t n, eng::Vec3 eye,
                                        eng::Node* held, eng::Node* soldiers, eng::Node* volumes,
                                        const DesertLevel& level) {
    eng::Scene& scene = engine().scene();
    const std::string name = "Prisoner " + std::to_string(n);
    const eng::Vec3 spot = visible_spot(eye, p.at);
    eng::Node* captive = engine().instantiate(eng::PrefabRef{"targets/Prisoner"}, spot,
                                              eng::quat_from_euler({0, p.yaw, 0}), held);
    auto* prisoner = captive ? captive->get_component<Prisoner>() : nullptr;
    auto* follower = captive ? captive->get_component<eng::PathFollower>() : nullptr;
    if (!prisoner || !follower) {
        // Without him the level's total, which counts his escape, could never be reached.
        fail("prisoner " + std::to_string(n) + " of level index " + std::to_string(level.index) +
             " does not build (targets/Prisoner)");
        return;
    }
    captive->set_name(name);
    prisoner->runSpeed = p.speed;
    int k = 0;
    // The number goes up for each guard in the table, built or not, so names follow the table: if
    // the first is missing, the second is still "Guard 2". Guards join the level's other soldiers
    // under the same node.
    for (const DesertSoldier& g : p.guards)
        if (eng::Node* guard = build_soldier(g, ++k, eye, soldiers)) {
            guard->set_name(name + " Guard " + std::to_string(k));
            // A guard keeps to his prisoner: the first shot does not draw him away (he still
            // fires at a player he sees).
            if (auto* ai = guard->get_component<AI>()) ai->hearingRange = 0;
            prisoner->guards.emplace_back(guard);
        }
    // His route on the ground, from where he kneels; the escape point is its last point.
    eng::Node* route = scene.create_node(name + " Route", held);
    // Prefab waypoints are dropped so that the route begins at the spot chosen for him, which may
    // differ from the table's position.
    follower->waypoints.clear();
    follower->waypoints.emplace_back(scene.create_node("Point 0", route));
    follower->waypoints.back()->set_position(spot);
    for (const eng::Vec3& at : p.route) {
        // The list already holds "Point 0", so its size is the next number: 1 for the first route
        // point.
        eng::Node* wp =
            scene.create_node("Point " + std::to_string(follower->waypoints.size()), route);
        // These points are not passed through visible_spot. Shifting the last one would separate
        // it from the escape volume, which is placed at the unshifted route.back().
        wp->set_position({at.x, ground(at), at.z});
        follower->waypoints.emplace_back(wp);
    }
    // Both sides of the base are 3.4 m, so he is inside the trigger well before he reaches its
    // centre, where his route ends.
    const DesertVolume escape{.tag = "Escape", .at = p.route.back(), .size = {3.4f, 2.5f, 3.4f}};
    build_volume(level, escape, volumes);
}

// ---------------------------------------------------------------------------------------------
// mission start

void DesertLevelBuilder::on_start() {
    // Scenes are changed here and not in on_create, which only records the failure. The name test
    // avoids loading the current scene again and again if it is itself the menu's substitute.
    if (!ok_) {
        // A level that cannot be built cannot end: back to the menu rather than a stuck screen.
        const std::string to = scene_routes::playable_scene(engine(), scene_routes::MainMenu);
        if (!to.empty() && to != engine().scene().name()) engine().load_scene(to);
        return;
    }
    // Reads the index without a check, relying on on_create having accepted the same value.
    const DesertLevel& entry = levels_[static_cast<size_t>(Constants::levelSelected)];
    // These flags are static and outlive the scene. Left set from an earlier mission, haveChip
    // would make ChipPickup ignore the player and would count a chip that was not taken this time.
    Constants::haveChip = false;
    Constants::computerHack = false;
    level_table::apply_light(engine(), environment.get(), entry.light, entry.fogStart,
                             entry.fogEnd);
    // A task level says what it asks for on the HUD.
    if (auto* screen = engine().find_component<SceneUIManager>();
        screen && !entry.objective.empty())
        if (eng::Text* line = screen->objectiveText.get()) line->set_text(entry.objective);
    // Zero means no timed attacks. Otherwise the first comes after one full period: a value of 8
    // puts them at 8, 16, 24 and so on.
    if (entry.attackEvery > 0) call_later("Attack", entry.attackEvery, [this] { next_attack(); });
}

void DesertLevelBuilder::next_attack() {
    // The path soldiers take turns: one shoots at the player each period.
    std::vector<EnemyAi*> living;
    // The list is made anew each period because soldiers die and replacements appear. Inactive and
    // dying ones are left out so that a turn is not wasted on them.
    for (eng::Node* n : engine().find_all_with_tag("Flesh"))
        if (auto* ai = n->get_component<EnemyAi>();
            ai && ai->is_active_and_enabled() && !ai->dying())
            living.push_back(ai);
    // The counter keeps rising and the remainder picks the soldier: with three alive, counts 3, 4
    // and 5 choose 0, 1 and 2. The test for an empty list also prevents a remainder by zero.
    if (!living.empty()) living[attacker_++ % living.size()]->Attack();
    const DesertLevel& entry = levels_[static_cast<size_t>(Constants::levelSelected)];
    // Rescheduled even when nobody was alive, so soldiers who appear later still get their turn.
    call_later("Attack", entry.attackEvery, [this] { next_attack(); });
}

// Only what scene content sets is registered. The parsed table, the built group, the verdict and
// the attack counter are run-time state and stay out.
void DesertLevelBuilder::register_type(eng::TypeRegistry& reg) {
    reg.add<DesertLevelBuilder>("DesertLevelBuilder")
        .field("levelsFile", &DesertLevelBuilder::levelsFile)
        .field("firstLevel", &DesertLevelBuilder::firstLevel)
        .field("lastLevel", &DesertLevelBuilder::lastLevel)
        .field("terrain", &DesertLevelBuilder::terrain)
        .field("levelHandler", &DesertLevelBuilder::levelHandler)
        .field("enemiesHandler", &DesertLevelBuilder::enemiesHandler)
        .field("environment", &DesertLevelBuilder::environment)
        .field("groupsRoot", &DesertLevelBuilder::groupsRoot)
        .field("eyeHeight", &DesertLevelBuilder::eyeHeight);
}
