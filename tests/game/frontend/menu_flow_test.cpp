// The menu's panel flow: start steps, the mode that an opened list sets, Escape going back one
// panel, the exit question, the loading sequence and the Zombie mode without a scene.
#include "frontend_fixture.h"

#include "engine/core/log.h"
#include "game/frontend/MainMenuScene.h"
#include "game/state/saved_prefs.h"

namespace {

using fetest::FrontendTest;

// Drives a MainMenuScene on a hand-built set of bare panel nodes, so the menu's flow is tested
// without the authored scene. Tests first set what the menu reads at its start (saved prefs, the
// "showed" flag, the scene list), then call build(), which wires the nodes and runs one frame.
// After that they call handlers or press Escape and compare panels(), the shared Constants, the
// prefs and the counters in calls. Loading tests also advance time until the scene's name changes.
struct Menu : FrontendTest {
    MainMenuScene* menu_ = nullptr;
    // These pointers have no initial value, so build() has to run before panels() or a test reads
    // them.
    eng::Node *title, *modes, *guns, *gunModels, *rifles, *rifleModels, *levels, *desertLevels,
        *zombieLevels, *options, *exitPanel, *loading, *loadingAlt, *buy, *reward, *soon;
    eng::Text* tip = nullptr;
    eng::Image* bar = nullptr;
    eng::Button* zombieButton = nullptr;

