// ScreenHooks: the narrow door from the player rig to the gameplay screen controller.
//
// The rig reports a lost mission and shows or hides the scope's zoom slider; the gameplay
// screen (SceneUIManager) does the work. The screen lives in another module that depends on
// the rig, so the rig calls through these hooks and the screen installs them when it starts
// (and clears them when it goes away). An unset hook is a quiet no-op: a rig in a scene
// without a gameplay screen (the Range, tests) simply has nobody to tell.
//
//   screen_hooks().game_over = [this] { GameOver(); };          // in SceneUIManager
//   screen::game_over();                                         // in the rig
#pragma once

#include <functional>

struct ScreenHooks {
    std::function<void()> game_over;               // SceneUIManager instance GameOver()
    std::function<void(bool)> zoom_slider_active;  // SceneUIManager ZoomSliderActive(bool)
    std::function<void(int)> apply_sniper_material; // SceneUIManager ApplySniperMaterial(skin)
    std::function<bool()> in_play;                  // SceneUIManager in_play(): no dialog up
};

// The process-wide hooks (main thread only).
ScreenHooks& screen_hooks();

namespace screen {
void game_over();
void zoom_slider_active(bool on);
void apply_sniper_material(int skin);
// True while the mission runs with no dialog of the screen up; true without a screen.
bool in_play();
} // namespace screen
