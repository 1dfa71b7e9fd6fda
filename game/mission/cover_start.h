// Cover start: what the two cover-wave controllers (ZombiesHandler, ZombieGamePlayHandler) do
// alike when a level starts, and the bounds-checked lookups of a level's layout and its groups.
//
// A level's layout is a node whose children, in order, are its cover groups; a group's child
// count is its number of attackers. Only the first group is shown at the start; what shows the
// next is each controller's own business.
//
// What it does not do: read a level table, place the player or open panels (each controller
// has its own rows).
//
//   cover_start::reset_counters();
//   ... place the player, apply the row ...
//   if (!cover_start::show_first_group(cover_start::layout_of(layouts, level))) refuse();
#pragma once

#include "engine/core/handle.h"

#include <vector>

namespace eng {
class Node;
}

namespace cover_start {

// `zombiesInCover`, `totalCovers`, `coverIndex`, `tempKillCounter`, `killCounter` and
// `headShotCounter` to 0; `nextClick` 1 back to 0.
void reset_counters();

// The layout of `level` (nullptr when the index is outside the list or its entry is unset).
eng::Node* layout_of(const std::vector<eng::Handle<eng::Node>>& layouts, int level);
// Cover group `group` of `layout` (nullptr when out of range or `layout` is null).
eng::Node* group_of(eng::Node* layout, int group);

// Shows `layout` and its first group; `zombiesInCover` = that group's child count,
// `totalCovers` = the layout's, `coverIndex` = 1 (the next group's index). False, and nothing
// shown or counted, when the layout or its first group is missing.
bool show_first_group(eng::Node* layout);

} // namespace cover_start
