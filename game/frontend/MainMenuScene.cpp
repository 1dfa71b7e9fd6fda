/*
 * Runs the menu as a set of panels of which one main screen is active at a time, with dialogs and
 * the loading picture drawn over it. Button handlers and Escape both end in the same few helpers:
 * show_screen swaps screens, and open_level_list also records the mode the list belongs to. That
 * mode and the chosen level live in Constants, shared with the level list, and LevelSelectionPlay
 * turns them into a scene name. After its checks pass, LoadScene raises loading_, which blocks
 * Escape until the scene changes or loading_failed lowers it.
 */
#include "game/frontend/MainMenuScene.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/input/input_service.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/frontend/KeyBindingsPanel.h"
#include "game/frontend/LevelSelectionController.h"
#include "game/frontend/MenuHooks.h"
#include "game/frontend/RifleSelectionMode.h"
#include "game/frontend/scene_loading.h"
#include "game/services/AdCover.h"
#include "game/state/constants.h"
#include "game/state/level_strip.h"
#include "game/state/mode_scenes.h"
#include "game/state/saved_prefs.h"

namespace {

// An unset reference is skipped, so a scene may leave out optional panels without each caller
// testing for them.
void show(const eng::Handle<eng::Node>& n, bool on) {
    if (eng::Node* p = n.get()) p->set_active(on);
}
// A missing panel counts as hidden, so Back simply passes over it.
bool shown(const eng::Handle<eng::Node>& n) {
    return n && n->active_self();
}

constexpr int kRewardDialogueCoins = 500;
// Compared with levelSelected, which counts from 0: index 9 is the level the log line in
// LevelSelectionPlay would call 10.
constexpr int kAlternativeLoadingLevel = 9;
constexpr double kLoadDelaySeconds = 2;

} // namespace

// The hide comes second, so if both arguments are the same node it ends up hidden. Either may be
// null.
void MainMenuScene::PlayAnimation(eng::Node* forwardAnimObject, const std::string&,
                                  eng::Node* reverseAnimObject, const std::string&) {
    if (forwardAnimObject) forwardAnimObject->set_active(true);
    if (reverseAnimObject) reverseAnimObject->set_active(false);
}

// Without a content source the answer is false, and a negative index means the scene is not
// registered. The start-up button state, the mode handler and mission_scene all ask this one
// question, so they cannot disagree.
bool MainMenuScene::zombie_playable() const {
    const eng::ContentSource* c = engine().content();
    return c && c->scene_index(kZombieScene) >= 0;
}

// An empty result is the refusal signal that LevelSelectionPlay tests. It comes back for Zombie
// without its scene and for any mode text that matches none of the three.
std::string MainMenuScene::mission_scene() const {
    const std::string& m = Constants::modeSelected;
    if (m == mode::Mountain) return "GamePlay";
    // A Desert level is played in its own scene (the desert, or the base from level 22 on).
    if (m == mode::Desert) return mode_scenes::scene_of(m, Constants::levelSelected);
    if (m == mode::Zombie && zombie_playable()) return kZombieScene;
    return {};
}

void MainMenuScene::on_start() {
    call_later("HideBannerAds", 1.0, [this] { HideBannerAds(); });
    // The delay before a load runs in game time, so a slowed or stopped scale carried into the
    // menu would stretch it or hold it forever.
    engine().set_time_scale(1);
    saved::create_coins_if_missing(saved::game_prefs(engine()));

    const bool zombie = zombie_playable();
    // Button and note take the same value in opposite senses, so the player sees either a usable
    // button or the note explaining why it is not.
    if (eng::Button* b = zombieModeButton.get()) b->interactable = zombie;
    show(zombieComingSoon, !zombie);

    // The flag must be read before it is set below. On the first menu of a run it is still false
    // and the title stays; on the next one it is true and the Mountain list opens. Setting it
    // first would skip the title even at launch.
    if (menu::main_menu_showed()) MountainModeSelectionPlay();
    menu::set_main_menu_showed(true);
}

void MainMenuScene::on_update() {
    const eng::InputService* input = engine().service<eng::InputService>();
    // While an ad covers the screen the key press is ignored, so closing the ad with Escape does
    // not also step the menu back.
    if (input && input->key_down("escape") && !ad_covers_screen(engine())) Back();
}

