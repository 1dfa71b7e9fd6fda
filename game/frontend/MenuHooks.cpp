/*
 * Passes the menu's requests for sound, ads, analytics and voices on to their managers, or to a
 * hook when one is set. The forwarding functions look in one shared hook table first and use the
 * real manager or its static state only when the slot is empty. Two helpers at the end go through
 * the engine instead: one opens a link with the platform service, the other reads a string from
 * the content settings.
 */
#include "game/frontend/MenuHooks.h"

#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "game/audio/SoundManager.h"
#include "game/audio/SoundManagerTerrorist.h"
#include "game/services/AdsHandler.h"
#include "game/services/CustomAnalytics.h"
#include "game/services/RemoteValues.h"
#include "game/state/constants.h"

#include <nlohmann/json.hpp>

// Built on the first call and kept until the process ends, so a hook assigned through the returned
// reference stays in force until it is cleared.
MenuHooks& menu_hooks() {
    static MenuHooks hooks;
    return hooks;
}

namespace menu {

// Each call goes to its hook when one is installed, else to the manager's static instance
// (tested for null: a menu without that manager simply has nobody to tell).
void click() {
    if (menu_hooks().button_sound) return menu_hooks().button_sound();
    if (SoundManager* s = SoundManager::instance.get()) s->PlayButtonSound();
}
void banner_top_left(eng::BannerSize size) {
    if (menu_hooks().show_banner1) return menu_hooks().show_banner1(size, eng::AdPosition::TopLeft);
    if (AdsHandler* ads = AdsHandler::Instance.get())
        ads->ShowBanner1(size, eng::AdPosition::TopLeft);
}
void hide_banners() {
    if (menu_hooks().hide_banners) return menu_hooks().hide_banners();
    if (AdsHandler* ads = AdsHandler::Instance.get()) ads->HideBannerAds();
}
void interstitial() {
    if (menu_hooks().show_interstitial) return menu_hooks().show_interstitial();
    if (AdsHandler* ads = AdsHandler::Instance.get()) ads->ShowInterstitialAds();
}
void interstitial_if_due() {
    // The rule and the ad have separate hooks: a hooked answer of true still goes through
    // interstitial(), which makes its own choice between hook and AdsHandler.
    const bool due = menu_hooks().interstitial_due ? menu_hooks().interstitial_due()
                                                   : RemoteValues::isDealayCompleteForAds();
    if (due) interstitial();
}
void design_event(const std::string& name) {
    if (menu_hooks().design_event) return menu_hooks().design_event(name);
    CustomAnalytics::logDesignEvent(name);
}
bool main_menu_showed() {
    return menu_hooks().get_main_menu_showed ? menu_hooks().get_main_menu_showed()
                                             : AdsHandler::isMainMenuShowed;
}
void set_main_menu_showed(bool on) {
    // Reading and writing are hooked independently: with only this setter installed,
    // main_menu_showed() still answers from the AdsHandler flag.
    if (menu_hooks().set_main_menu_showed) return menu_hooks().set_main_menu_showed(on);
    AdsHandler::isMainMenuShowed = on;
}
void set_voices(bool on) {
    if (menu_hooks().voices_on) return menu_hooks().voices_on(on);
    SoundManagerTerrorist* v = SoundManagerTerrorist::Instance.get();
    if (!v) return;
    if (!on) return v->PlayMuteSound();
    // Switched on outside a running mission (the menu, the pause dialog's settings): the
    // player only remembers it; the mission's loop comes back when the mission runs again.
    if (AdsHandler::isGameStarted && !Constants::gamePause)
        v->PlayUnMuteSound();
    else
        v->isSound = true;
}

bool open_link(eng::Engine& engine, const std::string& url) {
    if (url.empty()) {
        eng::log_warn("menu: no link address set");
        return false;
    }
    eng::Platform* platform = engine.service<eng::Platform>();
    if (!platform) {
        eng::log_warn("menu: no platform to open ", url);
        return false;
    }
    return platform->open_url(url);
}

std::string app_setting(eng::Engine& engine, const std::string& key) {
    // The cast gives null both for no content and for content of another kind, so one test covers
    // the two.
    const auto* lib = dynamic_cast<const eng::ContentLibrary*>(engine.content());
    if (!lib) return {};
    const nlohmann::json& s = lib->settings();
    // Presence is checked before [] because on a const json object [] with a missing key is
    // undefined behaviour. The type is checked too: get<std::string>() on a number such as 5 would
    // throw, while here the caller gets an empty string.
    if (!s.contains("app") || !s["app"].is_object()) return {};
    const nlohmann::json& app = s["app"];
    if (!app.contains(key) || !app[key].is_string()) return {};
    return app[key].get<std::string>();
}

} // namespace menu
