// Level tables (content/levels/<mode>.json): every reader of the text a level table file holds,
// the missions' (LevelBuilder, DesertLevelBuilder) and the level list's.
#include "fuzz/common.h"

#include "game/frontend/LevelSelectionController.h"
#include "game/mission/DesertLevelBuilder.h"
#include "game/mission/LevelBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    const std::string text = fuzz::text(data, size);
    std::vector<LevelEntry> levels;
    std::string error;
    LevelBuilder::parse_levels(text, "levels/fuzz.json", levels, error);
    std::vector<DesertLevel> soldier_levels;
    error.clear();
    DesertLevelBuilder::parse_levels(text, "levels/fuzz.json", soldier_levels, error);
    std::vector<int> targets;
    error.clear();
    LevelSelectionController::parse_targets(text, "levels/fuzz.json", targets, error);
    return 0;
}
