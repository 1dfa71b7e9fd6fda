/*
 * Runs the mission screen: HUD texts, dialogs, pausing, the end of a mission with its payout, and
 * the ways out to another scene. Other code reaches it through `instance` or the screen hooks, and
 * buttons end in `button_action`. Three latches keep steps from running twice: `outcome_` for the
 * first ending, `leaving_` for the first way out, `loaded_` for the first scene load. Mode, level
 * and kill counts are shared through `Constants`, lasting rewards go to the saved preferences, and
 * timed steps run as named sequences or delayed calls.
 */
#include "game/mission/SceneUIManager.h"

#include "engine/audio/audio_service.h"
#include "engine/core/engine.h"
#include "engine/input/input_service.h"
#include "engine/ui/graphic.h"
#include "game/frontend/MenuHooks.h"
#include "game/frontend/MenuSettings.h"
#include "game/mission/ScreenServices.h"
#include "game/mission/ZombieGamePlayHandler.h"
#include "game/mission/ZombiesHandler.h"
#include "game/mission/render_bridge.h"
#include "game/mission/scene_routes.h"
#include "game/player/ScreenHooks.h"
#include "game/player/SmoothMouseLook.h"
#include "game/services/AdCover.h"
#include "game/state/constants.h"
#include "game/state/level_strip.h"
#include "game/state/saved_prefs.h"

#include <algorithm>
#include <array>

eng::Handle<SceneUIManager> SceneUIManager::instance;

namespace {

// An unset or destroyed node is skipped, so a scene may leave a panel out without the callers
// having to check.
void show(const eng::Handle<eng::Node>& n, bool on) {
    if (eng::Node* node = n.get()) node->set_active(on);
}

void set_text(const eng::Handle<eng::Text>& t, std::string s) {
    if (eng::Text* text = t.get()) text->set_text(std::move(s));
}

bool is_mode(const char* m) {
    return Constants::modeSelected == m;
}

// Level indices, counted from 0, whose win in "Desert" brings up the rate dialog.
constexpr std::array<int, 7> kDesertRateUsLevels{6, 8, 11, 12, 13, 16, 17};
// The shared unlock counter moves only while fewer than this many levels were completed before the
// win. The last step is at 26 completions, taking the counter from 28 to 29.
constexpr int kLastUnlockingCompletion = 27;
// Highest level index a win can open in "Mountain" and "Desert"; the next constant is the same
// limit for "Zombie".
constexpr int kLastLevelIndex = 29;
constexpr int kLastZombieLevel = 19;
constexpr float kFineLook = 0.02f, kNormalLook = 0.04f;

} // namespace

// ---------------------------------------------------------------------------------------------
// screen start, per frame, end of life

void SceneUIManager::on_create() {
    // The hooks go in at creation, so other components can already call them from their own start
    // steps. `instance` is set only in `on_start`.
    install_hooks();
}

void SceneUIManager::on_start() {
    screen_services::hide_banner_ads();
    screen_services::show_banner1(BannerSize::Standard);
    screen_services::set_game_started(true);
    // The voice player was muted when the last mission ended or was left: it follows the
    // player's voice switch again and, with the switch on, plays its loop for this mission.
    menu::set_voices(saved::game_prefs(engine()).get_int(MenuSettings::kVoicePref, 1) == 1);
    screen_services::play_sfx_sound(true);

    if (is_mode(mode::Mountain)) {
        // Levels 0 to 2 hide the joystick and keep the objective text up for three seconds; from
        // index 3 on the joystick shows and the text is off at once.
        if (Constants::levelSelected >= 3) {
            show(joystickObj, true);
            if (eng::Text* t = objectiveText.get()) t->node()->set_active(false);
        } else {
            show(joystickObj, false);
            call_later("Disabletext", 3.0, [this] { Disabletext(); });
        }
    }
    if (is_mode(mode::Zombie)) render_bridge::use_night_sky(engine(), nightSkybox.get());

    // Taking over `instance` here also tells an older screen, should it be destroyed later, that
    // the hooks are no longer its own to clear.
    instance = this;
    show(pauseDialogue, false);
    show(gameCompleteDialogue, false);
    show(gameOverDialogue, false);
    // `Constants` outlives the scene, and Restart or Home pressed on the pause dialog leaves this
    // flag set, so the new screen has to clear it.
    Constants::gamePause = false;
    adShow = false;

    if (tips.empty()) {
        eng::log_warn("SceneUIManager '", node()->path(),
                      "': no loading tips; the tip line stays as it is");
    } else {
        // The upper bound is exclusive: five tips give an index from 0 to 4. The empty list is
        // handled above because it has no valid index.
        const int i = engine().random().range_int(0, static_cast<int>(tips.size()));
        set_text(tipsText, tips[static_cast<size_t>(i)]);
    }

    show(loading, false);
    screen_services::play_bg_sound();
    show(rewardedVidepDialogue, false);

    // A saved language is applied; without one, the preference is created so that later screens
    // find it.
    eng::Prefs& prefs = saved::game_prefs(engine());
    if (prefs.has_key(saved::Language))
        Change_Language(prefs.get_string(saved::Language));
    else
        saved::create_language_if_missing(prefs);
}

