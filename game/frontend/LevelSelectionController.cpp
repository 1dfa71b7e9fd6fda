/*
 * Drives the menu's level list. At start it loads the kill targets of both modes, reads the saved
 * unlock counter, opens the matching buttons, scrolls the strip and shows the first card. After
 * that SelectLevel and LockedLevel redraw the card for the tapped button. The choice is kept in
 * the static Constants and so outlives this object. The mode has to be set before a level is
 * selected, because the level's button, target and event name all depend on it. Levels count from
 * 0 in the code and from 1 on screen.
 */
#include "game/frontend/LevelSelectionController.h"

#include "engine/anim/animation.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "game/frontend/MenuHooks.h"
#include "game/state/constants.h"
#include "game/state/level_strip.h"
#include "game/state/saved_prefs.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

eng::Handle<LevelSelectionController> LevelSelectionController::instance;

namespace {
// What a won mission scores per kill and per headshot (the gameplay screen's count-up).
constexpr int kScorePerKill = 300;
// Used only for the reward line of the card; nothing here adds to a score.
constexpr int kScorePerHeadshot = 100;
} // namespace

// Converts mode and level to a place in `levels`; on_start goes the opposite way with entry_at, so
// both directions rely on level_strip for the order.
int LevelSelectionController::position_of(const std::string& mode, int lvl) {
    return level_strip::position_of(mode, lvl);
}

// Fills `out` with one target per level, 0 standing for unknown. Parsing is done without
// exceptions, so broken text comes back as a discarded value and is reported through `error`. On
// failure `out` is left empty, because it is cleared first and filled only after the table has
// been accepted.
bool LevelSelectionController::parse_targets(const std::string& text, const std::string& file,
                                             std::vector<int>& out, std::string& error) {
    out.clear();
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("levels") ||
        !doc["levels"].is_array()) {
        error = file + ": not a level table (an object with a \"levels\" array)";
        return false;
    }
    // Bounds a named index, since the resize below would otherwise allocate whatever size the file
    // asked for.
    constexpr long long kMaxIndex = 999;
    size_t next = 0;
    for (const nlohmann::json& l : doc["levels"]) {
        // An entry that names its level index stands there; the others follow in order.
        size_t at = next;
        if (l.is_object() && l.contains("index") && l["index"].is_number_integer() &&
            l["index"].get<long long>() >= 0 && l["index"].get<long long>() <= kMaxIndex)
            at = static_cast<size_t>(l["index"].get<long long>());
        // Counting goes on from the last place used. If the first entry names index 4 and the
        // second names none, they fill slots 4 and 5, and slots 0 to 3 stay 0 unless a later entry
        // names them.
        next = at + 1;
        // The same rule the mission reads its target by; an entry it would refuse shows as
        // unknown here rather than as a number the mission will not ask for.
        const bool ok = l.is_object() && l.contains("kills") && l["kills"].is_number_integer() &&
                        l["kills"].get<long long>() >= 1 && l["kills"].get<long long>() <= 1000;
        if (!ok) eng::log_warn(file, ": level ", at + 1, " has no usable \"kills\"");
        // Grows only when needed, so an entry that names an earlier index overwrites that slot and
        // keeps the rest.
        if (out.size() <= at) out.resize(at + 1, 0);
        // A bad entry still takes its slot, with 0, so the levels after it do not shift down by
        // one.
        out[at] = ok ? l["kills"].get<int>() : 0;
    }
    return true;
}

void LevelSelectionController::load_targets() {
    mountainTargets_ = load_table(engine(), mountainLevelsFile);
    desertTargets_ = load_table(engine(), desertLevelsFile);
}

// Every failure ends in an empty table, not an error for the caller. target_of then answers 0 and
// the card shows "-", so the list stays usable without its level files.
std::vector<int> LevelSelectionController::load_table(eng::Engine& engine,
                                                      const std::string& file) {
    std::vector<int> targets;
    auto* library = dynamic_cast<eng::ContentLibrary*>(engine.content());
    if (!library || file.empty()) return targets;
    std::filesystem::path path;
    if (std::string error; !library->content_file(file, path, error)) {
        eng::log_warn("level list: ", file, ": ", error, "; targets are not shown");
        return targets;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        eng::log_warn("level list: cannot read ", path.string(), "; targets are not shown");
        return targets;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!parse_targets(text.str(), file, targets, error)) eng::log_warn("level list: ", error);
    return targets;
}

