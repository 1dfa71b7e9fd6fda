#include "game/targets/mission_link.h"

#include "game/player/ScreenHooks.h"
#include "game/state/constants.h"

namespace mission_link {

void game_complete() {
    screen::game_complete();
}
void head_shot() {
    screen::head_shot();
}
void set_player_ui_active(bool active) {
    screen::player_ui_active(active);
}
void reset_player() {
    screen::reset_player();
}
void active_next_cover() {
    screen::active_next_cover();
}

bool count_kill(bool may_complete) {
    if (screen::end_shown()) return false;
    Constants::killCounter += 1;
    // Only equality completes: kills beyond the total never end the mission again.
    if (may_complete && Constants::killCounter == Constants::totalEnemies) game_complete();
    return true;
}

} // namespace mission_link