void MainMenuScene::Back() {
    // During a load, going back would change panels under the loading picture while the mission is
    // still on its way.
    if (loading_ || shown(consentPanel)) return;
    // The key list first: Escape stops it waiting for a key, or closes it.
    if (KeyBindingsPanel* keys = KeyBindingsPanel::instance.get(); keys && keys->Back()) return;
    // The order matters: dialogs lie over a screen that stays active, so they are tested before
    // the screens. With options open over the title, Escape closes options and returns, and the
    // exit question waits for the next press.
    if (shown(ExitPanel)) return NoExit();
    if (shown(optionPannel)) return OptionClose();
    if (shown(ZombieLevelSelection)) return ZombieLevelSelectionBack();
    if (shown(DesertLevelSelection)) return DesertLevelSelectionBack();
    if (shown(LevelSelection)) return LevelSelectionBack();
    if (shown(gunSelection)) return GunSelectionBack();
    if (shown(RiflesgunSelection)) return RifleGunSelectionBack();
    if (shown(modeSelectionPannel)) return ModeSelectionBack();
    // On the title: ask before quitting.
    menu::click();
    show(ExitPanel, true);
    menu::interstitial();
}

void MainMenuScene::show_screen(eng::Node* screen) {
    // Each screen is drawn over the 3D backdrop with a see-through background, so one left
    // active shows through the next: hide every other one, whichever way the player came.
    const eng::Handle<eng::Node>* screens[] = {
        &mainMenu,       &modeSelectionPannel,  &gunSelection,        &RiflesgunSelection,
        &LevelSelection, &DesertLevelSelection, &ZombieLevelSelection};
    // The target is left out of the hiding, so reopening the screen already shown does not switch
    // it off and on again. A null target hides all seven.
    for (const eng::Handle<eng::Node>* s : screens)
        if (eng::Node* n = s->get(); n && n != screen) n->set_active(false);
    if (screen) screen->set_active(true);
    // The weapon models turn beside their own panel only.
    show(gunsmodel, screen && screen == gunSelection.get());
    // The test for a non-null screen is needed here and above: with a null screen and an unset
    // panel reference, null would equal null and the models would be switched on without a panel.
    show(Riflesgunsmodel, screen && screen == RiflesgunSelection.get());
}

eng::Node* MainMenuScene::shown_screen() const {
    const eng::Handle<eng::Node>* screens[] = {
        &mainMenu,       &modeSelectionPannel,  &gunSelection,        &RiflesgunSelection,
        &LevelSelection, &DesertLevelSelection, &ZombieLevelSelection};
    for (const eng::Handle<eng::Node>* s : screens)
        if (shown(*s)) return s->get();
    return nullptr;
}

// The mode is written before the panel is activated, so code that runs on activation already reads
// the new mode.
void MainMenuScene::open_level_list(eng::Node* panel, const char* mode_key) {
    // The list that opens is the one of this mode: setting it here keeps Play from loading the
    // scene of a mode chosen on an earlier visit.
    Constants::modeSelected = mode_key;
    show_screen(panel);
}

void MainMenuScene::PlayButton() {
    menu::click();
    show_screen(modeSelectionPannel.get());
}

void MainMenuScene::ModeSelectionBack() {
    menu::click();
    menu::hide_banners();
    menu::banner_top_left(eng::BannerSize::Smart);
    show_screen(mainMenu.get());
}

// Opens the list directly, without passing the gun panel. on_start calls this too, so a return
// from a mission also plays the click and sends the event.
void MainMenuScene::MountainModeSelectionPlay() {
    menu::click();
    menu::banner_top_left(eng::BannerSize::Smart);
    menu::design_event("M1GunSele");
    open_level_list(LevelSelection.get(), mode::Mountain);
}

void MainMenuScene::DesertModeSelectionPlay() {
    menu::click();
    menu::banner_top_left(eng::BannerSize::Smart);
    menu::design_event("D1GunSelec");
    menu::interstitial_if_due();
    show_screen(RiflesgunSelection.get());
    // The rifle panel serves both Desert and Zombie; this value is how RiflesGunSelectionPlay
    // later knows which list to open.
    Constants::modeSelected = mode::Desert;
}