void SceneUIManager::on_update() {
    set_text(killCounterText, std::to_string(Constants::killCounter) + "/" +
                                  std::to_string(Constants::totalEnemies));

    auto* input = engine().service<eng::InputService>();
    // A key pressed while an advertisement covers the screen is the ad's alone.
    // A panel opened from the pause dialog may have closed on this very key (its update ran
    // first): what was up when the last frame ended decides.
    const bool sub_panel_was_up = sub_panel_up_;
    // Paused without the pause dialog showing means that a panel opened from it is up. Example:
    // the settings panel closes on Escape before this update runs, so the dialog is back already,
    // but the value from the last frame is still true and the same key press does not also resume
    // the game.
    sub_panel_up_ = Constants::gamePause && !paused();
    if (input && input->key_down("escape") && !ad_covers_screen(engine()) && !sub_panel_was_up)
        on_back_key();
}

bool SceneUIManager::paused() const {
    const eng::Node* p = pauseDialogue.get();
    return p && p->active_self();
}

// True only while the mission runs with nothing in front of it. A dialog missing from the scene
// counts as closed.
bool SceneUIManager::in_play() const {
    if (outcome_ != Outcome::None || leaving_ || paused()) return false;
    for (const eng::Handle<eng::Node>* d :
         {&objectiveDialogue, &rewardedVidepDialogue, &rateUsDialogue})
        if (const eng::Node* n = d->get(); n && n->active_self()) return false;
    return true;
}

void SceneUIManager::on_back_key() {
    // The back key never throws a mission away: in play it pauses, on the pause dialog it
    // resumes, and the pause dialog's Home is the way out. On the end dialogs and while the
    // screen is leaving it does nothing (the dialog's own buttons choose).
    if (leaving_) {
        eng::log_warn("SceneUIManager: Escape ignored: the screen is already leaving");
        return;
    }
    if (outcome_ != Outcome::None) return;
    // A panel opened from the pause dialog (the settings) is up: it answers the key itself,
    // going back to the dialog.
    if (Constants::gamePause && !paused()) return;
    // The order sets which dialog answers when several are up: pause first, then objective, rate
    // and rewarded video. Only with none of them showing does the key pause the game.
    if (paused()) {
        press("Resume");
    } else if (const eng::Node* o = objectiveDialogue.get(); o && o->active_self()) {
        press("Ok");
    } else if (const eng::Node* r = rateUsDialogue.get(); r && r->active_self()) {
        onNoClicked();
    } else if (const eng::Node* v = rewardedVidepDialogue.get(); v && v->active_self()) {
        // Opening this dialog stops the clock but closing it does not restart it, so the time
        // scale is restored here.
        ShowRewardedVideoDialogue(false);
        engine().set_time_scale(1);
    } else {
        press("Pause");
    }
}

void SceneUIManager::press(const std::string& name) {
    // The same steps as the dialog's button of that name.
    screen_services::play_button_sound();
    button_action(name);
}

// A screen destroyed after a newer one has started leaves both the hooks and `instance` to the
// newer one.
void SceneUIManager::on_destroy() {
    clear_hooks();
    if (instance.get() == this) instance.reset();
}

