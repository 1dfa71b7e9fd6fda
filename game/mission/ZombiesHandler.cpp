/*
 * Builds and runs a zombie level described in a JSON file. on_create reads and checks all levels,
 * makes their start points, and builds the zombies and ambush of the selected level only, switched
 * off; ok_ records whether this worked. on_start either leaves for the menu or resets the
 * counters, places the player and shows group 0. After that each ActiveNextCover call, which can
 * arrive through the screen hook, shows the next group, and the first one that finds a group also
 * runs the slow-motion wave start. Progress through the level is kept in Constants, above all in
 * coverIndex.
 */
#include "game/mission/ZombiesHandler.h"

#include "engine/anim/animation.h"
#include "engine/audio/audio_service.h"
#include "engine/content/json_read.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/physics/colliders.h"
#include "engine/render/components.h"
#include "engine/ui/graphic.h"
#include "game/mission/LevelHandler.h"
#include "game/mission/MonsterTrigger.h"
#include "game/mission/SceneUIManager.h"
#include "game/mission/ScreenServices.h"
#include "game/mission/ZombieGamePlayHandler.h"
#include "game/mission/cover_start.h"
#include "game/mission/level_table.h"
#include "game/mission/scene_routes.h"
#include "game/player/FPSPlayer.h"
#include "game/player/InputControl.h"
#include "game/player/ScreenHooks.h"
#include "game/state/constants.h"
#include "game/targets/AI.h"
#include "game/targets/ZombieWalker.h"

#include <algorithm>

eng::Handle<ZombiesHandler> ZombiesHandler::instance;

namespace {

using level_table::read_xz;
constexpr size_t kMaxObjective = 100; // characters: two lines of the objective panel

// Reads one zombie into z. JsonFields remembers a failure, so the numbers can be read one after
// another and judged by the single ok() at the end; "at" is checked by hand because it must be
// present. A missing route leaves the list empty.
bool read_zombie(const nlohmann::json& j, const std::string& where, ZombieSpawn& z,
                 std::string& error) {
    eng::JsonFields f(j, where, error);
    f.only({"at", "route", "delay", "speed", "runSpeed", "damage", "comment"});
    const nlohmann::json* at = f.find("at");
    if (f.ok() && (!at || !read_xz(*at, 2, z.at))) return f.fail("at", "must be [x, z] metres");
    f.number("delay", z.delay, 0, 600);
    f.number("speed", z.speed, 0.1f, 10);
    f.number("runSpeed", z.runSpeed, 0.1f, 15);
    f.number("damage", z.damage, 0, 100);
    if (const nlohmann::json* r = f.array("route", ZombiesHandler::kMaxRoute)) {
        for (const nlohmann::json& p : *r) {
            eng::Vec3 v{0};
            if (!read_xz(p, 2, v)) return f.fail("route", "must be a list of [x, z] metres");
            z.route.push_back(v);
        }
    }
    return f.ok();
}

bool read_level(const nlohmann::json& j, const std::string& where, ZombieLevel& e,
                std::string& error) {
    eng::JsonFields f(j, where, error);
    f.only({"index", "kills", "objective", "start", "height", "light", "fog", "env", "covers",
            "ambush", "comment"});
    f.integer("index", e.index, 0, ZombiesHandler::kLevels - 1, eng::JsonFields::Required);
    f.integer("kills", e.kills, 1, 1000, eng::JsonFields::Required);
    f.text("objective", e.objective, eng::JsonFields::Required);
    if (f.ok() && e.objective.size() > kMaxObjective)
        return f.fail("objective",
                      "is longer than " + std::to_string(kMaxObjective) + " characters");
    if (f.ok() && !level_table::read_start(f, e.start, e.startYaw)) return false;
    f.number("height", e.height, 0, 50);
    f.choice("light", e.light, {"night", "night_fires"});
    f.choice("env", e.env,
             {ZombieGamePlayHandler::kEnvSets[0], ZombieGamePlayHandler::kEnvSets[1],
              ZombieGamePlayHandler::kEnvSets[2]});
    if (!level_table::read_fog(f, e.fogStart, e.fogEnd)) return false;
    const nlohmann::json* covers =
        f.array("covers", ZombiesHandler::kMaxCovers, eng::JsonFields::Required);
    if (!covers) return false;
    if (covers->empty()) return f.fail("covers", "needs at least one cover group");
    // Counts each cover zombie and each ambush point. Covers of 4 and 5 zombies with 2 ambush
    // points make 11, so kills must be 11; 10 or 12 rejects the row.
    int total = 0;
    for (size_t c = 0; c < covers->size(); ++c) {
        const std::string cw = where + ".covers[" + std::to_string(c) + "]";
        eng::JsonFields g((*covers)[c], cw, error);
        g.only({"zombies", "comment"});
        const nlohmann::json* zs =
            g.array("zombies", ZombiesHandler::kMaxZombies, eng::JsonFields::Required);
        if (!zs) return false;
        if (zs->empty()) return g.fail("zombies", "a cover group needs at least one zombie");
        std::vector<ZombieSpawn> group;
        for (size_t k = 0; k < zs->size(); ++k) {
            ZombieSpawn z;
            if (!read_zombie((*zs)[k], cw + ".zombies[" + std::to_string(k) + "]", z, error))
                return false;
            group.push_back(std::move(z));
        }
        total += static_cast<int>(group.size());
        e.covers.push_back(std::move(group));
    }
    if (const nlohmann::json* a = f.find("ambush")) {
        const std::string aw = where + ".ambush";
        eng::JsonFields g(*a, aw, error);
        g.only({"group", "at", "comment"});
        // The upper bound is the last group read above, so three groups allow 0 to 2. This is why
        // covers are read first and may not be empty: the bound would otherwise be -1.
        g.integer("group", e.ambushGroup, 0, static_cast<int>(e.covers.size()) - 1,
                  eng::JsonFields::Required);
        const nlohmann::json* at =
            g.array("at", ZombiesHandler::kMaxAmbush, eng::JsonFields::Required);
        if (!at) return false;
        if (at->empty()) return g.fail("at", "an ambush needs at least one point");
        for (const nlohmann::json& p : *at) {
            eng::Vec3 v{0};
            if (!read_xz(p, 2, v)) return g.fail("at", "must be a list of [x, z] metres");
            e.ambush.push_back(v);
        }
        total += static_cast<int>(e.ambush.size());
    }
    // Every zombie must fall for the mission to end, and no more than there are can.
    if (total != e.kills)
        return f.fail("kills", "is " + std::to_string(e.kills) +
                                   " but the cover groups and the ambush hold " +
                                   std::to_string(total) + " zombies");
    return true;
}

} // namespace

