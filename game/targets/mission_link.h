// Mission link: how targets reach the gameplay screen and the level controllers.
//
// What it does: the few calls a target makes on the mission side - `GameComplete` and
// `HeadShot` on the gameplay screen (`SceneUIManager::instance`), its `playerUi` HUD root,
// `ResetPlayer` on the level handler, `ActiveNextCover` on the cover-wave controller - and
// the kill accounting every death routine shares (`count_kill`). Controllers without a
// static instance here are found by their registered type names and called through the type
// registry. A scene without one of them (a test range, a level run by another controller)
// simply has nobody to tell: the call is a quiet no-op.
//
// What it does not do: decide when a target dies; each death routine guards that itself.
//
//   mission_link::count_kill(engine());     // killCounter + 1, GameComplete when it is the last
//   mission_link::head_shot(engine());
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

// SceneUIManager instance GameComplete / HeadShot; playerUi shown or hidden.
void game_complete(eng::Engine& engine);
void head_shot(eng::Engine& engine);
void set_player_ui_active(eng::Engine& engine, bool active);
// LevelHandler instance ResetPlayer.
void reset_player(eng::Engine& engine);
// ZombiesHandler instance ActiveNextCover.
void active_next_cover(eng::Engine& engine);

// One kill: Constants killCounter + 1, then GameComplete when it equals totalEnemies.
void count_kill(eng::Engine& engine);

// Calls the parameterless (or float) operation `op` of the first component on `node` whose
// registered type is `type_name`. False when there is no such component or operation.
bool call_op(eng::Node* node, std::string_view type_name, std::string_view op);
bool call_op(eng::Node* node, std::string_view type_name, std::string_view op, float arg);
// The first component on `node` whose registered type is `type_name`, or null.
eng::Component* component_named(const eng::Node* node, std::string_view type_name);

} // namespace mission_link