// The callbacks hold a bare `this`, so they must be removed before this component goes away;
// `on_destroy` does that through `clear_hooks`. A new hook added here is emptied there without
// further work, because the whole set is replaced.
void SceneUIManager::install_hooks() {
    ScreenHooks& h = screen_hooks();
    h.game_over = [this] { GameOver(); };
    h.game_complete = [this] { GameComplete(); };
    h.head_shot = [this] { HeadShot(); };
    h.player_ui_active = [this](bool on) {
        if (eng::Node* ui = playerUi.get()) ui->set_active(on);
    };
    h.zoom_slider_active = [this](bool t) { ZoomSliderActive(t); };
    h.apply_sniper_material = [this](int i) { ApplySniperMaterial(i); };
    h.in_play = [this] { return in_play(); };
    h.end_shown = [this] { return end_shown(); };
    // A reload in "Mountain" flips the look sensitivity back, as the screen's own control does.
    h.scope_sensitivity = [this](bool) { OnScopeSensitivityCall(); };
}

// A null `instance` passes the check below, which covers a screen destroyed before its start step
// ever ran.
void SceneUIManager::clear_hooks() {
    // Only our own: a newer screen may already have installed its hooks.
    if (instance && instance.get() != this) return;
    // The new set is built first, taking over the two kept callbacks, and then replaces the old
    // one. Hooks not named in it end up empty.
    ScreenHooks& h = screen_hooks();
    // The level controllers' hooks are theirs to clear.
    h = ScreenHooks{.reset_player = std::move(h.reset_player),
                    .active_next_cover = std::move(h.active_next_cover)};
}

// ---------------------------------------------------------------------------------------------
// buttons and the ways out

bool SceneUIManager::begin_leave(const char* what) {
    // The latch is never reset, so of Restart, Next and Home only the first press on this screen
    // counts.
    if (leaving_) {
        eng::log_warn("SceneUIManager: ", what, " ignored: the screen is already leaving");
        return false;
    }
    leaving_ = true;
    return true;
}

// The node's name selects the action, so renaming a button's node in the scene cuts it off from
// its step. A null node plays the click and does nothing else.
void SceneUIManager::ButtonPressed(eng::Node* b) {
    screen_services::play_button_sound();
    if (b) button_action(b->name());
}

// Shared by the buttons and the back key. A name not handled here is ignored.
void SceneUIManager::button_action(const std::string& name) {
    if (name == "Pause") {
        // Stopping the clock now would hold up a scene change that is already waiting out its
        // delay.
        if (leaving_) return;
        screen_services::hide_banner_ads();
        screen_services::show_banner1(BannerSize::MediumRectangle);
        screen_services::stop_bg_music();
        show(pauseDialogue, true);
        // Both the flag and the time scale are needed: other code reads the flag, while a time
        // scale of 0 halts whatever runs on game time. Resume must undo both.
        Constants::gamePause = true;
        screen_services::play_sfx_sound(false);
        engine().set_time_scale(0);
    } else if (name == "Resume") {
        screen_services::hide_banner_ads();
        screen_services::play_sfx_sound(true);
        screen_services::resume_bg_music();
        show(pauseDialogue, false);
        // The rifle refuses to fire while the game is paused; a resumed game is not.
        Constants::gamePause = false;
        engine().set_time_scale(1);
    } else if (name == "Restart") {
        if (!begin_leave("Restart")) return;
        // The pause dialog may have stopped time, and the time scale belongs to the engine, not
        // the scene, so it is put back before leaving.
        engine().set_time_scale(1);
        screen_services::hide_banner_ads();
        if (screen_services::is_delay_complete_for_ads()) screen_services::show_interstitial_ads();
        show(loading, true);
        const std::string current = engine().scene().name();
        const std::string target = scene_routes::playable_scene(engine(), current);
        if (target.empty()) return;
        // Set before the load begins, so that `load_now` and `LoadScene` refuse to start a second
        // one.
        loaded_ = true;
        loaded_name_ = target;
        async_ = engine().load_scene_async(target);
    } else if (name == "Next") {
        if (!begin_leave("Next")) return;
        engine().set_time_scale(1);
        screen_services::hide_banner_ads();
        screen_services::show_banner1(BannerSize::MediumRectangle);
        if (screen_services::is_delay_complete_for_ads()) screen_services::show_interstitial_ads();
        screen_services::set_game_started(false);
        screen_services::play_sfx_sound(false);
        // The answer picks the route: Zombie leaves at once, Done sends the later load to the main
        // menu, and anything else loads the next level's scene.
        const scene_routes::Advance advance = scene_routes::advance_level(engine());
        if (advance == scene_routes::Advance::Zombie) {
            // The step past the last "Mountain" level leaves at once; nothing else is scheduled.
            load_now(scene_routes::GamePlayZombie);
            return;
        }
        next_is_menu_ = advance == scene_routes::Advance::Done;
        show(loading, true);
        engine().set_time_scale(1);
        show(minimapCanvas, false);
        // The call and the sequence below run side by side: normally the call loads at 3.0 s, and
        // at 3.5 s the sequence finds `loaded_` set and stops.
        call_later("waitToLoadNextLevel", 3.0, [this] { waitToLoadNextLevel(); });
        start_sequence("GotoNext", GotoNext());
    } else if (name == "Home") {
        if (!begin_leave("Home")) return;
        engine().set_time_scale(1);
        show(loading, true);
        screen_services::show_banner1(BannerSize::MediumRectangle);
        if (screen_services::is_delay_complete_for_ads()) screen_services::show_interstitial_ads();
        screen_services::hide_banner_ads();
        screen_services::set_game_started(false);
        screen_services::play_sfx_sound(false);
        // The wait and the load happen in the sequence, so the loading panel shown above is on
        // screen meanwhile.
        start_sequence("LoadScene", LoadScene(scene_routes::MainMenu));
    } else if (name == "Ok") {
        // The objective dialog is closed and time restarted before the wave controllers get their
        // turn, so a controller that wants the clock stopped can still stop it.
        show(objectiveDialogue, false);
        engine().set_time_scale(1);
        // The cover-wave controllers' own OK steps (the interstitial rule, the tutorial).
        if (ZombiesHandler* z = ZombiesHandler::instance.get()) z->OnObjectiveOkButtonClick();
        if (ZombieGamePlayHandler* g = ZombieGamePlayHandler::instance.get())
            g->OnObjectiveOkButtonClick();
    }
}