void MainMenuScene::ZombieModeSelectionPlay() {
    menu::click();
    // Refused before anything is changed: the current screen and the stored mode stay as they
    // were.
    if (!zombie_playable()) {
        eng::log_warn("menu: the Zombie mode has no playable scene yet");
        return;
    }
    menu::banner_top_left(eng::BannerSize::Smart);
    menu::design_event("ZombGunSelec");
    show_screen(RiflesgunSelection.get());
    Constants::modeSelected = mode::Zombie;
}

void MainMenuScene::OpenWeaponSelection() {
    menu::click();
    // A mode without a weapon panel keeps the list it is on.
    if (Constants::modeSelected == mode::Mountain)
        show_screen(gunSelection.get());
    else if (Constants::modeSelected == mode::Desert)
        show_screen(RiflesgunSelection.get());
}

void MainMenuScene::GunSelectionPlay() {
    menu::click();
    // The buy button is switched separately from the weapon panels, as show_screen does not touch
    // it, so every way out through Play or Back hides it itself.
    show(buyButton, false);
    open_level_list(LevelSelection.get(), mode::Mountain);
}

void MainMenuScene::GunSelectionBack() {
    menu::click();
    menu::hide_banners();
    menu::interstitial_if_due();
    show(buyButton, false);
    show_screen(modeSelectionPannel.get());
}

void MainMenuScene::RiflesGunSelectionPlay() {
    menu::click();
    show(buyButton, false);
    // The mode chosen on the way in decides the list. With any other mode neither branch runs and
    // the rifle panel stays up.
    if (Constants::modeSelected == mode::Desert)
        open_level_list(DesertLevelSelection.get(), mode::Desert);
    else if (Constants::modeSelected == mode::Zombie)
        open_level_list(ZombieLevelSelection.get(), mode::Zombie);
    menu::interstitial_if_due();
}

void MainMenuScene::RifleGunSelectionBack() {
    menu::click();
    menu::hide_banners();
    show(buyButton, false);
    show_screen(modeSelectionPannel.get());
}

// Goes to the gun panel even when the list was opened straight from mode selection, so getting
// back there takes two steps: list, gun panel, mode selection.
void MainMenuScene::LevelSelectionBack() {
    menu::click();
    menu::hide_banners();
    show_screen(gunSelection.get());
}

void MainMenuScene::DesertLevelSelectionBack() {
    menu::click();
    menu::hide_banners();
    show_screen(RiflesgunSelection.get());
}

void MainMenuScene::ZombieLevelSelectionBack() {
    menu::click();
    menu::hide_banners();
    show_screen(RiflesgunSelection.get());
    // The shop may not exist yet or any more, so its instance is checked before the call.
    if (RifleSelectionMode* shop = RifleSelectionMode::instance.get()) shop->CheckGun();
}

