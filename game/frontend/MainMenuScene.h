// MainMenuScene: the panel flow of the menu scene and the start of a mission.
//
// Panels are scene objects shown and hidden by their active flag: title menu, mode selection,
// the gun panel ("Mountain"), the rifle panel ("Desert"), one level list per mode, options,
// exit confirmation, and the loading picture. Each button of the menu calls one handler below;
// every transition plays the click and places ads at fixed moments (through MenuHooks).
//
//   title -> mode selection -> "Mountain": level list (its weapon and Back buttons lead to the
//   gun panel, whose Play returns to the list) -> Play -> loading picture -> "GamePlay"
//   "Desert": rifle panel -> level list -> Play -> "GamePlayDesert"
//
// Start: hides every banner after 1 s, sets the time scale to 1, creates the coin balance, and
// when the menu was already shown in this run (a return from a mission) opens the "Mountain"
// level list at once. The panel that opens a level list also sets the mode that list is for,
// so Play never loads the scene of a mode left over from an earlier visit.
//
// The "Zombie" mode is offered only while a "GamePlayZombie" scene is registered; otherwise its
// button is shown locked with a "coming soon" note, and Play in that mode never shows a loading
// picture. Escape (a phone's back key) goes back one panel; on the title it asks before quitting.
//
// Loading: 2 s of game time, then the scene loads in the background with activation held
// until the progress reaches 0.9; the loading bars follow the progress. A load that fails takes
// the loading picture away again (logged) instead of leaving the player stuck.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

#include <string>
#include <vector>

namespace eng {
class Button;
class Image;
class Node;
class Text;
class TypeRegistry;
} // namespace eng

class MainMenuScene : public eng::Component {
public:
    eng::Handle<eng::Node> ExitPanel;
    eng::Handle<eng::Text> cashText;
    eng::Handle<eng::Node> mainMenu;
    std::string MoreAppsLink; // empty: settings.json "app" "more_apps_url"
    std::string RateUsLink;
    eng::Handle<eng::Node> gunSelection;
    eng::Handle<eng::Node> gunsmodel;
    eng::Handle<eng::Node> RiflesgunSelection;
    eng::Handle<eng::Node> Riflesgunsmodel;
    eng::Handle<eng::Node> LevelSelection;
    eng::Handle<eng::Node> DesertLevelSelection;
    eng::Handle<eng::Node> ZombieLevelSelection;
    eng::Handle<eng::Node> modeSelectionPannel;
    eng::Handle<eng::Node> optionPannel;
    eng::Handle<eng::Node> loadingImage;
    eng::Handle<eng::Node> buyButton;
    eng::Handle<eng::Node> loading2;
    std::vector<std::string> tips;
    eng::Handle<eng::Text> tipsText;
    eng::Handle<eng::Node> RewardDialogue;

    // Beyond the flow's own references, all optional.
    std::vector<eng::Handle<eng::Image>> loadingBars; // fill follows the load progress
    eng::Handle<eng::Button> zombieModeButton;        // offered only with a playable scene
    eng::Handle<eng::Node> zombieComingSoon;          // shown while it is not
    eng::Handle<eng::Node> consentPanel;              // while active, Escape does nothing

    static constexpr const char* kZombieScene = "GamePlayZombie";

    void on_start() override;
    void on_update() override;

    // Shows `forwardAnimObject` and hides `reverseAnimObject`; the clip names are not used.
    void PlayAnimation(eng::Node* forwardAnimObject, const std::string& forwardAnimName,
                       eng::Node* reverseAnimObject, const std::string& reversedAnimName);

    void PlayButton();
    void ModeSelectionBack();
    void MountainModeSelectionPlay();
    void DesertModeSelectionPlay();
    void ZombieModeSelectionPlay();
    void OpenWeaponSelection();
    void GunSelectionPlay();
    void GunSelectionBack();
    void RiflesGunSelectionPlay();
    void RifleGunSelectionBack();
    void LevelSelectionBack();
    void DesertLevelSelectionBack();
    void ZombieLevelSelectionBack();
    void LevelSelectionPlay();
    void OptionPress();
    void OptionClose();
    void PrivacyPolicyClicked();
    void RateUs();
    void MoreApps();
    void YesExit();
    void NoExit();
    void crossRewardDialogue();
    void HideBannerAds();
    void LoadScene(std::string name);

    // Back one panel (Escape); on the title: the exit question.
    void Back();
    // Whether the "Zombie" mode can be played (its scene is registered).
    bool zombie_playable() const;
    // The scene Play loads for the current mode, or "" when that mode has none.
    std::string mission_scene() const;
    bool loading() const { return loading_; }
    // The screen shown now (one of the panels above), or null.
    eng::Node* shown_screen() const;

    static void register_type(eng::TypeRegistry& reg);

private:
    eng::Sequence LoadSceneRoutine(std::string name);
    void set_loading_bars(float progress);
    void loading_failed();
    void open_level_list(eng::Node* panel, const char* mode_key);
    // Shows `screen` (title, mode selection, a weapon panel or a level list) and hides every
    // other one, so exactly one is ever drawn; dialogs open over it.
    void show_screen(eng::Node* screen);
    bool loading_ = false;
};