// Returns 0 for a mode without a table, a negative level or one past the table's end, the same
// value a bad entry has. Callers need only test for a target above 0.
int LevelSelectionController::target_of(const std::string& m, int lvl) const {
    const std::vector<int>* targets = m == mode::Mountain ? &mountainTargets_
                                      : m == mode::Desert ? &desertTargets_
                                                          : nullptr;
    if (!targets || lvl < 0 || lvl >= static_cast<int>(targets->size())) return 0;
    return (*targets)[static_cast<size_t>(lvl)];
}

// A target of 10 gives "3000 + 100 / HEADSHOT"; an unknown target gives "-".
std::string LevelSelectionController::reward_words(int target) {
    return target > 0 ? std::to_string(target * kScorePerKill) + " + " +
                            std::to_string(kScorePerHeadshot) + " / HEADSHOT"
                      : "-";
}

// Maps the unlock count to a strip position between 0 (left end) and 1. Counts 6 to 26 move one
// step for every three levels.
float LevelSelectionController::scroll_value(int unlocked) {
    if (unlocked <= 5) return 0;
    if (unlocked >= 27) return 1;
    static constexpr float kSteps[] = {0.13f, 0.26f, 0.39f, 0.52f, 0.65f, 0.78f, 0.9f};
    // The two early returns keep the index within the seven steps: 6 gives (6 - 6) / 3 = 0, so
    // 0.13, and 26 gives 20 / 3 = 6, so 0.9.
    return kSteps[(unlocked - 6) / 3];
}

// Returns null both for a position outside the list and for a handle that yields no node, so
// callers make a single check.
eng::Node* LevelSelectionController::level_button(int position) const {
    if (position < 0 || position >= static_cast<int>(levels.size())) return nullptr;
    return levels[position].get();
}

void LevelSelectionController::on_create() {
    instance = this;
}

// If another list has taken over `instance` in the meantime, it is left alone.
void LevelSelectionController::on_destroy() {
    if (instance.get() == this) instance.reset();
}

// The order matters: the card at the end needs the loaded targets, and the buttons, animation and
// scroll position need the unlock counter.
void LevelSelectionController::on_start() {
    load_targets();
    eng::Prefs& prefs = saved::game_prefs(engine());
    saved::create_unlock_counter_if_missing(prefs);
    // One reader for every screen: a value the game never writes shows as its default.
    lastlevelUnlock = saved::read_unlock_counter(prefs);
    // The raw value is looked up again only to warn about it; the list itself uses the value
    // already cleaned by the reader.
    const std::optional<std::int32_t> stored = prefs.find_int(Constants::lastLevelUnlock);
    if (!stored || *stored < 1 || *stored > saved::kUnlockMax)
        eng::log_warn("level list: the stored unlock counter (",
                      prefs.describe(Constants::lastLevelUnlock), ") is not a count in 1..",
                      saved::kUnlockMax, "; showing ", lastlevelUnlock, ", saved at the next win");
    // A short list is only a warning, because level_button gives null for the missing positions
    // and the loop skips them.
    if (static_cast<int>(levels.size()) < kLevelButtons)
        eng::log_warn("level list on '", node()->path(), "' has ", levels.size(),
                      " buttons, needs ", kLevelButtons);

    // The counter's buttons, and beside them every later level that a win of its own mode
    // opened (where Next leads): the list never shows locked a level the player may play.
    for (int p = 0; p < kLevelButtons; ++p) {
        // A counter of 3 opens positions 0, 1 and 2. Beyond that a position needs is_open for its
        // own mode, and level 0 of a mode is never opened that way, only by the counter.
        const level_strip::Entry e = level_strip::entry_at(p);
        const bool won_open = e.level > 0 && level_strip::is_open(prefs, e.mode, e.level);
        if (p >= lastlevelUnlock && !won_open) continue;
        eng::Node* b = level_button(p);
        if (!b) continue;
        if (auto* button = b->get_component<eng::Button>()) button->interactable = true;
        if (eng::Node* lock = b->find_child("Lock")) lock->set_active(false);
    }
    // The counter is a count, so the newest level it opened sits one position lower: 3 points at
    // position 2.
    if (eng::Node* newest = level_button(lastlevelUnlock - 1))
        if (auto* anim = newest->get_component<eng::Animation>()) {
            anim->set_enabled(true);
            anim->play();
        }
    if (eng::ScrollView* strip = sniperScrollRect.get())
        strip->set_horizontal_normalized_position(scroll_value(lastlevelUnlock));
    if (eng::Node* ls = loadingScreen.get()) ls->set_active(false);
    // Set directly, because SelectLevel would also call the click hook, write the mode's own level
    // variable and send a design event.
    Constants::levelSelected = 0;
    // The card and the highlight show the level Play starts: level 1 of the list's mode.
    show_card(Constants::modeSelected, 0);
}