// Puts the rows in index order and fails if one is absent. out is replaced only when the whole
// file has passed, so a failed call leaves it as it was.
bool ZombiesHandler::parse_levels(const std::string& text, const std::string& file,
                                  std::vector<ZombieLevel>& out, std::string& error) {
    std::vector<ZombieLevel> byIndex;
    if (!level_table::read_by_index(text, file, kLevels, byIndex, error, read_level)) return false;
    // read_level accepts no index below 0, so a negative one marks a slot that no row filled.
    for (int i = 0; i < kLevels; ++i)
        if (byIndex[static_cast<size_t>(i)].index < 0) {
            error = file + " has no row (no kill total) for level index " + std::to_string(i);
            return false;
        }
    out = std::move(byIndex);
    return true;
}

// Records and logs why the level cannot run. It stops nothing by itself, so the caller must
// return; after a failure in on_create, on_start sees ok_ false and turns to the menu.
bool ZombiesHandler::fail(const std::string& what) {
    ok_ = false;
    error_ = "ZombiesHandler '" + node()->path() + "': " + what;
    eng::log_error(error_);
    return false;
}

eng::Node* ZombiesHandler::layout(int level) const {
    return cover_start::layout_of(zombiesLevelPositions, level);
}

// Everything must be ready before on_start, both here and in ZombieGamePlayHandler, which reads
// ok() and levels(). Each early return leaves ok_ false, and only the last line sets it.
void ZombiesHandler::on_create() {
    instance = this;
    // The hook lives outside this component, so it holds a handle: once the component is destroyed
    // the call finds null and does nothing.
    screen_hooks().active_next_cover = [self = eng::Handle<ZombiesHandler>(this)] {
        if (ZombiesHandler* h = self.get()) h->ActiveNextCover();
    };
    ok_ = false;
    if (!levelHandler || !groupsRoot) {
        fail("levelHandler and groupsRoot must be set");
        return;
    }
    std::string text, error;
    if (!level_table::read_text(engine(), levelsFile, text, error) ||
        !parse_levels(text, levelsFile, levels_, error)) {
        fail(error);
        return;
    }
    const int level = Constants::levelSelected;
    if (level < 0 || level >= kLevels) {
        fail("level index " + std::to_string(level) + " is not a zombie level (0.." +
             std::to_string(kLevels - 1) + ")");
        return;
    }
    // Start points of every level (the LevelHandler places the player by level index).
    LevelHandler* handler = levelHandler.get();
    // Sized first so that each row can write its slot directly. Names count from 1 and slots from
    // 0: the row with index 0 makes "Level 1" in slot 0.
    handler->playerPositions.assign(kLevels, {});
    eng::Node* points = engine().scene().create_node("Start Points", groupsRoot.get());
    for (const ZombieLevel& l : levels_) {
        eng::Node* p = engine().scene().create_node("Level " + std::to_string(l.index + 1), points);
        p->set_position({l.start.x, l.height, l.start.z});
        p->set_rotation(eng::quat_from_euler({0, l.startYaw, 0}));
        handler->playerPositions[static_cast<size_t>(l.index)] = p;
    }
    zombiesLevelPositions.assign(kLevels, {});
    build_layout(levels_[static_cast<size_t>(level)]);
    ok_ = true;
}

