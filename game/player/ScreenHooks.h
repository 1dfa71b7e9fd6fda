// ScreenHooks: the door from the lower game modules up to the mission.
//
// The rig reports a lost mission and shows or hides the scope's zoom slider; the weapon sets
// the scope sensitivity control when a reload closes the scope; the targets
// report a completed mission, a headshot, the HUD hidden for the bullet camera, a player to
// be placed again and the next cover group; the gameplay screen (SceneUIManager) and the level
// controllers do the work. They live in the mission module, above the rig and the targets, so
// the lower modules call through these hooks and the mission's components install them when
// they are created (and clear their own when they go away). An unset hook is a quiet no-op: a
// rig or a target in a scene without a gameplay screen (the Range, tests) simply has nobody
// to tell.
//
//   screen_hooks().game_over = [this] { GameOver(); };          // in SceneUIManager
//   screen::game_over();                                         // in the rig
#pragma once

#include <functional>

struct ScreenHooks {
    // --- the gameplay screen ---
    std::function<void()> game_over;                // SceneUIManager instance GameOver()
    std::function<void()> game_complete;            // SceneUIManager instance GameComplete()
    std::function<void()> head_shot;                // SceneUIManager instance HeadShot()
    std::function<void(bool)> player_ui_active;     // SceneUIManager playerUi shown or hidden
    std::function<void(bool)> zoom_slider_active;   // SceneUIManager ZoomSliderActive(bool)
    std::function<void(int)> apply_sniper_material; // SceneUIManager ApplySniperMaterial(skin)
    std::function<bool()> in_play;                  // SceneUIManager in_play(): no dialog up
    // SceneUIManager end_shown(): the mission's end dialog (won or lost) is up. From then on
    // the rig fires no more and no kill counts, so the score stays the one that was paid.
    std::function<bool()> end_shown;
    // The look sensitivity the screen's scope-sensitivity control shows: fine (scope) or
    // normal. The weapon calls it with false when a reload closes the scope.
    std::function<void(bool fine)> scope_sensitivity;
    // --- the level controllers ---
    std::function<void()> reset_player;      // LevelHandler instance ResetPlayer()
    std::function<void()> active_next_cover; // the cover-wave controller's ActiveNextCover()
};

// The process-wide hooks (main thread only).
ScreenHooks& screen_hooks();

namespace screen {
void game_over();
void game_complete();
void head_shot();
void player_ui_active(bool on);
void zoom_slider_active(bool on);
void apply_sniper_material(int skin);
// True while the mission runs with no dialog of the screen up; true without a screen.
bool in_play();
// True once the mission's end dialog shows; false without a screen.
bool end_shown();
void scope_sensitivity(bool fine);
void reset_player();
void active_next_cover();
} // namespace screen