// Both refusals come before the ads, the loading picture and loading_, so a refused Play leaves
// the player on the list with Escape still working.
void MainMenuScene::LevelSelectionPlay() {
    const std::string scene = mission_scene();
    if (scene.empty()) {
        // A mode without a playable scene never gets a loading picture that would stay.
        menu::click();
        eng::log_warn("menu: no mission scene for mode '", Constants::modeSelected, "'");
        return;
    }
    if (!level_strip::is_open(saved::game_prefs(engine()), Constants::modeSelected,
                              Constants::levelSelected)) {
        // The list never lets a locked level be chosen; a choice that is locked anyway
        // (changed behind the list's back) is not played.
        menu::click();
        eng::log_warn("menu: ", Constants::modeSelected, " level ", Constants::levelSelected + 1,
                      " is locked; not starting it");
        return;
    }
    menu::design_event("PlayLoading");
    menu::hide_banners();
    menu::banner_top_left(eng::BannerSize::MediumRectangle);
    menu::interstitial_if_due();
    // Only one of the two pictures is shown: index 9 gets loading2, every other level
    // loadingImage.
    show(Constants::levelSelected == kAlternativeLoadingLevel ? loading2 : loadingImage, true);
    menu::click();

    std::string tip;
    if (!tips.empty()) {
        const int pick = engine().random().range_int(0, static_cast<int>(tips.size()));
        // The pick is checked against the size again, so the code does not depend on whether the
        // upper bound is included. With 3 tips, 0 to 2 give a text, while a 3 would leave the tip
        // empty instead of reading past the end.
        if (pick >= 0 && pick < static_cast<int>(tips.size())) tip = tips[pick];
    }
    // Set even when the tip is empty, which clears whatever text was there before.
    if (eng::Text* t = tipsText.get()) t->set_text(tip);
    // These compare the whole text, so rewording a tip in the content silences its debug line and
    // changes nothing else.
    if (tip == "Take head shots to earn maximum coins...")
        eng::log_debug("1    +++++ ");
    else if (tip == "Buy high specs weapons to save yourself...")
        eng::log_debug("2    +++++ ");
    else if (tip == "Use special glasses to see hidden enemies...")
        eng::log_debug("3    +++++ ");

    // Only the weapon panel and its models are hidden. The level list stays active under the
    // loading picture, ready if the load fails.
    if (Constants::modeSelected == mode::Mountain) {
        show(gunSelection, false);
        show(gunsmodel, false);
    } else {
        show(Riflesgunsmodel, false);
        show(RiflesgunSelection, false);
    }
    LoadScene(scene);
}

void MainMenuScene::LoadScene(std::string name) {
    // Raised before the sequence starts, so Escape is already blocked during the delay and not
    // just once loading begins.
    loading_ = true;
    // Clears the fill a failed earlier attempt may have left.
    set_loading_bars(0);
    start_sequence("LoadScene", LoadSceneRoutine(std::move(name)));
}

// The name is taken by value because the coroutine outlives its caller: the copy lives in the
// coroutine frame across the wait, where a reference could dangle.
eng::Sequence MainMenuScene::LoadSceneRoutine(std::string name) {
    co_await eng::wait(kLoadDelaySeconds);
    co_await frontend::load_in_background(
        engine(), name, [this](float p) { set_loading_bars(p); },
        [this](const std::string&) { loading_failed(); });
}

// Each bar gets the progress unscaled, so 0.45 fills it to 0.45.
void MainMenuScene::set_loading_bars(float progress) {
    for (const auto& b : loadingBars)
        if (eng::Image* img = b.get()) img->set_fill_amount(progress);
}

// Hides both pictures because nothing records which one was shown. With loading_ lowered, Escape
// works again and the player is back on the list to retry.
void MainMenuScene::loading_failed() {
    loading_ = false;
    show(loadingImage, false);
    show(loading2, false);
}

// Opened with show rather than show_screen, so the screen beneath stays active and closing the
// panel reveals it unchanged.
void MainMenuScene::OptionPress() {
    show(optionPannel, true);
}
void MainMenuScene::OptionClose() {
    show(optionPannel, false);
}

void MainMenuScene::PrivacyPolicyClicked() {
    menu::open_link(engine(), menu::app_setting(engine(), "privacy_policy_url"));
}

void MainMenuScene::RateUs() {
    const std::string id = menu::app_setting(engine(), "package_id");
    // Without an id the store link would name no app, so nothing is opened.
    if (id.empty()) {
        eng::log_warn("menu: settings.json has no app package_id for the store link");
        return;
    }
    menu::open_link(engine(), "market://details?id=" + id);
}

void MainMenuScene::MoreApps() {
    // A link set on the scene object wins; the app setting is read only when that is empty.
    menu::open_link(engine(), MoreAppsLink.empty() ? menu::app_setting(engine(), "more_apps_url")
                                                   : MoreAppsLink);
}

void MainMenuScene::YesExit() {
    menu::design_event("Leaving");
    engine().quit();
}

void MainMenuScene::NoExit() {
    menu::click();
    show(ExitPanel, false);
}

// Sets the balance (it does not add); no screen of the game shows this dialog.
void MainMenuScene::crossRewardDialogue() {
    saved::game_prefs(engine()).set_int(Constants::totalCoins, kRewardDialogueCoins);
    show(RewardDialogue, false);
}

