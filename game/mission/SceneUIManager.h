// SceneUIManager: the controller of a gameplay screen.
//
// What it does: owns the screen's dialogs (objective, pause, game over, game complete, rate
// us, rewarded video), the loading overlay, the kill counter and the HUD feedback (task
// panel, headshot banner, score count-up, see-through switch, sniper skins). It is the one
// place a mission ends: kills, level scripts and the player's death report `GameComplete` or
// `GameOver`; the screen then pays the coins, advances the shared unlock counter, shows the
// end dialog and, on Next / Restart / Home, loads the next scene. Escape (a phone's back key)
// pauses a mission in play and resumes a paused one; it never leaves by itself.
//
// Guards the game relies on:
//   - a mission ends once: the first `GameComplete` or `GameOver` wins; any later end request
//     (a second kill in the same frame, a death during the 2 s wait) is logged and ignored;
//   - a screen leaves once: after the first Next, Restart or Home every further way
//     out is logged and ignored, and loads scheduled by the first one are the only ones left;
//   - level-indexed lists (tips, sniper skins) are bounds-checked: a missing entry skips the
//     step with a log line.
//
// What it does not do: count kills (the targets do), place the player (LevelHandler), or
// talk to the ads / music managers directly (ScreenServices.h).
//
// Use: one per gameplay scene, on the HUD canvas; its buttons call `ButtonPressed` with
// themselves and are told apart by their object names ("Pause", "Resume", "Restart", "Next",
// "Home", "Ok"). Others reach it as `SceneUIManager::instance` (empty once the screen is gone):
//   if (SceneUIManager* s = SceneUIManager::instance.get()) s->GameComplete();
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {
class Node;
class Text;
class SceneLoad;
class TypeRegistry;
} // namespace eng

class SceneUIManager : public eng::Component {
public:
    static eng::Handle<SceneUIManager> instance;

    // --- scene references ---
    eng::Handle<eng::Node> playerUi;
    eng::Handle<eng::Node> zoomSlider;
    eng::Handle<eng::Node> zoomImage;
    eng::Handle<eng::Text> killCounterText;
    eng::Handle<eng::Node> pauseDialogue;
    eng::Handle<eng::Node> gameOverDialogue;
    eng::Handle<eng::Node> gameCompleteDialogue;
    eng::Handle<eng::Node> objectiveDialogue;
    eng::Handle<eng::Node> rewardedVidepDialogue;
    eng::Handle<eng::Node> rateUsDialogue;
    eng::Handle<eng::Node> taskMessagePanel;
    eng::Handle<eng::Text> taskMessage;
    eng::Handle<eng::Text> objectiveText;
    eng::Handle<eng::Node> headshotImage;
    eng::Handle<eng::Text> totalKillText;
    eng::Handle<eng::Text> totalHeadShotsText;
    eng::Handle<eng::Text> totalScoreText;
    eng::Handle<eng::Node> loading;
    eng::Handle<eng::Node> minimapCanvas;
    std::vector<std::string> tips;
    eng::Handle<eng::Text> tipsText;
    eng::Handle<eng::Node> joystickObj;
    // The night sky: a node with a SceneEnvironment whose sky the scene's environment takes
    // on in the "Zombie" mode.
    eng::Handle<eng::Node> nightSkybox;
    // Sniper skins: each entry is a node with a sample MeshRenderer whose material the parts
    // take on.
    std::vector<eng::Handle<eng::Node>> sniperMat;
    std::vector<eng::Handle<eng::Node>> sniperParts;

    // --- own state ---
    bool adShow = false;
    bool boolScopeOn = false;
    int totalscore = 0;
    int counter = 1;
    // Speed of the score count-up on the complete dialog (steps of one point per second of
    // game time); 0 leaves the count-up to the scene content, which repeats StartScoreCounter.
    float scoreStepsPerSecond = 600;

    // --- screen ---
    void ButtonPressed(eng::Node* b);
    void GameComplete();
    void GameOver();
    // The mission is lost for a reason the player must be told (the prisoner shot): the reason
    // shows at once in the task panel and again on the game-over dialog.
    void MissionFailed(const std::string& reason);
    eng::Sequence waitForDialogue(int i);
    void waitToLoadNextLevel();
    eng::Sequence GotoNext();
    eng::Sequence LoadScene(std::string name);
    void showRateUs();
    void onNoClicked();
    void RateUsClicked();
    void ZoomSliderActive(bool t);
    void OnScopeSensitivityCall();
    void Disabletext();
    void Change_Language(std::string language);

    // --- HUD feedback ---
    void TaskCompleted();
    eng::Sequence DeactivateTaskPanel();
    void HeadShot();
    eng::Sequence waitForHeadShotImageOff();
    void StartScoreCounter();
    void TransParent(bool t);
    void ApplySniperMaterial(int index);
    void showTargetDistanceIndicator(bool t);
    void ShowRewardedVideoDialogue(bool t);
    void ShowRewardVideo();

    // --- observations (tests, the simulator) ---
    enum class Outcome { None, Complete, Over };
    // Which end the mission took (the first request; later ones are ignored).
    Outcome outcome() const { return outcome_; }
    // The end sequence ran to its dialog.
    bool end_shown() const { return end_shown_; }
    // A way out was taken (Next, Restart, Home).
    bool leaving() const { return leaving_; }
    // The pause dialog is up.
    bool paused() const;
    // The mission runs and nothing of the screen asks for the pointer: no dialog is up, the
    // mission has not ended and the screen is not leaving (the mouse looks only then).
    bool in_play() const;
    // The scene a way out started loading ("" while none has).
    const std::string& loading_scene() const { return loaded_name_; }
    // Which sting the end sequence asked for: "levelCompleteSound" or "LevelFailSound".
    const std::string& last_sting() const { return last_sting_; }

    void on_create() override;
    void on_start() override;
    void on_update() override;
    void on_destroy() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    void on_back_key();
    void press(const std::string& name);
    void button_action(const std::string& name);
    bool begin_end(Outcome o, const char* what);
    bool begin_leave(const char* what);
    void load_now(const std::string& name);
    void play_end_sting(bool won);
    void install_hooks();
    void clear_hooks();
    bool count_up_step(); // false when the count-up ended
    eng::Sequence ScoreCountUp();

    Outcome outcome_ = Outcome::None;
    bool end_shown_ = false;
    bool leaving_ = false;
    bool sub_panel_up_ = false; // a panel opened from the pause dialog, as the last frame ended
    bool loaded_ = false;
    bool next_is_menu_ = false; // Next after the last level of the mode
    std::string loaded_name_;
    std::string last_sting_;
    std::shared_ptr<eng::SceneLoad> async_;
};