// Only stores the mode. The card and highlight keep showing the earlier one until show_card runs
// again.
void LevelSelectionController::SelectMode(std::string _mode) {
    Constants::modeSelected = std::move(_mode);
}

// Switches the parent of the objective and reward texts, so whatever else sits in those groups
// goes with them. LockedImage gets the opposite state, which means exactly one of the two views is
// on.
void LevelSelectionController::show_groups(bool open) {
    if (eng::Text* t = objectiveText.get())
        if (eng::Node* group = t->node()->parent()) group->set_active(open);
    if (eng::Text* t = totalRewardText.get())
        if (eng::Node* group = t->node()->parent()) group->set_active(open);
    if (eng::Text* t = objectiveTextHardCode.get()) t->node()->set_active(open);
    if (eng::Node* li = LockedImage.get()) li->set_active(!open);
}

// Records the level twice, in the shared `levelSelected` and in the variable of its own mode, then
// redraws the card. `lvl` is stored as given, with no range check.
void LevelSelectionController::SelectLevel(int lvl) {
    menu::click();
    Constants::levelSelected = lvl;
    eng::log_debug("VALLUE: ", Constants::i_totalLevels);
    const std::string& m = Constants::modeSelected;
    if (m == mode::Mountain) Constants::mountainLevelSelected = lvl;
    if (m == mode::Desert) Constants::desertLevelSelected = lvl;
    show_card(m, lvl);
    // Every mode other than Mountain gets the "D1" prefix. Mountain level 3 is sent as
    // "M1__level_3", with the number still counted from 0.
    menu::design_event((m == mode::Mountain ? "M1__level_" : "D1__level_") + std::to_string(lvl));
    eng::log_debug(m, "_level_", lvl);
}

// Redraws the card and highlight without changing the stored choice, so on_start can use it too.
// An unknown level gets a warning and no highlight, but its card is still filled in.
void LevelSelectionController::show_card(const std::string& m, int lvl) {
    // All highlights are switched off first, so the previously shown button needs no remembering
    // and at most one stays lit.
    for (const auto& entry : levels)
        if (eng::Node* b = entry.get())
            if (eng::Node* h = b->find_child("h")) h->set_active(false);
    if (eng::Node* b = level_button(position_of(m, lvl))) {
        if (eng::Node* h = b->find_child("h")) h->set_active(true);
    } else {
        eng::log_warn("level list: no button for ", m, " level ", lvl);
    }

    if (eng::Text* t = levelNumberText.get()) t->set_text("   # " + std::to_string(lvl + 1));
    show_groups(true);
    // What the mission will ask (its own target from the level table) and what winning it
    // with that many kills pays; unknown levels say so instead of showing a stale number.
    const int target = target_of(m, lvl);
    if (eng::Text* t = objectiveText.get()) t->set_text(target > 0 ? std::to_string(target) : "-");
    if (eng::Text* t = totalRewardText.get()) t->set_text(reward_words(target));

    // Each special line shows on its own levels only (shown and hidden, so the translation
    // the label carries stays).
    const bool special11 = (lvl >= 10 && lvl <= 13) || (lvl == 14 && m == mode::Mountain);
    // Levels 10 to 13 show this line in any mode and level 14 in Mountain only; on screen those
    // are # 11 to # 14 and # 15.
    if (eng::Text* t = specialObjectiveTextLevel11.get()) t->node()->set_active(special11);
    const bool special1 = lvl == 0 && m == mode::Mountain;
    if (eng::Text* t = specialObjectiveTextLevel1.get()) t->node()->set_active(special1);
    // Turns Play back on after LockedLevel may have switched it off.
    set_play_enabled(true);
}