// Makes one node per cover group and puts that group's zombies in it. The layout and the groups
// are switched off before anything is added to them, so the zombies get their routes and speeds
// while still out of play.
void ZombiesHandler::build_layout(const ZombieLevel& level) {
    eng::Scene& scene = engine().scene();
    eng::Node* layout =
        scene.create_node("Layout " + std::to_string(level.index + 1), groupsRoot.get());
    layout->set_active(false);
    for (size_t c = 0; c < level.covers.size(); ++c) {
        eng::Node* group = scene.create_node("Cover " + std::to_string(c + 1), layout);
        group->set_active(false);
        int n = 0;
        for (const ZombieSpawn& z : level.covers[c]) {
            // Turns the zombie towards the start point. With the start at x, z (0, 0) and the
            // zombie at (3, 4) the vector is (-3, -4), its length 5 and the direction (-0.6,
            // -0.8). Within 1 cm of the start +Z is used instead, since normalizing a zero vector
            // would give NaN.
            const eng::Vec3 face = eng::Vec3{level.start.x, 0, level.start.z} - z.at;
            eng::Node* zombie = engine().instantiate(eng::PrefabRef{zombiePrefab}, z.at,
                                                     eng::look_rotation(glm::length(face) > 0.01f
                                                                            ? glm::normalize(face)
                                                                            : eng::Vec3{0, 0, 1}),
                                                     group);
            // Counted before the null check, so names keep to the file's numbering even after a
            // zombie that did not build: the third entry of the second group is "Zombie 2.3"
            // either way.
            ++n;
            if (!zombie) {
                eng::log_error("ZombiesHandler '", node()->path(), "': zombie ", n, " of cover ",
                               c + 1, " does not build");
                continue;
            }
            zombie->set_name("Zombie " + std::to_string(c + 1) + "." + std::to_string(n));
            if (auto* w = zombie->get_component<ZombieWalker>()) {
                w->route = z.route;
                w->delay = z.delay;
                w->damage = z.damage;
            }
            if (auto* legs = zombie->get_component<AI>()) {
                legs->walkSpeed = z.speed;
                legs->runSpeed = z.runSpeed;
            }
        }
    }
    // Stored under the level index, which is where layout() looks for on_start and
    // ActiveNextCover.
    zombiesLevelPositions[static_cast<size_t>(level.index)] = layout;
    build_ambush(level);
}

// Makes a trigger box round the level's start point, with the spawn points as its children. It
// stays switched off until show_ambush_with is called with its group, since the player begins the
// level at this very point.
void ZombiesHandler::build_ambush(const ZombieLevel& level) {
    if (level.ambush.empty()) return;
    constexpr float kAcross = 6, kHigh = 4; // metres: the post and a little round it
    eng::Scene& scene = engine().scene();
    eng::Node* volume = scene.create_node("Ambush", groupsRoot.get());
    volume->set_active(false);
    // Half the height less 1 m puts the centre at height + 1, so the 4 m box reaches from 1 m
    // below the start to 3 m above it.
    volume->set_position({level.start.x, level.height + kHigh / 2 - 1, level.start.z});
    auto* box = volume->add_component<eng::BoxCollider>();
    box->size = {kAcross, kHigh, kAcross};
    box->is_trigger = true;
    auto* trigger = volume->add_component<MonsterTrigger>();
    trigger->ZombiesPrefab = {eng::PrefabRef{zombiePrefab}};
    for (size_t i = 0; i < level.ambush.size(); ++i)
        scene.create_node("Spawn " + std::to_string(i + 1), volume)->set_position(level.ambush[i]);
    ambush_ = volume;
    ambushGroup_ = level.ambushGroup;
}

