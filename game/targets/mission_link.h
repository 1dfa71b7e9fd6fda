// Mission link: how targets reach the gameplay screen and the level controllers.
//
// What it does: the few calls a target makes on the mission side - `GameComplete` and
// `HeadShot` on the gameplay screen, its `playerUi` HUD shown or hidden, `ResetPlayer` on the
// level handler, `ActiveNextCover` on the cover-wave controller - through the hooks the
// mission installs (game/player/ScreenHooks.h), and the kill accounting every death routine
// shares (`count_kill`). A scene without one of them (a test range, a level run by another
// controller) simply has nobody to tell: the call is a quiet no-op.
//
// It also keeps the lookup of a component by its registered type name (`call_op`), which
// hit resolution and explosions use for props this build does not have (see game/README.md).
//
// What it does not do: decide when a target dies; each death routine guards that itself.
//
//   mission_link::count_kill();     // killCounter + 1, GameComplete when it is the last
//   mission_link::head_shot();
#pragma once

#include <string_view>

namespace eng {
class Component;
class Engine;
class Node;
} // namespace eng

namespace mission_link {

// The live component registered under `type_name` (the first active one found), or null.
eng::Component* find_controller(eng::Engine& engine, std::string_view type_name);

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

// Calls the parameterless (or float) operation `op` of the first component on `node` whose
// registered type is `type_name`. False when there is no such component or operation.
bool call_op(eng::Node* node, std::string_view type_name, std::string_view op);
bool call_op(eng::Node* node, std::string_view type_name, std::string_view op, float arg);
// The first component on `node` whose registered type is `type_name`, or null.
eng::Component* component_named(const eng::Node* node, std::string_view type_name);

} // namespace mission_link