// Loads a scene at once. The first call that finds a playable scene sets the latch, and later ones
// are logged and refused. When no playable scene is found the latch stays open, so a later call
// may still load.
void SceneUIManager::load_now(const std::string& name) {
    if (loaded_) {
        eng::log_warn("SceneUIManager: load of '", name, "' ignored: '", loaded_name_,
                      "' is already loading");
        return;
    }
    const std::string target = scene_routes::playable_scene(engine(), name);
    if (target.empty()) return;
    loaded_ = true;
    loaded_name_ = target;
    // Whichever of the two next-level loads comes first is the only one.
    cancel_delayed("waitToLoadNextLevel");
    engine().load_scene(target);
}

void SceneUIManager::waitToLoadNextLevel() {
    screen_services::set_game_started(false);
    screen_services::play_sfx_sound(false);
    const std::string& m = Constants::modeSelected;
    // `next_is_menu_` was set by Next when no level was left; otherwise the mode and level decide
    // the scene.
    const std::string scene =
        next_is_menu_ ? std::string(scene_routes::MainMenu)
                      : scene_routes::next_level_destination(engine(), m, Constants::levelSelected);
    if (scene.empty()) {
        eng::log_warn("SceneUIManager: no next-level scene for mode '", m, "'");
        return;
    }
    // "Desert" keeps its own level index. It is copied after the destination has been worked out
    // from the old value and before the load, so the next mission runs with it.
    if (m == mode::Desert) Constants::levelSelected = Constants::desertLevelSelected;
    load_now(scene);
}

eng::Sequence SceneUIManager::GotoNext() {
    co_await eng::wait(3.5);
    // Only reached when the 3 s load was cancelled (the score count-up cancels delayed calls);
    // it follows the same scene rule as that load.
    if (loaded_) co_return;
    waitToLoadNextLevel();
}

// The name is taken by value because the sequence goes on after the caller's argument is gone; a
// reference would dangle after the first wait.
eng::Sequence SceneUIManager::LoadScene(std::string name) {
    co_await eng::wait(3.0);
    screen_services::hide_banner_ads();
    // Checked after the wait, not before it, because another load may have started during the
    // three seconds.
    if (loaded_) {
        eng::log_warn("SceneUIManager: load of '", name, "' ignored: '", loaded_name_,
                      "' is already loading");
        co_return;
    }
    const std::string target = scene_routes::playable_scene(engine(), name);
    if (target.empty()) co_return;
    loaded_ = true;
    loaded_name_ = target;
    std::shared_ptr<eng::SceneLoad> op = engine().load_scene_async(target);
    // The new scene may not take over until the loop below sees progress reach 0.9 and lifts the
    // hold. `async_` shares the operation so that it can be followed from outside the sequence.
    op->allow_activation = false;
    async_ = op;
    while (!op->done()) {
        if (op->progress() >= 0.9f) op->allow_activation = true;
        co_await eng::next_frame();
    }
    if (op->failed())
        eng::log_error("SceneUIManager: loading '", target, "' failed: ", op->error());
}

