// Scene routes: which scene a gameplay screen's ways out lead to, as plain functions.
//
// What it does: the level advance of "Next" on `Constants`, the scene the next level is played
// in (or the menu while the level list shows that level locked), and the fall-back chain for a
// scene the build does not have yet ("GamePlayZombie" today): a missing scene leads to the menu,
// and when that is missing too, to "GamePlay" at level 0 - never to a stuck screen. Each fall-back
// step is logged.
//
// What it does not do: load anything (SceneUIManager does).
#pragma once

#include "game/state/mode_scenes.h"

#include <string>

namespace eng {
class Engine;
}

namespace scene_routes {

inline constexpr const char* MainMenu = "MainMenu";
using mode_scenes::GamePlay;
using mode_scenes::GamePlayDesert;
using mode_scenes::GamePlayMilitary;
using mode_scenes::GamePlayZombie;
using mode_scenes::kLastDesertSceneLevel;

// What the level advance of "Next" did.
enum class Advance {
    Next,   // the next level is set: load its scene (next_level_destination)
    Zombie, // the step after the last "Mountain" level: the caller loads "GamePlayZombie" now
    Done,   // "Desert" had no level left (the last one was won): back to the menu
};

// The level advance of "Next" on `Constants`.
Advance advance_level(eng::Engine& engine);

// The scene the next level of `mode` is played in ("" for an unknown mode). One rule for
// both the 3 s load and the 3.5 s fall-back load, so the two can never disagree.
std::string next_level_scene(const std::string& mode, int level_selected);

// Where "Next" leads after the advance: the next level's scene while the menu's level list
// shows that level open, and otherwise the menu (its level list), so Next never plays a level
// the list still shows locked.
std::string next_level_destination(eng::Engine& engine, const std::string& mode,
                                   int level_selected);

// `name` when the build has it; otherwise the menu; otherwise "GamePlay" with the level reset
// to 0. "" only when even that is missing (nothing can be loaded).
std::string playable_scene(const eng::Engine& engine, const std::string& name);

} // namespace scene_routes