void LevelSelectionController::set_play_enabled(bool on) {
    if (eng::Node* p = playButton.get())
        if (auto* b = p->get_component<eng::Button>()) b->interactable = on;
}

// Shows the number and the lock view only. `Constants::levelSelected` and the highlight stay at
// the last open level, and the next show_card restores the groups and Play.
void LevelSelectionController::LockedLevel(int level1) {
    if (eng::Text* t = levelNumberText.get()) t->set_text("   # " + std::to_string(level1 + 1));
    show_groups(false);
    for (const eng::Handle<eng::Text>* t :
         {&specialObjectiveTextLevel1, &specialObjectiveTextLevel11})
        if (eng::Text* text = t->get()) text->node()->set_active(false);
    // A locked level cannot be chosen: Play stays off until an open one is.
    set_play_enabled(false);
}

// Copies the Mountain choice back into the shared level when it lies in 0 to 9; 10 or a negative
// value leaves the shared level unchanged. Only statics are used, so no field of the list is
// needed.
void LevelSelectionController::NumberOfEnemiesMountainsLevel() {
    if (Constants::mountainLevelSelected >= 0 && Constants::mountainLevelSelected <= 9)
        Constants::levelSelected = Constants::mountainLevelSelected;
}

// Called from the gameplay screen after the menu scene is gone: touches no instance field.
void LevelSelectionController::NumberOfEnemiesDesertLevel() {}

// The strings are the names content refers to, so they must survive a rename of the members. The
// separator puts the two level file fields registered after it into a group of their own.
void LevelSelectionController::register_type(eng::TypeRegistry& reg) {
    reg.add<LevelSelectionController>("LevelSelectionController")
        .field("objectives", &LevelSelectionController::objectives)
        .field("totalRewardText", &LevelSelectionController::totalRewardText)
        .field("levelNumberText", &LevelSelectionController::levelNumberText)
        .field("objectiveText", &LevelSelectionController::objectiveText)
        .field("objectiveTextHardCode", &LevelSelectionController::objectiveTextHardCode)
        .field("level", &LevelSelectionController::level)
        .field("levels", &LevelSelectionController::levels)
        .field("lastlevelUnlock", &LevelSelectionController::lastlevelUnlock)
        .field("DesertlastlevelUnlock", &LevelSelectionController::DesertlastlevelUnlock)
        .field("ZombielastlevelUnlock", &LevelSelectionController::ZombielastlevelUnlock)
        .field("loadingScreen", &LevelSelectionController::loadingScreen)
        .field("LockedImage", &LevelSelectionController::LockedImage)
        .field("scrollBar", &LevelSelectionController::scrollBar)
        .field("playButton", &LevelSelectionController::playButton)
        .field("desertScrollRect", &LevelSelectionController::desertScrollRect)
        .field("zombieScrollRect", &LevelSelectionController::zombieScrollRect)
        .field("sniperScrollRect", &LevelSelectionController::sniperScrollRect)
        .field("specialObjectiveTextLevel1", &LevelSelectionController::specialObjectiveTextLevel1)
        .field("specialObjectiveTextLevel11",
               &LevelSelectionController::specialObjectiveTextLevel11)
        .separator("Beyond the list")
        .field("mountainLevelsFile", &LevelSelectionController::mountainLevelsFile)
        .field("desertLevelsFile", &LevelSelectionController::desertLevelsFile)
        .op("SelectMode", &LevelSelectionController::SelectMode)
        .op("SelectLevel", &LevelSelectionController::SelectLevel)
        .op("LockedLevel", &LevelSelectionController::LockedLevel)
        .op("NumberOfEnemiesMountainsLevel",
            &LevelSelectionController::NumberOfEnemiesMountainsLevel)
        .op("NumberOfEnemiesDesertLevel", &LevelSelectionController::NumberOfEnemiesDesertLevel);
}
