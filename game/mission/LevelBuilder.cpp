/*
 * Reads a table of animal levels at scene creation, checks it, and builds the chosen level when
 * the mission starts. Creation ends by setting a flag that the start step needs; on a fault the
 * flag stays false and nothing is built. The start step resets the shared counters in `Constants`,
 * then creates the post and the animals, and last the light and fog. Table positions are only
 * wishes: each animal and path point goes through a sight search from the player's eye and may be
 * moved. The order matters, because the fog banks hang under the group built just before.
 */
#include "game/mission/LevelBuilder.h"

#include "engine/anim/animation.h"
#include "engine/content/content.h"
#include "engine/content/json_read.h"
#include "engine/core/engine.h"
#include "engine/physics/colliders.h"
#include "engine/render/components.h"
#include "engine/sdk/path_follower.h"
#include "game/mission/LevelHandler.h"
#include "game/mission/level_table.h"
#include "game/state/constants.h"
#include "game/targets/AnimalAttack.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

// Sight tests aim at this height and not at the feet, so a spot counts as visible when the body
// can be seen over a low rise.
constexpr float kChestHeight = 0.9f;    // metres above the ground an animal is aimed at
constexpr float kSightClearance = 0.4f; // metres the ground must stay under a sight line
constexpr float kSightStep = 4.0f;      // metres between ground samples along a sight line

using level_table::kMaxCoordinate;
using level_table::read_xz;

// Reads one animal. "kind" and "at" must be present; the other fields keep the struct's defaults
// when absent. The closing check for unknown keys supplies the return value.
bool read_animal(const nlohmann::json& a, const std::string& where, LevelAnimal& animal,
                 std::string& error) {
    eng::JsonFields f(a, where, error);
    f.text("kind", animal.kind, eng::JsonFields::Required);
    if (const nlohmann::json* at = f.find("at"); f.ok() && (!at || !read_xz(*at, 2, animal.at)))
        return f.fail("at", "must be [x, z] metres within " + std::to_string(int(kMaxCoordinate)));
    f.number("yaw", animal.yaw, -3600, 3600);
    f.choice("behaviour", animal.behaviour, {"stand", "graze", "flee", "charge"});
    f.number("delay", animal.delay, 0, 3600);
    if (const nlohmann::json* path = f.array("path", LevelBuilder::kMaxPathPoints)) {
        for (const nlohmann::json& p : *path) {
            eng::Vec3 point{0};
            if (!read_xz(p, 2, point))
                return f.fail("path", "must be a list of [x, z] metres within " +
                                          std::to_string(int(kMaxCoordinate)));
            animal.path.push_back(point);
        }
    }
    // A rule across two fields, so it waits until both are read. The other behaviours may leave
    // the path out, and may also have one.
    if (f.ok() && animal.behaviour == "flee" && animal.path.empty())
        return f.fail("path", "a fleeing animal needs a \"path\"");
    return f.only({"kind", "at", "yaw", "behaviour", "delay", "path", "comment"});
}

