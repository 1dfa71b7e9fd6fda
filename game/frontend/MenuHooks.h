// MenuHooks: the front end's calls to the managers of the modules below it.
//
// The menu plays the button click (SoundManager), places banners and interstitials
// (AdsHandler, with RemoteValues' delay rule), sends analytics design events (CustomAnalytics)
// and mutes the mission voices (SoundManagerTerrorist). Each call goes to its hook when one is
// installed, else to the manager's static instance (tested for null: a menu without that
// manager simply has nobody to tell). Nothing installs hooks in the game; tests install
// recording hooks to check what the menu asked for.
//
// `main_menu_showed` stands for AdsHandler's static flag "the menu was already shown in this
// run"; without a hook it is kept here, so a return from a mission still opens the level list.
//
//   menu_hooks().button_sound = [] { if (SoundManager::instance)
//   SoundManager::instance->PlayButtonSound(); }; menu::click();
#pragma once

#include "engine/sdk/ad_network.h"

#include <functional>
#include <string>

namespace eng {
class Engine;
}

struct MenuHooks {
    std::function<void()> button_sound; // SoundManager PlayButtonSound
    std::function<void(eng::BannerSize, eng::AdPosition)> show_banner1; // AdsHandler ShowBanner1
    std::function<void()> hide_banners;                                 // AdsHandler HideBannerAds
    std::function<void()> show_interstitial;              // AdsHandler ShowInterstitialAds
    std::function<bool()> interstitial_due;               // RemoteValues isDealayCompleteForAds
    std::function<void(const std::string&)> design_event; // CustomAnalytics logDesignEvent
    std::function<bool()> get_main_menu_showed;           // AdsHandler isMainMenuShowed
    std::function<void(bool)> set_main_menu_showed;
    std::function<void(bool)> voices_on; // SoundManagerTerrorist PlayUnMuteSound / PlayMuteSound
};

// The process-wide hooks (main thread only).
MenuHooks& menu_hooks();

namespace menu {
void click();
void banner_top_left(eng::BannerSize size);
void hide_banners();
void interstitial();
// An interstitial only when the remote delay rule allows one (no rule installed: never).
void interstitial_if_due();
void design_event(const std::string& name);
bool main_menu_showed();
void set_main_menu_showed(bool on);
void set_voices(bool on);

// Opens an http(s) or market link through the platform service; false (logged) without one
// or for a link the platform refuses.
bool open_link(eng::Engine& engine, const std::string& url);
// A string from content/settings.json "app" (e.g. "package_id"); "" when missing.
std::string app_setting(eng::Engine& engine, const std::string& key);
} // namespace menu