void MainMenuScene::HideBannerAds() {
    menu::hide_banners();
}

// The quoted names are independent of the C++ identifiers. When renaming a member, keep its
// string, odd spellings such as "optionPannel" included, or whatever looks it up by that name will
// no longer find it.
void MainMenuScene::register_type(eng::TypeRegistry& reg) {
    reg.add<MainMenuScene>("MainMenuScene")
        .field("ExitPanel", &MainMenuScene::ExitPanel)
        .field("cashText", &MainMenuScene::cashText)
        .field("mainMenu", &MainMenuScene::mainMenu)
        .field("MoreAppsLink", &MainMenuScene::MoreAppsLink)
        .field("RateUsLink", &MainMenuScene::RateUsLink)
        .field("gunSelection", &MainMenuScene::gunSelection)
        .field("gunsmodel", &MainMenuScene::gunsmodel)
        .field("RiflesgunSelection", &MainMenuScene::RiflesgunSelection)
        .field("Riflesgunsmodel", &MainMenuScene::Riflesgunsmodel)
        .field("LevelSelection", &MainMenuScene::LevelSelection)
        .field("DesertLevelSelection", &MainMenuScene::DesertLevelSelection)
        .field("ZombieLevelSelection", &MainMenuScene::ZombieLevelSelection)
        .field("modeSelectionPannel", &MainMenuScene::modeSelectionPannel)
        .field("optionPannel", &MainMenuScene::optionPannel)
        .field("loadingImage", &MainMenuScene::loadingImage)
        .field("buyButton", &MainMenuScene::buyButton)
        .field("loading2", &MainMenuScene::loading2)
        .field("tips", &MainMenuScene::tips)
        .field("tipsText", &MainMenuScene::tipsText)
        .field("RewardDialogue", &MainMenuScene::RewardDialogue)
        .separator("Beyond the flow")
        .field("loadingBars", &MainMenuScene::loadingBars)
        .field("zombieModeButton", &MainMenuScene::zombieModeButton)
        .field("zombieComingSoon", &MainMenuScene::zombieComingSoon)
        .field("consentPanel", &MainMenuScene::consentPanel)
        .op("PlayButton", &MainMenuScene::PlayButton)
        .op("ModeSelectionBack", &MainMenuScene::ModeSelectionBack)
        .op("MountainModeSelectionPlay", &MainMenuScene::MountainModeSelectionPlay)
        .op("DesertModeSelectionPlay", &MainMenuScene::DesertModeSelectionPlay)
        .op("ZombieModeSelectionPlay", &MainMenuScene::ZombieModeSelectionPlay)
        .op("OpenWeaponSelection", &MainMenuScene::OpenWeaponSelection)
        .op("GunSelectionPlay", &MainMenuScene::GunSelectionPlay)
        .op("GunSelectionBack", &MainMenuScene::GunSelectionBack)
        .op("RiflesGunSelectionPlay", &MainMenuScene::RiflesGunSelectionPlay)
        .op("RifleGunSelectionBack", &MainMenuScene::RifleGunSelectionBack)
        .op("LevelSelectionBack", &MainMenuScene::LevelSelectionBack)
        .op("DesertLevelSelectionBack", &MainMenuScene::DesertLevelSelectionBack)
        .op("ZombieLevelSelectionBack", &MainMenuScene::ZombieLevelSelectionBack)
        .op("LevelSelectionPlay", &MainMenuScene::LevelSelectionPlay)
        .op("OptionPress", &MainMenuScene::OptionPress)
        .op("OptionClose", &MainMenuScene::OptionClose)
        .op("PrivacyPolicyClicked", &MainMenuScene::PrivacyPolicyClicked)
        .op("RateUs", &MainMenuScene::RateUs)
        .op("MoreApps", &MainMenuScene::MoreApps)
        .op("YesExit", &MainMenuScene::YesExit)
        .op("NoExit", &MainMenuScene::NoExit)
        .op("crossRewardDialogue", &MainMenuScene::crossRewardDialogue)
        .op("HideBannerAds", &MainMenuScene::HideBannerAds)
        .op("LoadScene", &MainMenuScene::LoadScene)
        .op("Back", &MainMenuScene::Back);
}
