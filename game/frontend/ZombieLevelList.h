// ZombieLevelList: the menu's list of the twenty zombie levels.
//
// Level 1 is always open; each won zombie level opens the next (level_strip, under the key
// "zombieLevelReached", which no other mode reads). Whenever the list is shown it refreshes
// its buttons (a locked one shows its "Lock" face and does not answer) and selects the newest
// open level; a tap on an open button selects that one. Selecting writes `Constants`
// levelSelected and zombieLevelSelected (so Next goes on from it), highlights the button
// (child "h") and shows "LEVEL n" on `levelNumberText`: Play then loads the level shown.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

#include <vector>

namespace eng {
class Node;
class Text;
class TypeRegistry;
} // namespace eng

class ZombieLevelList : public eng::Component {
public:
    static constexpr int kLevels = 20;

    std::vector<eng::Handle<eng::Node>> levels; // one button per level index
    eng::Handle<eng::Text> levelNumberText;

    void Refresh();
    void SelectLevel(int level);
    int selected() const { return selected_; }

    void on_activate() override { Refresh(); }
    void on_start() override { Refresh(); }

    static void register_type(eng::TypeRegistry& reg);

private:
    int selected_ = 0;
};