// Groups count from 0, as in the file. A level without an ambush leaves the handle empty, so
// nothing happens.
void ZombiesHandler::show_ambush_with(int group) {
    if (eng::Node* a = ambush_.get(); a && group == ambushGroup_) a->set_active(true);
}

void ZombiesHandler::on_start() {
    instance = this;
    cover_start::reset_counters();
    if (!ok_) {
        // A level that cannot be built cannot end: back to the menu rather than a stuck screen.
        const std::string to = scene_routes::playable_scene(engine(), scene_routes::MainMenu);
        // Loading is skipped if no scene can be played, or if this already is that scene, which
        // would otherwise load itself again and again.
        if (!to.empty() && to != engine().scene().name()) engine().load_scene(to);
        return;
    }
    if (LevelHandler* h = levelHandler.get()) h->ResetPlayer();
    // The index was checked in on_create, and ok_ stands for that check, so levelSelected must not
    // change between the two calls.
    const ZombieLevel& row = levels_[static_cast<size_t>(Constants::levelSelected)];
    Constants::totalEnemies = row.kills;
    if (eng::Node* p = objectivePanel.get()) p->set_active(true);
    if (eng::Text* t = objectiveText.get()) t->set_text(row.objective);
    level_table::apply_light(engine(), environment.get(), row.light, row.fogStart, row.fogEnd);
    if (!cover_start::show_first_group(layout(Constants::levelSelected))) {
        fail("no layout for level index " + std::to_string(Constants::levelSelected));
        return;
    }
    show_ambush_with(0);
}

void ZombiesHandler::on_destroy() {
    // If another instance has taken over, the hook is that one's by now, and clearing it here
    // would cut it off.
    if (instance.get() != this) return;
    instance.reset();
    screen_hooks().active_next_cover = nullptr;
}

void ZombiesHandler::OnObjectiveOkButtonClick() {
    if (screen_services::is_delay_complete_for_ads()) screen_services::show_interstitial_ads();
    if (eng::Node* p = objectivePanel.get()) p->set_active(false);
    engine().set_time_scale(1);
}

// Shows the group that coverIndex names. With coverIndex 1, its value after the start, that is the
// second group: it is switched on, Toll1 opens, the group's kill counter restarts, an ambush set
// for group 1 is switched on and coverIndex becomes 2. From index 4 on no gate opens.
void ZombiesHandler::ActiveNextCover() {
    eng::Node* next =
        cover_start::group_of(layout(Constants::levelSelected), Constants::coverIndex);
    if (!next) return; // the last group: nothing follows
    next->set_active(true);
    switch (Constants::coverIndex) {
    case 1:
        OpenToll1();
        break;
    case 2:
        OpenToll2();
        break;
    case 3:
        OpenToll3();
        break;
    default:
        break;
    }
    // Counts the zombies that were really built, not the entries of the file.
    Constants::zombiesInCover = static_cast<int>(next->child_count());
    Constants::tempKillCounter = 0;
    show_ambush_with(Constants::coverIndex);
    // Raised only now, because the group, the gate and the ambush above all need the old value.
    Constants::coverIndex += 1;
    WaveStart();
}