void SceneUIManager::showRateUs() {
    show(rateUsDialogue, true);
}

void SceneUIManager::onNoClicked() {
    show(rateUsDialogue, false);
}

void SceneUIManager::RateUsClicked() {
    // The `market:` scheme opens this app's page in the store app on Android. The dialog closes
    // whether or not the link could be opened.
    screen_services::open_url(engine(),
                              "market://details?id=" + screen_services::package_id(engine()));
    show(rateUsDialogue, false);
}

void SceneUIManager::ZoomSliderActive(bool t) {
    // In other modes the slider and its image keep whatever state they have.
    if (!is_mode(mode::Mountain)) return;
    show(zoomSlider, t);
    show(zoomImage, t);
}

void SceneUIManager::OnScopeSensitivityCall() {
    // Each call flips the flag instead of setting it, so calls have to come in pairs to return to
    // the same value: turning it on gives 0.02, turning it off 0.04. The flag flips even when no
    // look component is there to take the value.
    boolScopeOn = !boolScopeOn;
    const float s = boolScopeOn ? kFineLook : kNormalLook;
    if (SmoothMouseLook* look = SmoothMouseLook::instance.get()) {
        look->XSensitivity = s;
        look->YSensitivity = s;
    }
}

void SceneUIManager::Disabletext() {
    eng::Text* t = objectiveText.get();
    if (!t) return;
    eng::Node* n = t->node();
    // The tween is found by its type name and switched off first, so that it cannot write a new
    // scale over the zero set below. Showing this text again later would need its scale restored
    // as well as its node activated.
    for (auto* c : n->get_components<eng::Component>())
        if (c->type_info() && c->type_info()->name == "TextTween") c->set_enabled(false);
    n->set_local_scale(eng::Vec3(0));
    n->set_active(false);
}

void SceneUIManager::Change_Language(std::string language) {
    static const std::array<const char*, 11> kNames{"English", "French",  "German",     "Spanish",
                                                    "Italian", "Russian", "Portuguese", "Turkish",
                                                    "Arabic",  "Chinese", "Japanese"};
    // The match is exact, case included: "french" is reported as unknown.
    const bool known = std::find(kNames.begin(), kNames.end(), language) != kNames.end();
    // The screen's texts follow the localized-text components; nothing here changes.
    if (!known) eng::log_info("SceneUIManager: language '", language, "' is not one of the eleven");
}

// ---------------------------------------------------------------------------------------------
// the end of a mission

bool SceneUIManager::begin_end(Outcome o, const char* what) {
    // The first ending wins: if the last kill completes the mission and the player dies a moment
    // later, the death is logged and the win stands.
    if (outcome_ != Outcome::None) {
        eng::log_warn("SceneUIManager: ", what, " ignored: the mission already ended (",
                      outcome_ == Outcome::Complete ? "complete" : "over", ")");
        return false;
    }
    outcome_ = o;
    return true;
}

void SceneUIManager::GameComplete() {
    if (!begin_end(Outcome::Complete, "GameComplete")) return;
    screen_services::set_game_started(false);
    screen_services::play_sfx_sound(false);
    // 1 selects the win branch of the sequence, 0 the loss. The outcome is already fixed at this
    // point, while the dialog follows two seconds later.
    start_sequence("waitForDialogue", waitForDialogue(1));
}

void SceneUIManager::GameOver() {
    if (!begin_end(Outcome::Over, "GameOver")) return;
    screen_services::set_game_started(false);
    screen_services::play_sfx_sound(false);
    start_sequence("waitForDialogue", waitForDialogue(0));
}

void SceneUIManager::MissionFailed(const std::string& reason) {
    // Checked before the texts are touched, so a late failure cannot put its reason on the screen
    // of a mission already won.
    if (outcome_ != Outcome::None) {
        GameOver(); // logged and ignored: the mission has already ended
        return;
    }
    show(taskMessagePanel, true);
    set_text(taskMessage, reason);
    start_sequence("DeactivateTaskPanel", DeactivateTaskPanel());
    // The reason also goes into the game-over dialog while that is still hidden, ready for when it
    // opens. The label is found by its path below the dialog; if a part of the path is missing,
    // only this copy of the text is skipped.
    if (eng::Node* over = gameOverDialogue.get())
        if (eng::Node* hint = over->find_child("Panel/Hint"))
            if (auto* text = hint->get_component<eng::Text>()) text->set_text(reason);
    GameOver();
}

