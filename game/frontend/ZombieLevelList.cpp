/*
 * Drives the level picker of the Zombie mode. Refresh() unlocks the entries the saved progress
 * allows and hands the last open one to SelectLevel(). SelectLevel() refuses a level that is
 * closed or out of range; otherwise it writes the choice to the shared Constants and updates the
 * highlight and the level text.
 */
#include "game/frontend/ZombieLevelList.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/state/constants.h"
#include "game/state/level_strip.h"
#include "game/state/saved_prefs.h"

#include <algorithm>

void ZombieLevelList::Refresh() {
    const eng::Prefs& prefs = saved::game_prefs(engine());
    int newest = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        eng::Node* b = levels[i].get();
        // Worked out before the null test, so an open level counts as newest even when its node is
        // missing.
        const bool open = level_strip::is_open(prefs, mode::Zombie, static_cast<int>(i));
        if (open) newest = static_cast<int>(i);
        if (!b) continue;
        if (auto* button = b->get_component<eng::Button>()) button->interactable = open;
        if (eng::Node* lock = b->find_child("Lock")) lock->set_active(!open);
    }
    // levels may list more entries than kLevels, and the cap keeps the index inside the range
    // SelectLevel() accepts. With nothing open newest is 0, and SelectLevel() decides on level 0.
    SelectLevel(std::min(newest, kLevels - 1));
}

void ZombieLevelList::SelectLevel(int level) {
    const eng::Prefs& prefs = saved::game_prefs(engine());
    // A refusal leaves the earlier choice in place. Levels count from 0 in code and from 1 in
    // texts, so index 4 is reported as 5.
    if (level < 0 || level >= kLevels || !level_strip::is_open(prefs, mode::Zombie, level)) {
        eng::log_warn("zombie level list: level ", level + 1, " is not open");
        return;
    }
    selected_ = level;
    Constants::modeSelected = mode::Zombie;
    Constants::levelSelected = level;
    Constants::zombieLevelSelected = level;
    for (size_t i = 0; i < levels.size(); ++i)
        if (eng::Node* b = levels[i].get())
            if (eng::Node* h = b->find_child("h")) h->set_active(static_cast<int>(i) == level);
    if (eng::Text* t = levelNumberText.get()) t->set_text("LEVEL " + std::to_string(level + 1));
}

void ZombieLevelList::register_type(eng::TypeRegistry& reg) {
    reg.add<ZombieLevelList>("ZombieLevelList")
        .field("levels", &ZombieLevelList::levels)
        .field("levelNumberText", &ZombieLevelList::levelNumberText)
        .op("SelectLevel", &ZombieLevelList::SelectLevel)
        .op("Refresh", &ZombieLevelList::Refresh);
}
