/*
 * Sends each ads, sound or link request to its hook if one is set, and otherwise to the manager
 * that owns it. Managers are looked up afresh on each call, so one that appears or goes away later
 * is noticed. The game-started flag is the exception: it is written whether or not a hook is set.
 * package_id has no hook and reads the content settings.
 */
#include "game/mission/ScreenServices.h"

#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/platform/platform.h"
#include "game/audio/SoundManager.h"
#include "game/audio/SoundManagerTerrorist.h"
#include "game/services/AdsHandler.h"
#include "game/services/RemoteValues.h"

#include <nlohmann/json.hpp>

namespace screen_services {

// Built on the first call and then the same object for every caller, so a hook stays set until
// someone clears it. An empty std::function tests false, which is how the calls below know to use
// the manager.
Hooks& hooks() {
    static Hooks h;
    return h;
}

namespace {
AdsHandler* ads() {
    return AdsHandler::Instance.get();
}
SoundManager* sounds() {
    return SoundManager::instance.get();
}
} // namespace

void hide_banner_ads() {
    if (hooks().hide_banner_ads)
        hooks().hide_banner_ads();
    else if (AdsHandler* a = ads())
        a->HideBannerAds();
}

void show_banner1(BannerSize size) {
    if (hooks().show_banner1)
        hooks().show_banner1(size);
    else if (AdsHandler* a = ads())
        a->ShowBanner1(size, eng::AdPosition::TopLeft);
}

void show_interstitial_ads() {
    if (hooks().show_interstitial_ads)
        hooks().show_interstitial_ads();
    else if (AdsHandler* a = ads())
        a->ShowInterstitialAds();
}

void show_rewarded_ads() {
    if (hooks().show_rewarded_ads)
        hooks().show_rewarded_ads();
    else if (AdsHandler* a = ads())
        a->ShowRewardedAds();
}

// The flag is written even when a hook is set, so is_game_started gives the same answer with or
// without one.
void set_game_started(bool started) {
    AdsHandler::isGameStarted = started;
    if (hooks().set_game_started) hooks().set_game_started(started);
}

bool is_game_started() {
    return AdsHandler::isGameStarted;
}

bool is_delay_complete_for_ads() {
    if (hooks().is_delay_complete_for_ads) return hooks().is_delay_complete_for_ads();
    return RemoteValues::isDealayCompleteForAds();
}

void play_button_sound() {
    if (hooks().play_button_sound)
        hooks().play_button_sound();
    else if (SoundManager* s = sounds())
        s->PlayButtonSound();
}

void play_bg_sound() {
    if (hooks().play_bg_sound)
        hooks().play_bg_sound();
    else if (SoundManager* s = sounds())
        s->PlayBgSound();
}

void stop_bg_music() {
    if (hooks().stop_bg_music)
        hooks().stop_bg_music();
    else if (SoundManager* s = sounds())
        s->StopBgMusic();
}

void resume_bg_music() {
    if (hooks().resume_bg_music)
        hooks().resume_bg_music();
    else if (SoundManager* s = sounds())
        s->ResumeBgMusic();
}

// A set hook counts as played and returns true even with no sound manager, so a caller that plays
// its own sting on false does not add a second one.
bool play_level_complete() {
    if (hooks().play_level_complete) {
        hooks().play_level_complete();
        return true;
    }
    SoundManager* s = sounds();
    if (!s) return false;
    s->PlayOneShotSound(s->levelCompleteSound);
    return true;
}

bool play_level_fail() {
    if (hooks().play_level_fail) {
        hooks().play_level_fail();
        return true;
    }
    SoundManager* s = sounds();
    if (!s) return false;
    s->PlayOneShotSound(s->LevelFailSound);
    return true;
}

void play_sfx_sound(bool on) {
    if (hooks().play_sfx_sound)
        hooks().play_sfx_sound(on);
    else if (SoundManagerTerrorist* v = SoundManagerTerrorist::Instance.get())
        v->PlaySFXSound(on);
}

void open_url(eng::Engine& engine, const std::string& url) {
    if (hooks().open_url) {
        hooks().open_url(url);
        return;
    }
    // The log line is reached when there is no platform service or when its open_url returns
    // false; a set hook ends the call before either.
    if (eng::Platform* p = engine.service<eng::Platform>(); p && p->open_url(url)) return;
    eng::log_info("open link (no browser on this platform): ", url);
}

std::string package_id(const eng::Engine& engine) {
    if (auto* library = dynamic_cast<const eng::ContentLibrary*>(engine.content())) {
        const nlohmann::json& app = library->settings().value("app", nlohmann::json::object());
        // The type check matters: a package_id of 42 would make get<std::string>() throw, but here
        // it falls through to the default. A missing app section reads as an empty object and does
        // the same.
        if (app.contains("package_id") && app["package_id"].is_string())
            return app["package_id"].get<std::string>();
    }
    return "com.studio.sniper";
}

} // namespace screen_services