void SceneUIManager::play_end_sting(bool won) {
    // A win plays the "level complete" sting, a loss the "level failed" one.
    const bool played =
        won ? screen_services::play_level_complete() : screen_services::play_level_fail();
    // Records which sting was chosen, even if sound is off and nothing is heard.
    last_sting_ = won ? "levelCompleteSound" : "LevelFailSound";
    // The manager reports whether it played. The steps below are the fallback and must check the
    // sound switch, audio service and clip themselves.
    if (played) return;
    // No sound manager in this scene: the screen plays the library's stings itself.
    if (!saved::sound_on(saved::game_prefs(engine()))) return;
    auto* audio = engine().service<eng::AudioService>();
    if (!audio) return;
    eng::AudioClip clip = audio->find_clip(won ? "sting_win" : "sting_lose");
    if (!clip) return;
    eng::SourceId s = audio->create_source({});
    audio->play_one_shot(s, clip);
    audio->destroy_source(s);
}

eng::Sequence SceneUIManager::waitForDialogue(int i) {
    // Two seconds of game time in all, during which `outcome_` is set but `end_shown_` is still
    // false.
    co_await eng::wait(1.0);
    co_await eng::wait(1.0);
    screen_services::stop_bg_music();
    if (i == 0) {
        play_end_sting(false);
        show(gameOverDialogue, true);
        screen_services::hide_banner_ads();
        screen_services::show_banner1(BannerSize::MediumRectangle);
    } else {
        play_end_sting(true);
        // 2 head shots and 5 kills give 200 + 1500 = 1700, which is both the total shown and the
        // coins paid out.
        const int heads = Constants::headShotCounter * 100;
        const int kills = Constants::killCounter * 300;
        set_text(totalHeadShotsText, ":  " + std::to_string(heads));
        set_text(totalKillText, ":  " + std::to_string(kills));
        totalscore = heads + kills;
        set_text(totalScoreText, std::to_string(totalscore));

        // The payout and both level counters are one save: a kill between two of them would
        // leave the counters out of step, and the unlock rule never opens a level again.
        eng::Prefs& prefs = saved::game_prefs(engine());
        prefs.transaction([&] {
            // Runs before the first read, so the payout and the unlock rule start from the
            // repaired counters.
            saved::repair_counters(prefs);
            prefs.set_int(Constants::totalCoins,
                          saved::add_saturating(saved::read_coins(prefs), totalscore));
            if (is_mode(mode::Zombie)) {
                // Zombie wins count in neither shared counter; they open the next zombie level.
                const int next = std::min(Constants::levelSelected + 1, kLastZombieLevel);
                // Written only when it is higher, so replaying an early level takes nothing back:
                // winning index 4 offers 5, and a reached value of 9 stays 9. At index 19 the
                // limit keeps the offer at 19.
                if (next > level_strip::reached(prefs, mode::Zombie))
                    prefs.set_int(level_strip::reached_key(mode::Zombie), next);
                // Leaves only the transaction's function; the dialog steps after it still run for
                // zombie wins.
                return;
            }
            // Modes other than these earn the coins but open no levels.
            if (!is_mode(mode::Mountain) && !is_mode(mode::Desert)) return;
            // The number of completions before this win. The unlock counter is meant to run two
            // ahead of it: with 3 completions and an unlock of 5, the win makes them 4 and 6. If
            // they are not two apart, only the completions go up.
            const int c = saved::read_total_levels(prefs);
            const int unlock = saved::read_unlock_counter(prefs);
            Constants::i_totalLevels = saved::add_saturating(c, 1);
            prefs.set_int(saved::TotalLevels, Constants::i_totalLevels);
            if (c < kLastUnlockingCompletion && unlock == c + 2)
                prefs.set_int(Constants::lastLevelUnlock, unlock + 1);
            // The won level opens the next one of its mode, where Next leads.
            const std::string& m = Constants::modeSelected;
            // The same rule as for zombie levels, with a separate reached value for each mode:
            // winning index 29 offers 29 again, not 30.
            const int next = std::min(Constants::levelSelected + 1, kLastLevelIndex);
            if (next > level_strip::reached(prefs, m))
                prefs.set_int(level_strip::reached_key(m), next);
        });

        if (is_mode(mode::Desert)) {
            // The dialog comes 1.25 s later here, so the completion dialog below is up first. In
            // "Zombie" it is switched on straight away.
            if (std::find(kDesertRateUsLevels.begin(), kDesertRateUsLevels.end(),
                          Constants::levelSelected) != kDesertRateUsLevels.end())
                call_later("showRateUs", 1.25, [this] { showRateUs(); });
        } else if (is_mode(mode::Zombie)) {
            if (Constants::levelSelected == 2 || Constants::levelSelected == 3)
                show(rateUsDialogue, true);
        }

        screen_services::hide_banner_ads();
        screen_services::show_banner1(BannerSize::Standard);
        show(gameCompleteDialogue, true);

        // With a rate of 0 or less there is no count-up, and the full total set above stays on
        // screen.
        if (scoreStepsPerSecond > 0) start_sequence("ScoreCountUp", ScoreCountUp());
    }
    // Set last, so whoever asks whether the end is shown hears yes only once the dialog is up and
    // the payout saved.
    adShow = true;
    end_shown_ = true;
}

