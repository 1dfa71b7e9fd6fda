// LevelSelectionController: the level list of the menu, its locks and the level choice.
//
// The list is one strip of at least 29 buttons shared by the "Desert" and "Mountain" modes,
// interleaved in one unlock order (two Desert levels, then one Mountain level; position 27 is
// Mountain 9, position 28 the 29th and last button). A single saved counter ("lastLevelUnlock",
// 3 on a first run, raised by mission completion up to 29) says how many buttons are open.
//
// At screen start (first activation) the controller opens the first `lastlevelUnlock` buttons
// (interactable, "Lock" child hidden) and every other one level_strip counts open (a level a win
// of its own mode opened, where Next leads), lets the newest open one pulse (its Animation switched
// on), scrolls the strip towards it, and shows the card of level 1 of the list's mode (the
// level Play starts then), highlighted. A tap on an open button calls `SelectMode` for its mode
// and `SelectLevel` with its index; a locked one calls `LockedLevel`, which shows the lock and
// turns Play off (a locked level cannot be chosen). `SelectLevel` writes `Constants`
// levelSelected and the mode's own index, sends a design event and shows the level's card:
// its number, the kills the mission will ask (read from the level table the mission reads,
// `mountainLevelsFile` or `desertLevelsFile`, an entry's "index" placing it where it has one),
// the score a win with that many kills pays (300 each, plus 100 per
// headshot), and the special line of its own levels only.
//
// The counter is read through saved::read_unlock_counter, as the mission end reads it: a stored
// value the game never writes (another type, below 1, above 29) shows as that reader's default
// and is logged, the next win saves it repaired; every list index is bounds-checked, so a short
// `levels` list (bad content) is reported, never read out of range.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

#include <string>
#include <vector>

namespace eng {
class Node;
class ScrollView;
class Text;
class TypeRegistry;
} // namespace eng

class LevelSelectionController : public eng::Component {
public:
    static eng::Handle<LevelSelectionController> instance;

    std::vector<std::string> objectives;
    eng::Handle<eng::Text> totalRewardText;
    eng::Handle<eng::Text> levelNumberText;
    eng::Handle<eng::Text> objectiveText;
    eng::Handle<eng::Text> objectiveTextHardCode;
    eng::Handle<eng::Text> level;
    std::vector<eng::Handle<eng::Node>> levels;
    int lastlevelUnlock = 0;
    int DesertlastlevelUnlock = 0;
    int ZombielastlevelUnlock = 0;
    eng::Handle<eng::Node> loadingScreen;
    eng::Handle<eng::Node> LockedImage;
    eng::Handle<eng::Node> scrollBar;
    eng::Handle<eng::Node> playButton;
    eng::Handle<eng::ScrollView> desertScrollRect;
    eng::Handle<eng::ScrollView> zombieScrollRect;
    eng::Handle<eng::ScrollView> sniperScrollRect;
    eng::Handle<eng::Text> specialObjectiveTextLevel1;
    eng::Handle<eng::Text> specialObjectiveTextLevel11;
    // Beyond the list: the level tables whose targets the cards show.
    std::string mountainLevelsFile = "levels/mountain.json"; // under the content folder
    std::string desertLevelsFile = "levels/desert.json";

    static constexpr int kLevelButtons = 29;

    // Position in `levels` of a level of a mode ("Desert" uses its column, every other mode
    // the "Mountain" one); indexes outside the table map to themselves.
    static int position_of(const std::string& mode, int level);
    // Horizontal scrollbar value for an unlock counter.
    static float scroll_value(int unlocked);
    // The kills each level of a level table asks for, in order (0 for an entry without a
    // usable target, logged); false with `error` when the text is not a level table.
    static bool parse_targets(const std::string& text, const std::string& file,
                              std::vector<int>& out, std::string& error);
    // The kills a level asks for (0: not known), and a card's reward line for it.
    int target_of(const std::string& mode, int level) const;
    static std::string reward_words(int target);

    void on_create() override;
    void on_start() override;
    void on_destroy() override;

    void SelectMode(std::string _mode);
    void SelectLevel(int level);
    void LockedLevel(int level1);
    void NumberOfEnemiesMountainsLevel();
    void NumberOfEnemiesDesertLevel();

    static void register_type(eng::TypeRegistry& reg);

private:
    eng::Node* level_button(int position) const;
    void show_groups(bool open);
    void show_card(const std::string& mode, int level);
    void set_play_enabled(bool on);
    void load_targets();
    static std::vector<int> load_table(eng::Engine& engine, const std::string& file);
    std::vector<int> mountainTargets_, desertTargets_;
};