bool read_level(const nlohmann::json& l, const std::string& where, LevelEntry& entry,
                std::string& error) {
    eng::JsonFields f(l, where, error);
    // "level" is the generator's 1-based number for a reader of the file.
    f.only({"level", "kills", "start", "light", "fog", "wind", "animals", "comment"});
    f.integer("kills", entry.kills, 1, LevelBuilder::kMaxKills, eng::JsonFields::Required);
    if (f.ok() && !level_table::read_start(f, entry.start, entry.startYaw)) return false;
    f.choice("light", entry.light, {"day", "afternoon", "dusk"});
    if (!level_table::read_fog(f, entry.fogStart, entry.fogEnd)) return false;
    // Wind is optional and horizontal: [3, -4] is stored as {3, 0, -4}. Zero wind later means no
    // fog banks.
    if (const nlohmann::json* wind = f.find("wind")) {
        float x = 0, z = 0;
        if (!wind->is_array() || wind->size() != 2 ||
            !eng::json_to_float((*wind)[0], -100, 100, x) ||
            !eng::json_to_float((*wind)[1], -100, 100, z))
            return f.fail("wind", "must be [x, z] metres per second, each within 100");
        entry.wind = {x, 0.0f, z};
    }
    const nlohmann::json* animals =
        f.array("animals", LevelBuilder::kMaxAnimals, eng::JsonFields::Required);
    if (!animals) return false;
    for (size_t i = 0; i < animals->size(); ++i) {
        LevelAnimal animal;
        // The growing prefix pinpoints a fault: an error in the third animal of the fourth level
        // is reported under levels[3].animals[2].
        if (!read_animal((*animals)[i], where + ".animals[" + std::to_string(i) + "]", animal,
                         error))
            return false;
        entry.animals.push_back(std::move(animal));
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// the table

bool LevelBuilder::parse_levels(const std::string& text, const std::string& file,
                                std::vector<LevelEntry>& out, std::string& error) {
    nlohmann::json doc;
    if (!eng::json_parse(text, file, doc, error)) return false;
    eng::JsonFields top(doc, file, error);
    top.only({"levels", "comment"});
    const nlohmann::json* levels = top.array("levels", kMaxLevels, eng::JsonFields::Required);
    if (!levels) return false;
    // Cleared only once the document has a valid "levels" array, so an earlier failure leaves
    // `out` as it was. A bad entry clears it again, so the caller never gets half a table.
    out.clear();
    // An entry's place in the array is its level index; the "level" key is accepted but not read.
    // Reordering entries therefore renumbers the levels.
    for (size_t i = 0; i < levels->size(); ++i) {
        LevelEntry entry;
        if (!read_level((*levels)[i], file + ": levels[" + std::to_string(i) + "]", entry, error)) {
            out.clear();
            return false;
        }
        out.push_back(std::move(entry));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// scene load: read and check everything before the mission starts

bool LevelBuilder::fail(const std::string& what) {
    // Marks the builder unusable as well as logging. The callers in on_create return straight
    // afterwards, which keeps `ok_` false for on_start.
    ok_ = false;
    error_ = "LevelBuilder '" + node()->path() + "': " + what;
    eng::log_error(error_);
    return false;
}

void LevelBuilder::on_create() {
    // Stays false until the last line, so every early return below leaves on_start with nothing to
    // do.
    ok_ = false;
    if (!terrain) {
        fail("no terrain set");
        return;
    }
    if (!levelHandler) {
        fail("no levelHandler set");
        return;
    }
    if (!groupsRoot) {
        fail("no groupsRoot set");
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

    // The selection has to be made before this scene is created, since the range check here is the
    // one on_start relies on.
    const int level = Constants::levelSelected;
    if (level < 0 || level >= static_cast<int>(levels_.size())) {
        fail("no level group for level index " + std::to_string(level) + " (" + levelsFile +
             " has " + std::to_string(levels_.size()) + " levels)");
        return;
    }
    const LevelEntry& entry = levels_[static_cast<size_t>(level)];
    // This builder adds no replacements, so the group must hold enough animals from the start: 3
    // kills with 2 animals is refused, 2 kills with 3 animals is accepted.
    if (static_cast<int>(entry.animals.size()) < entry.kills) {
        fail("level index " + std::to_string(level) + " asks for " + std::to_string(entry.kills) +
             " kills but its group has " + std::to_string(entry.animals.size()) + " animals");
        return;
    }

    // One start point per level, on its sniper post.
    LevelHandler* handler = levelHandler.get();
    // Start points already set on the handler are kept. Otherwise all levels get one, not just the
    // chosen one, so that position i in the list belongs to level index i; its node is named with
    // i + 1.
    if (handler->playerPositions.empty()) {
        eng::Node* points = engine().scene().create_node("Start Points", groupsRoot.get());
        for (size_t i = 0; i < levels_.size(); ++i) {
            eng::Node* p = engine().scene().create_node("Level " + std::to_string(i + 1), points);
            const eng::Vec3 s = levels_[i].start;
            // This height is the top of the post that build_group makes later. Change the two
            // together, or the player starts inside the post or above it.
            p->set_position({s.x, ground(s) + postHeight, s.z});
            p->set_rotation(eng::quat_from_euler({0, levels_[i].startYaw, 0}));
            handler->playerPositions.emplace_back(p);
        }
    }
    ok_ = true;
}

// Gives 0 without a terrain, so callers need no check of their own.
float LevelBuilder::ground(eng::Vec3 p) const {
    const eng::Terrain* t = terrain.get();
    return t ? t->height_at(p) : 0.0f;
}

// The point all sight tests start from. With ground at 10, a 12 m post and an eye height of 1.6,
// the eye is at 23.6.
eng::Vec3 LevelBuilder::eye_of(const LevelEntry& level) const {
    return {level.start.x, ground(level.start) + postHeight + eyeHeight, level.start.z};
}

// Only the terrain is tested; the post, other animals and scenery do not count as blocking the
// view.
bool LevelBuilder::sees(eng::Vec3 eye, eng::Vec3 target) const {
    return level_table::ground_clears(terrain.get(), eye, target, kSightClearance, kSightStep);
}

// Returns a point on the ground, trying the wanted place first, then rings around it, then the
// line back to the post. The y of `wanted` does not reach the result, because `at` replaces it
// with the ground height.
eng::Vec3 LevelBuilder::visible_spot(eng::Vec3 eye, eng::Vec3 wanted) const {
    auto at = [&](eng::Vec3 p) { return eng::Vec3{p.x, ground(p), p.z}; };
    auto chest = [&](eng::Vec3 p) { return at(p) + eng::Vec3{0, kChestHeight, 0}; };
    if (sees(eye, chest(wanted))) return at(wanted);
    // Nearest visible spot on growing rings around the wanted one.
    for (float r = 6; r <= 90; r += 6) {
        // Sixteen steps of 22.5 degrees make a full circle, and the first clear one wins. On the 6
        // m ring k = 0 tries 6 m along x and k = 4 tries 6 m along z. Rings go out to 90 m, so an
        // animal can end up well away from its place in the table.
        for (int k = 0; k < 16; ++k) {
            const float a = glm::radians(22.5f * static_cast<float>(k));
            const eng::Vec3 p = wanted + eng::Vec3{std::cos(a) * r, 0, std::sin(a) * r};
            if (sees(eye, chest(p))) return at(p);
        }
    }
    // Last resort: pulled toward the post until the view is clear.
    for (float f = 0.9f; f > 0.1f; f -= 0.1f) {
        // `f` is the share of the distance kept from the eye: for an animal 100 m away the first
        // try is at 90 m, the next at 80 m.
        const eng::Vec3 p = eye + (wanted - eye) * f;
        if (sees(eye, chest(p))) return at(p);
    }
    eng::log_warn("LevelBuilder: no clear view of ", wanted.x, ", ", wanted.z,
                  "; the animal stays hidden");
    // The unmoved spot is still returned, so the animal is created and the level keeps its number
    // of targets.
    return at(wanted);
}

// ---------------------------------------------------------------------------------------------
// mission start

void LevelBuilder::on_start() {
    if (!ok_) return;
    // The index is read again without a check, so the selection must not change between on_create
    // and on_start.
    const LevelEntry& entry = levels_[static_cast<size_t>(Constants::levelSelected)];
    Constants::killCounter = 0;
    Constants::headShotCounter = 0;
    if (LevelHandler* h = levelHandler.get()) h->ResetPlayer();
    Constants::totalEnemies = entry.kills;
    // Must come before apply_light, which parents its fog banks to the `group_` set here.
    build_group(entry);
    apply_light(entry);
}

void LevelBuilder::build_group(const LevelEntry& level) {
    eng::Scene& scene = engine().scene();
    eng::Node* g = scene.create_node("Level Group " + std::to_string(Constants::levelSelected + 1),
                                     groupsRoot.get());
    group_ = g;
    const eng::Vec3 eye = eye_of(level);

    // The sniper post: a rock pillar whose top the player stands on.
    eng::Node* post = scene.create_node("Sniper Post", g);
    // The base is sunk 3 m below the ground at the centre, so a slope shows no gap under it.
    // Collider and mesh are both postHeight + 3 tall and centred at half of that: for a 12 m post,
    // 15 m tall with its centre at 7.5, which puts the top 12 m above the ground.
    post->set_position({level.start.x, ground(level.start) - 3, level.start.z});
    auto* col = post->add_component<eng::BoxCollider>();
    col->size = {4, postHeight + 3, 4};
    col->center = {0, (postHeight + 3) * 0.5f, 0};
    auto* rock = post->add_component<eng::MeshRenderer>();
    rock->mesh = eng::MeshRenderer::Kind::Cylinder;
    rock->radius = 2.4f;
    rock->height = postHeight + 3;
    rock->segments = 7;
    rock->center = {0, (postHeight + 3) * 0.5f, 0};
    rock->color = {0.48f, 0.46f, 0.43f, 1};

    // The `player` field wins over the lookup by name. If both give nothing, the animals keep
    // whatever `Player` their prefab has.
    eng::Node* target = player.get() ? player.get() : engine().find("FPS Player");
    int n = 0;
    for (const LevelAnimal& a : level.animals) {
        // Counted before the build, so the number in a path's name stays the animal's place in the
        // table even when an earlier one was skipped.
        ++n;
        const eng::Vec3 spot = visible_spot(eye, a.at);
        eng::Node* animal = engine().instantiate(eng::PrefabRef{"animals/" + a.kind}, spot,
                                                 eng::quat_from_euler({0, a.yaw, 0}), g);
        if (!animal) {
            eng::log_error("LevelBuilder '", node()->path(), "': animal kind '", a.kind,
                           "' does not build; skipped");
            continue;
        }
        // "graze" and "stand" only pick a starting clip, and only if the prefab has it; "flee" and
        // "charge" start none here.
        if (a.behaviour == "graze")
            if (auto* anim = animal->get_component<eng::Animation>();
                anim && anim->has_clip("Graze"))
                anim->play("Graze");
        if (a.behaviour == "stand")
            if (auto* anim = animal->get_component<eng::Animation>();
                anim && anim->has_clip("Idle"))
                anim->play("Idle");
        // The path is used for any behaviour, as long as the prefab has a follower. The prefab's
        // own waypoints are dropped, and the spot where the animal really stands becomes the first
        // one, so two table points give three waypoints.
        if (auto* follower = animal->get_component<eng::PathFollower>();
            follower && !a.path.empty()) {
            // The points hang under the group and not under the animal, which would otherwise
            // carry its own waypoints along as it moves.
            eng::Node* path = scene.create_node(animal->name() + " Path " + std::to_string(n), g);
            follower->waypoints.clear();
            eng::Node* first = scene.create_node("Point 0", path);
            first->set_position(spot);
            follower->waypoints.emplace_back(first);
            int k = 1;
            for (const eng::Vec3& p : a.path) {
                eng::Node* wp = scene.create_node("Point " + std::to_string(k++), path);
                wp->set_position(visible_spot(eye, p));
                follower->waypoints.emplace_back(wp);
            }
        }
        if (auto* attack = animal->get_component<AnimalAttack>()) {
            // Set for each animal that can attack, not only for those that charge.
            if (target) attack->Player = target;
            if (a.behaviour == "charge") {
                // The delayed call holds a handle and not the pointer, because the animal may be
                // destroyed during the delay. One that is still there but already dead does not
                // attack either.
                eng::Handle<AnimalAttack> h = attack;
                call_later("Charge", std::max(0.0f, a.delay), [h] {
                    if (AnimalAttack* at = h.get(); at && !at->dead()) at->PerformAttack();
                });
            }
        }
    }
}

void LevelBuilder::apply_light(const LevelEntry& level) {
    eng::SceneEnvironment* env = environment.get();
    // Without an environment the fog banks are left out too, not just the light.
    if (!env) return;
    level_table::apply_light(engine(), env, level.light, level.fogStart, level.fogEnd);
    if (glm::length(level.wind) > 0) {
        // Fog banks drifting with the wind across the valley between the post and the animals.
        const eng::Vec3 eye = eye_of(level);
        eng::Vec3 centre{0};
        for (const LevelAnimal& a : level.animals)
            centre += a.at;
        // Average of the table positions, not of the spots the animals were moved to. The lower
        // bound of 1 avoids dividing by zero for an empty list.
        centre /= static_cast<float>(std::max<size_t>(1, level.animals.size()));
        for (int i = 0; i < 3; ++i) {
            // The shares are 0.35, 0.55 and 0.75, so with the animals' centre 100 m away the banks
            // stand at about 35, 55 and 75 m. The height is then taken from the ground below.
            const eng::Vec3 p = eye + (centre - eye) * (0.35f + 0.2f * static_cast<float>(i));
            eng::Node* bank =
                engine().scene().create_node("Fog Bank " + std::to_string(i + 1), group_.get());
            bank->set_position({p.x, ground(p) + 4, p.z});
            auto* ps = bank->add_component<eng::ParticleSystem>();
            ps->preset = eng::ParticleSystem::Preset::Smoke;
            ps->emission_rate = 3;
            // At 3 particles a second living 14 seconds, about 42 are alive at once, below this
            // cap. Raising the rate or the lifetime needs a higher cap.
            ps->max_particles = 60;
            ps->lifetime = 14;
            ps->speed = 0.5f;
            ps->start_size = 10;
            ps->end_size = 24;
            ps->use_gravity = true;
            // Gravity serves as a sideways push here: wind [4, 0] gives (0.6, 0, 0), with no
            // downward pull.
            ps->gravity = level.wind * 0.15f;
            ps->use_colors = true;
            ps->start_color = {0.88f, 0.9f, 0.92f, 0.35f};
            // Same colour with zero alpha, so particles fade out and do not vanish at once.
            ps->end_color = {0.88f, 0.9f, 0.92f, 0.0f};
            // A different seed for each bank (11, 12, 13) keeps them from repeating one pattern.
            ps->seed = 11 + i;
        }
    }
}

void LevelBuilder::register_type(eng::TypeRegistry& reg) {
    reg.add<LevelBuilder>("LevelBuilder")
        .field("levelsFile", &LevelBuilder::levelsFile)
        .field("terrain", &LevelBuilder::terrain)
        .field("levelHandler", &LevelBuilder::levelHandler)
        .field("environment", &LevelBuilder::environment)
        .field("groupsRoot", &LevelBuilder::groupsRoot)
        .field("player", &LevelBuilder::player)
        .field("postHeight", &LevelBuilder::postHeight)
        .field("eyeHeight", &LevelBuilder::eyeHeight);
}

eng::Node* LevelBuilder::group() const {
    // Null until on_start has built the group, and it stays null when the table was refused.
    return group_.get();
}