// ---------------------------------------------------------------------------------------------
// HUD feedback

void SceneUIManager::TaskCompleted() {
    // Finishing a task wins only when the kill count already equals the target; otherwise the
    // player is told to clear the rest.
    if (Constants::totalEnemies == Constants::killCounter) {
        GameComplete();
        return;
    }
    show(taskMessagePanel, true);
    set_text(taskMessage, "Kill Remaining Enemies!");
    start_sequence("DeactivateTaskPanel", DeactivateTaskPanel());
}

eng::Sequence SceneUIManager::DeactivateTaskPanel() {
    // Waits in real time, so the message goes away even while the game is paused and the time
    // scale is 0.
    co_await eng::wait_real(2.0);
    show(taskMessagePanel, false);
}

void SceneUIManager::HeadShot() {
    start_sequence("waitForHeadShotImageOff", waitForHeadShotImageOff());
    show(headshotImage, true);
}

eng::Sequence SceneUIManager::waitForHeadShotImageOff() {
    // Waits in game time, unlike the task message: while the game is paused the picture stays up.
    co_await eng::wait(3.0);
    show(headshotImage, false);
}

// Advances the count by a single step, for callers that do their own timing.
void SceneUIManager::StartScoreCounter() {
    count_up_step();
}

// Shows the next number and returns true, or returns false once the total has been shown. With a
// total of 1700, the call that shows 1700 leaves `counter` at 1701, and the one after it resets
// `counter` to 1 and stops.
bool SceneUIManager::count_up_step() {
    if (counter > totalscore) {
        counter = 1;
        // Without a name this drops every delayed call of this component, including the load that
        // Next has waiting; `GotoNext` is there to make up for that.
        cancel_delayed();
        return false;
    }
    set_text(totalScoreText, ":  " + std::to_string(counter));
    counter += 1;
    return true;
}

eng::Sequence SceneUIManager::ScoreCountUp() {
    double owed = 0;
    while (true) {
        co_await eng::next_frame();
        // Carries the fraction over between frames, so the speed does not depend on the frame
        // rate: at 100 steps a second, a 0.016 s frame owes 1.6 steps, takes one and keeps 0.6. A
        // long frame takes several steps at once.
        owed += time().delta * scoreStepsPerSecond;
        while (owed >= 1) {
            owed -= 1;
            if (!count_up_step()) co_return;
        }
    }
}

void SceneUIManager::TransParent(bool t) {
    Constants::transparent = t;
}

void SceneUIManager::ApplySniperMaterial(int index) {
    // With six skins, 0 to 5 are valid. The index is checked before the cast, as a negative one
    // would turn into a huge unsigned value.
    if (index < 0 || index >= static_cast<int>(sniperMat.size())) {
        eng::log_warn("SceneUIManager: no sniper skin ", index, " (", sniperMat.size(),
                      " skins); skin unchanged");
        return;
    }
    eng::Node* skin = sniperMat[static_cast<size_t>(index)].get();
    // The skin entry is a sample node whose material is copied. It is checked once up front, so
    // the rifle's parts change together or not at all.
    if (!render_bridge::has_renderer(skin)) {
        eng::log_warn("SceneUIManager: sniper skin ", index,
                      " has no sample renderer; skin unchanged");
        return;
    }
    for (const auto& part : sniperParts)
        render_bridge::copy_material(skin, part.get());
}

