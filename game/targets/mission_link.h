// Mission link: how targets reach the gameplay screen and the level controllers.
//
// What it does: the few calls a target makes on the mission side - `GameComplete` and
// `HeadShot` on the gameplay screen, its `playerUi` HUD shown or hidden, `ResetPlayer` on the
// level handler, `ActiveNextCover` on the cover-wave controller - through the hooks the
// mission installs (game/player/ScreenHooks.h), and the kill accounting every death routine
// shares (`count_kill`). A scene without one of them (a test range, a level run by another
// controller) simply has nobody to tell: the call is a quiet no-op.
//
// What it does not do: decide when a target dies; each death routine guards that itself.
//
//   mission_link::count_kill();     // killCounter + 1, GameComplete when it is the last
//   mission_link::head_shot();
#pragma once

namespace mission_link {

// The gameplay screen's GameComplete / HeadShot; its playerUi shown or hidden.
void game_complete();
void head_shot();
void set_player_ui_active(bool active);
// The level handler's ResetPlayer.
void reset_player();
// The cover-wave controller's ActiveNextCover.
void active_next_cover();

// One kill: Constants killCounter + 1, then GameComplete when it equals totalEnemies.
void count_kill();

} // namespace mission_link
