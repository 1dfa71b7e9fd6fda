/*
 * Resets the level counters held as statics in `Constants`, then shows a layout's opening group
 * and sets the group counts from the node tree; the lookups turn a bad index into null.
 */
#include "game/mission/cover_start.h"

#include "engine/core/node.h"
#include "game/state/constants.h"

namespace cover_start {

void reset_counters() {
    Constants::zombiesInCover = 0;
    Constants::totalCovers = 0;
    Constants::coverIndex = 0;
    Constants::tempKillCounter = 0;
    Constants::killCounter = 0;
    Constants::headShotCounter = 0;
    // Only a value of 1 is cleared; another value survives the reset.
    if (Constants::nextClick == 1) Constants::nextClick = 0;
}

eng::Node* layout_of(const std::vector<eng::Handle<eng::Node>>& layouts, int level) {
    if (level < 0 || level >= static_cast<int>(layouts.size())) return nullptr;
    return layouts[static_cast<size_t>(level)].get();
}

eng::Node* group_of(eng::Node* layout, int group) {
    if (!layout || group < 0 || group >= static_cast<int>(layout->child_count())) return nullptr;
    return layout->child(static_cast<size_t>(group));
}

bool show_first_group(eng::Node* layout) {
    eng::Node* first = group_of(layout, 0);
    if (!first) return false;
    layout->set_active(true);
    first->set_active(true);
    Constants::zombiesInCover = static_cast<int>(first->child_count());
    // A layout whose groups hold 4, 5 and 6 children gives `zombiesInCover` 4 and `totalCovers` 3.
    Constants::totalCovers = static_cast<int>(layout->child_count());
    Constants::coverIndex = 1;
    return true;
}

} // namespace cover_start