void SceneUIManager::showTargetDistanceIndicator(bool) {}

void SceneUIManager::ShowRewardedVideoDialogue(bool t) {
    // Only opening touches the clock. Whoever closes the dialog must set the time scale back, as
    // the back key does.
    if (t) engine().set_time_scale(0);
    show(rewardedVidepDialogue, t);
}

void SceneUIManager::ShowRewardVideo() {
    screen_services::show_rewarded_ads();
}

void SceneUIManager::register_type(eng::TypeRegistry& reg) {
    // The names are plain strings, separate from the members: renaming a member here leaves its
    // registered name as it was, and changing a string breaks whatever looks the field or step up
    // by name.
    reg.add<SceneUIManager>("SceneUIManager")
        .field("playerUi", &SceneUIManager::playerUi)
        .field("zoomSlider", &SceneUIManager::zoomSlider)
        .field("zoomImage", &SceneUIManager::zoomImage)
        .field("killCounterText", &SceneUIManager::killCounterText)
        .field("pauseDialogue", &SceneUIManager::pauseDialogue)
        .field("gameOverDialogue", &SceneUIManager::gameOverDialogue)
        .field("gameCompleteDialogue", &SceneUIManager::gameCompleteDialogue)
        .field("objectiveDialogue", &SceneUIManager::objectiveDialogue)
        .field("rewardedVidepDialogue", &SceneUIManager::rewardedVidepDialogue)
        .field("rateUsDialogue", &SceneUIManager::rateUsDialogue)
        .field("taskMessagePanel", &SceneUIManager::taskMessagePanel)
        .field("taskMessage", &SceneUIManager::taskMessage)
        .field("objectiveText", &SceneUIManager::objectiveText)
        .field("headshotImage", &SceneUIManager::headshotImage)
        .field("totalKillText", &SceneUIManager::totalKillText)
        .field("totalHeadShotsText", &SceneUIManager::totalHeadShotsText)
        .field("totalScoreText", &SceneUIManager::totalScoreText)
        .field("loading", &SceneUIManager::loading)
        .field("minimapCanvas", &SceneUIManager::minimapCanvas)
        .field("tips", &SceneUIManager::tips)
        .field("tipsText", &SceneUIManager::tipsText)
        .field("joystickObj", &SceneUIManager::joystickObj)
        .field("nightSkybox", &SceneUIManager::nightSkybox)
        .field("sniperMat", &SceneUIManager::sniperMat)
        .field("sniperParts", &SceneUIManager::sniperParts)
        .field("adShow", &SceneUIManager::adShow)
        .field("boolScopeOn", &SceneUIManager::boolScopeOn)
        .field("totalscore", &SceneUIManager::totalscore)
        .field("counter", &SceneUIManager::counter)
        .field("scoreStepsPerSecond", &SceneUIManager::scoreStepsPerSecond)
        .op("ButtonPressed", &SceneUIManager::ButtonPressed)
        .op("GameComplete", &SceneUIManager::GameComplete)
        .op("GameOver", &SceneUIManager::GameOver)
        .op("waitToLoadNextLevel", &SceneUIManager::waitToLoadNextLevel)
        .op("showRateUs", &SceneUIManager::showRateUs)
        .op("onNoClicked", &SceneUIManager::onNoClicked)
        .op("RateUsClicked", &SceneUIManager::RateUsClicked)
        .op("ZoomSliderActive", &SceneUIManager::ZoomSliderActive)
        .op("OnScopeSensitivityCall", &SceneUIManager::OnScopeSensitivityCall)
        .op("Disabletext", &SceneUIManager::Disabletext)
        .op("Change_Language", &SceneUIManager::Change_Language)
        .op("TaskCompleted", &SceneUIManager::TaskCompleted)
        .op("HeadShot", &SceneUIManager::HeadShot)
        .op("StartScoreCounter", &SceneUIManager::StartScoreCounter)
        .op("TransParent", &SceneUIManager::TransParent)
        .op("ApplySniperMaterial", &SceneUIManager::ApplySniperMaterial)
        .op("showTargetDistanceIndicator", &SceneUIManager::showTargetDistanceIndicator)
        .op("ShowRewardedVideoDialogue", &SceneUIManager::ShowRewardedVideoDialogue)
        .op("ShowRewardVideo", &SceneUIManager::ShowRewardVideo);
}