    // Sets the starting state explicitly, so a later check of active_self() measures what the menu
    // changed.
    eng::Node* panel(const std::string& name, bool active) {
        eng::Node* n = node(name);
        n->set_active(active);
        return n;
    }
    // Anything the menu must see at its start has to be in place before this call, because the
    // frame at the end already runs the start steps.
    void build() {
        title = panel("Title", true);
        modes = panel("Modes", false);
        guns = panel("Guns", false);
        gunModels = panel("Gun Models", false);
        rifles = panel("Rifles", false);
        rifleModels = panel("Rifle Models", false);
        levels = panel("Mountain Levels", false);
        desertLevels = panel("Desert Levels", false);
        zombieLevels = panel("Zombie Levels", false);
        options = panel("Options", false);
        exitPanel = panel("Exit", false);
        loading = panel("Loading", false);
        loadingAlt = panel("Loading 2", false);
        buy = panel("Buy", false);
        // Starts shown so that crossRewardDialogue() has something to close; panels() leaves it
        // out, so it never appears in the expected strings.
        reward = panel("Reward", true);
        // Starts hidden, so finding it shown after build() proves that the menu switched it on.
        soon = panel("Coming Soon", false);
        tip = text_node("Tip", loading);
        bar = node("Bar", loading)->add_component<eng::Image>();
        zombieButton = node("Zombie Button")->add_component<eng::Button>();

        menu_ = node("Menu")->add_component<MainMenuScene>();
        MainMenuScene& m = *menu_;
        m.mainMenu = title;
        m.modeSelectionPannel = modes;
        m.gunSelection = guns;
        m.gunsmodel = gunModels;
        m.RiflesgunSelection = rifles;
        m.Riflesgunsmodel = rifleModels;
        m.LevelSelection = levels;
        m.DesertLevelSelection = desertLevels;
        m.ZombieLevelSelection = zombieLevels;
        m.optionPannel = options;
        m.ExitPanel = exitPanel;
        m.loadingImage = loading;
        m.loading2 = loadingAlt;
        m.buyButton = buy;
        m.RewardDialogue = reward;
        m.tips = {"Take head shots to earn maximum coins...",
                  "Buy high specs weapons to save yourself...",
                  "Use special glasses to see hidden enemies..."};
        m.tipsText = tip;
        m.loadingBars = {bar};
        m.zombieModeButton = zombieButton;
        m.zombieComingSoon = soon;
        // The frame comes after every reference is assigned; run earlier, the start steps would
        // meet unset panels.
        frames(1);
    }
    // Which of the flow's panels are shown, as one string.
    std::string panels() const {
        std::string s;
        // Names come out in the order of this list, not the order of opening: the exit question
        // over the title always reads "Title,Exit". The weapon model nodes are not in the list and
        // need their own checks.
        for (eng::Node* n : {title, modes, guns, rifles, levels, desertLevels, zombieLevels,
                             options, exitPanel, loading, loadingAlt})
            if (n->active_self()) s += (s.empty() ? "" : ",") + n->name();
        return s;
    }
};

TEST_F(Menu, FirstLaunchKeepsTheTitleCreatesCoinsAndHidesBannersAfterOneSecond) {
    engine.set_time_scale(0.0f); // a paused mission left it so
    build();
    EXPECT_EQ(engine.time().time_scale, 1);
    EXPECT_EQ(panels(), "Title");
    EXPECT_TRUE(prefs->has_key("totalCoins"));
    EXPECT_EQ(prefs->get_int("totalCoins"), 0);
    EXPECT_TRUE(calls.banners.empty());
    EXPECT_EQ(calls.hides, 0);
    // Slightly more than one second, so the delayed hide has run; the count of 0 just above shows
    // that it does not happen at once.
    seconds(1.05);
    EXPECT_EQ(calls.hides, 1);
    EXPECT_TRUE(menu::main_menu_showed());
}

TEST_F(Menu, ReturningFromAMissionOpensTheMountainListAndSetsItsMode) {
    // This flag alone separates a return from a first launch, and it must be set before build()
    // because the start steps choose the opening panel by it.
    menu::set_main_menu_showed(true);
    // A stale mode left on purpose: if opening the list did not overwrite it, the Mountain list
    // would be on screen while Play loaded a Desert scene.
    Constants::modeSelected = "Desert"; // the mission just played
    prefs->set_int("totalCoins", 700);
    build();
    EXPECT_EQ(panels(), "Mountain Levels"); // and only it: the title is not left under it
    EXPECT_EQ(Constants::modeSelected, "Mountain");
    ASSERT_EQ(calls.banners.size(), 1u);
    EXPECT_EQ(calls.banners[0], eng::BannerSize::Smart);
    EXPECT_TRUE(calls.has_event("M1GunSele"));
    EXPECT_EQ(prefs->get_int("totalCoins"), 700);
    seconds(1.05);
    EXPECT_EQ(calls.hides, 1); // the start's hiding still runs
    // Play now loads the Mountain scene, not the Desert one.
    EXPECT_EQ(menu_->mission_scene(), "GamePlay");
}

TEST_F(Menu, HandlersMoveBetweenPanelsAndSetTheMode) {
    build();
    struct Step {
        const char* handler;
        const char* panels;
        const char* mode;
    };
    // The rows are one continuous walk, each starting from the panel the previous one left, so
    // their order matters. Back handlers keep the mode: RifleGunSelectionBack returns to "Modes"
    // with "Desert" still set, and it changes only when MountainModeSelectionPlay runs.
    const Step steps[] = {
        {"PlayButton", "Modes", "Mountain"},
        {"DesertModeSelectionPlay", "Rifles", "Desert"},
        {"RiflesGunSelectionPlay", "Desert Levels", "Desert"},
        {"DesertLevelSelectionBack", "Rifles", "Desert"},
        {"RifleGunSelectionBack", "Modes", "Desert"},
        {"MountainModeSelectionPlay", "Mountain Levels", "Mountain"},
        {"OpenWeaponSelection", "Guns", "Mountain"},
        {"GunSelectionPlay", "Mountain Levels", "Mountain"},
        {"LevelSelectionBack", "Guns", "Mountain"},
        {"GunSelectionBack", "Modes", "Mountain"},
        {"ModeSelectionBack", "Title", "Mountain"},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        // Sampled anew for each step, so every handler must add exactly one click sound call, Back
        // handlers included.
        const int clicks = calls.clicks;
        // Calls the handler by its registered name, so a handler missing from the type registry
        // fails here too.
        engine.types().find("MainMenuScene")->op(s.handler)->call(menu_, {});
        EXPECT_EQ(panels(), s.panels);
        EXPECT_EQ(Constants::modeSelected, s.mode);
        EXPECT_EQ(calls.clicks, clicks + 1);
    }
    EXPECT_FALSE(gunModels->active_self());
    EXPECT_FALSE(rifleModels->active_self());
}

TEST_F(Menu, GunPanelPlayOpensTheMountainListEvenAfterADesertPick) {
    build();
    menu_->PlayButton();
    menu_->MountainModeSelectionPlay();
    Constants::modeSelected = "Desert"; // a Desert level tapped on the shared strip
    menu_->OpenWeaponSelection();       // so the rifle panel opens
    EXPECT_EQ(panels(), "Rifles");
    menu_->RifleGunSelectionBack();
    // Going back left the mode at "Desert"; picking Mountain again has to reset it.
    menu_->MountainModeSelectionPlay();
    EXPECT_EQ(Constants::modeSelected, "Mountain");
}

TEST_F(Menu, EscapeGoesBackOnePanelAndAsksOnTheTitle) {
    build();
    // With the delay not complete the panel handlers below show no interstitial, so the count
    // checked later belongs to the exit question.
    calls.delay_complete = false; // only the exit question's own interstitial
    menu_->PlayButton();
    menu_->MountainModeSelectionPlay();
    menu_->OpenWeaponSelection();
    menu_->GunSelectionPlay();
    menu_->OptionPress();
    // The options lie over the Mountain list, so the first Escape only closes them. The next three
    // walk back to the title, the fifth opens the exit question and the sixth dismisses it.
    const char* expected[] = {"Mountain Levels", "Guns", "Modes", "Title", "Title,Exit", "Title"};
    for (const char* e : expected) {
        press_key("escape");
        EXPECT_EQ(panels(), e);
    }
    EXPECT_EQ(calls.interstitials, 1); // the exit question asks for one, no delay check
    EXPECT_FALSE(engine.quit_requested());
    press_key("escape");
    menu_->YesExit();
    EXPECT_TRUE(calls.has_event("Leaving"));
    EXPECT_TRUE(engine.quit_requested());
}

TEST_F(Menu, InterstitialsWaitForTheRemoteDelay) {
    build();
    calls.delay_complete = false;
    menu_->PlayButton();
    menu_->DesertModeSelectionPlay();
    EXPECT_EQ(calls.interstitials, 0);
    menu_->RifleGunSelectionBack();
    // Switched after the Back call, so the single interstitial can only come from the second
    // DesertModeSelectionPlay.
    calls.delay_complete = true;
    menu_->DesertModeSelectionPlay();
    EXPECT_EQ(calls.interstitials, 1);
}

TEST_F(Menu, PlayWaitsTwoSecondsThenLoadsAndActivatesOnlyAtNinetyPercent) {
    build();
    menu_->PlayButton();
    menu_->MountainModeSelectionPlay();
    prefs->set_int("lastLevelUnlock", 29);
    Constants::levelSelected = 2;
    // Capturing has to begin before Play, since one of the expected lines is written during that
    // call.
    eng::LogCapture log;
    menu_->LevelSelectionPlay();
    EXPECT_TRUE(loading->active_self());
    EXPECT_FALSE(loadingAlt->active_self());
    EXPECT_FALSE(tip->text().empty());
    EXPECT_TRUE(calls.has_event("PlayLoading"));
    EXPECT_EQ(calls.banners.back(), eng::BannerSize::MediumRectangle);
    EXPECT_TRUE(log.contains("    +++++ "));
    // Just short of the two-second wait: no load may be pending and the bar must still be empty.
    seconds(1.9);
    EXPECT_FALSE(engine.scene_load_pending());
    EXPECT_EQ(engine.scene().name(), "MainMenu");
    EXPECT_FLOAT_EQ(bar->fill_amount, 0);
    // Stops as soon as the scene changes; the cap turns a load that never activates into a failed
    // check instead of an endless loop.
    for (int f = 0; f < 60 && engine.scene().name() == "MainMenu"; ++f)
        frames(1);
    EXPECT_EQ(engine.scene().name(), "GamePlay");
    EXPECT_TRUE(log.contains("Pro :"));
}

TEST_F(Menu, LevelNineUsesTheOtherLoadingPicture) {
    build();
    Constants::modeSelected = "Desert";
    prefs->set_int("lastLevelUnlock", 29);
    Constants::levelSelected = 9;
    menu_->LevelSelectionPlay();
    EXPECT_TRUE(loadingAlt->active_self());
    EXPECT_FALSE(loading->active_self());
    // A higher cap than in the test above, because this loop also has to cover the wait before the
    // load.
    for (int f = 0; f < 200 && engine.scene().name() == "MainMenu"; ++f)
        frames(1);
    EXPECT_EQ(engine.scene().name(), "GamePlayDesert");
}

TEST_F(Menu, PlayOnADesertLevelLoadsTheSceneItIsPlayedIn) {
    for (const auto& [level, scene] :
         {std::pair{20, "GamePlayDesert"}, std::pair{22, "GamePlayMilitary"}}) {
        // The previous pass ended in the mission scene. Without a fresh "MainMenu" the loop below
        // would exit at once and level 22 would be compared with level 20's scene.
        engine.new_scene("MainMenu");
        build();
        Constants::modeSelected = "Desert";
        prefs->set_int("lastLevelUnlock", 29);
        Constants::levelSelected = level;
        menu_->LevelSelectionPlay();
        for (int f = 0; f < 200 && engine.scene().name() == "MainMenu"; ++f)
            frames(1);
        EXPECT_EQ(engine.scene().name(), scene) << "level " << level;
    }
}

TEST_F(Menu, ZombieWithoutAPlayableSceneIsNotOfferedAndNeverStrandsThePlayer) {
    build();
    EXPECT_FALSE(zombieButton->interactable);
    EXPECT_TRUE(soon->active_self());
    menu_->PlayButton();
    menu_->ZombieModeSelectionPlay();
    EXPECT_EQ(panels(), "Modes");
    // Forces the mode past the refused button, to show that LevelSelectionPlay() itself also
    // declines to start loading.
    Constants::modeSelected = "Zombie"; // however it got there
    menu_->LevelSelectionPlay();
    EXPECT_FALSE(loading->active_self());
    EXPECT_FALSE(loadingAlt->active_self());
    // Longer than the wait before a load, so a load that had been started by mistake would show up
    // by now.
    seconds(3);
    EXPECT_EQ(engine.scene().name(), "MainMenu");
    EXPECT_FALSE(menu_->loading());
}

TEST_F(Menu, ZombieIsOfferedOnceItsSceneExists) {
    // Added before build(), because the menu decides at its start whether to offer the mode.
    content.names.push_back("GamePlayZombie");
    build();
    EXPECT_TRUE(zombieButton->interactable);
    EXPECT_FALSE(soon->active_self());
    menu_->PlayButton();
    menu_->ZombieModeSelectionPlay();
    EXPECT_EQ(Constants::modeSelected, "Zombie");
    // The rifle panel is shared: the same handler opens the Desert list in "Desert" mode and the
    // Zombie list here.
    menu_->RiflesGunSelectionPlay();
    EXPECT_EQ(panels(), "Zombie Levels");
    menu_->LevelSelectionPlay();
    for (int f = 0; f < 200 && engine.scene().name() == "MainMenu"; ++f)
        frames(1);
    EXPECT_EQ(engine.scene().name(), "GamePlayZombie");
}

TEST_F(Menu, AFailedLoadTakesTheLoadingPictureAway) {
    build();
    Constants::modeSelected = "Desert";
    menu_->LevelSelectionPlay();
    // Play has already been accepted and is still waiting, so the failure comes from the load
    // itself, after the picture is up.
    content.names = {"MainMenu"}; // the scene vanished from the list meanwhile
    eng::LogCapture log;
    seconds(2.5);
    EXPECT_FALSE(loading->active_self());
    EXPECT_FALSE(menu_->loading());
    EXPECT_TRUE(log.contains("GamePlayDesert"));
}

TEST_F(Menu, RewardDialogueSetsTheBalanceToFiveHundred) {
    build();
    // A balance above 500 shows that the dialogue overwrites it: 1200 becomes 500, not 1700.
    prefs->set_int("totalCoins", 1200);
    menu_->crossRewardDialogue();
    EXPECT_EQ(prefs->get_int("totalCoins"), 500);
    EXPECT_FALSE(reward->active_self());
}

TEST_F(Menu, LinksComeFromTheSettings) {
    build();
    // Set after the start steps have run, so MoreApps() must read the field when it is pressed.
    menu_->MoreAppsLink = "https://example.com/more";
    menu_->MoreApps();
    menu_->RateUs();
    ASSERT_EQ(platform->opened_urls().size(), 1u); // no package id without settings: refused
    EXPECT_EQ(platform->opened_urls()[0], "https://example.com/more");
}

} // namespace