// Runs once in the life of this component. It slows time and raises the scope, and leaves a
// delayed call to undo both.
void ZombiesHandler::WaveStart() {
    if (waveHookRan_) return;
    waveHookRan_ = true;
    if (auto* audio = engine().service<eng::AudioService>(); audio && !waveEndSound.empty()) {
        const FPSPlayer* p = FPSPlayer::instance.get();
        audio->play_at_point(audio->clip(waveEndSound),
                             p ? p->node()->position() : node()->position(), 1);
    }
    bulletTime_ = true;
    if (eng::Node* b = waveBanner.get()) b->set_active(true);
    // At a scale of 0.2, game time moves 0.2 s in each real second, so 3 seconds of slow motion
    // need a delay of 3 x 0.2 = 0.6 s of game time.
    engine().set_time_scale(bulletTimeScale);
    if (FPSPlayer* p = FPSPlayer::instance.get()) p->bulletTimeActive = true;
    // Game time runs at the slowed rate, so the second of bullet time is this much of it (a
    // frame-stepped clock: the same in a headless run as on screen).
    call_later("BulletTime", static_cast<double>(bulletTimeSeconds * bulletTimeScale), [this] {
        // This part runs later, so pressedZoom_ already holds the value set below the call.
        bulletTime_ = false;
        if (eng::Node* b = waveBanner.get()) b->set_active(false);
        if (FPSPlayer* p = FPSPlayer::instance.get()) p->bulletTimeActive = false;
        // The zoom was a press: let go, so the player's own presses toggle the scope again.
        if (InputControl* input = InputControl::instance.get(); input && pressedZoom_)
            input->Zoom(false);
        // A pause or a dialog that set its own time meanwhile keeps it.
        if (engine().time().time_scale == bulletTimeScale) engine().set_time_scale(1);
    });
    // A press raises the scope; one already up stays up (a press would toggle it closed).
    const FPSPlayer* player = FPSPlayer::instance.get();
    // Without a player the scope counts as down and the press is made. The result is kept so that
    // the delayed call releases only a press made here.
    pressedZoom_ = !(player && player->zoomed);
    if (InputControl* input = InputControl::instance.get(); input && pressedZoom_)
        input->Zoom(true);
    if (SceneUIManager* s = SceneUIManager::instance.get()) s->OnScopeSensitivityCall();
}

// A gate that is missing or has no Animation is left as it is, and the rest of the wave goes on.
void ZombiesHandler::open_gate(eng::Node* gate) {
    if (!gate) return;
    if (auto* a = gate->get_component<eng::Animation>()) {
        a->set_enabled(true);
        a->play("Open");
    }
}

void ZombiesHandler::OpenToll1() {
    open_gate(Toll1.get());
}
void ZombiesHandler::OpenToll2() {
    open_gate(Toll2.get());
}
void ZombiesHandler::OpenToll3() {
    open_gate(Toll3.get());
}

// Translates level numbers with two tables and returns any other number unchanged, so 3 stays 3.
// The first table reshuffles 4 to 15 among themselves; the second maps 20 to 25 onto 2 to 7.
// Neither table gives a result from 20 to 25, so a number is translated at most once.
int ZombiesHandler::ChangeSelectedLevel(int level) {
    static constexpr std::pair<int, int> kFirst[] = {{4, 10},  {5, 11},  {6, 4},  {7, 5},
                                                     {8, 12},  {9, 13},  {10, 6}, {11, 7},
                                                     {12, 14}, {13, 15}, {14, 8}, {15, 9}};
    static constexpr std::pair<int, int> kThen[] = {{20, 3}, {21, 4}, {22, 2},
                                                    {23, 6}, {24, 7}, {25, 5}};
    for (const auto& [from, to] : kFirst)
        if (level == from) {
            level = to;
            // The results of this table are also its keys: without the break 4 would become 10 and
            // then, further down, 6.
            break;
        }
    for (const auto& [from, to] : kThen)
        if (level == from) level = to;
    return level;
}

void ZombiesHandler::register_type(eng::TypeRegistry& reg) {
    reg.add<ZombiesHandler>("ZombiesHandler")
        .field("levelsFile", &ZombiesHandler::levelsFile)
        .field("objectivePanel", &ZombiesHandler::objectivePanel)
        .field("objectiveText", &ZombiesHandler::objectiveText)
        .field("Toll1", &ZombiesHandler::Toll1)
        .field("Toll2", &ZombiesHandler::Toll2)
        .field("Toll3", &ZombiesHandler::Toll3)
        .field("waveBanner", &ZombiesHandler::waveBanner)
        .field("levelHandler", &ZombiesHandler::levelHandler)
        .field("environment", &ZombiesHandler::environment)
        .field("groupsRoot", &ZombiesHandler::groupsRoot)
        .field("zombiePrefab", &ZombiesHandler::zombiePrefab)
        .field("waveEndSound", &ZombiesHandler::waveEndSound)
        .field("bulletTimeScale", &ZombiesHandler::bulletTimeScale)
        .field("bulletTimeSeconds", &ZombiesHandler::bulletTimeSeconds)
        .op("OnObjectiveOkButtonClick", &ZombiesHandler::OnObjectiveOkButtonClick)
        .op("ActiveNextCover", &ZombiesHandler::ActiveNextCover)
        .op("OpenToll1", &ZombiesHandler::OpenToll1)
        .op("OpenToll2", &ZombiesHandler::OpenToll2)
        .op("OpenToll3", &ZombiesHandler::OpenToll3);
}
