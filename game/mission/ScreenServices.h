// ScreenServices: the gameplay screen's door to the app-wide managers (ads, music and
// interface sounds, the mission voice player, the system browser).
//
// What it does: each call goes to the manager that owns it - `AdsHandler` `Instance` (banners,
// interstitials, rewarded videos, `isGameStarted`), `RemoteValues` (the interstitial delay
// rule), `SoundManager` `instance` (button sound, music, the end stings),
// `SoundManagerTerrorist` `Instance` (the mission voice player), the platform (links) - and a
// manager that is missing is a quiet no-op: a gameplay scene played without the menu (tests,
// the simulator) has no ads manager, and nothing breaks.
//
// Each call can be replaced by a hook (tests observe the screen through them; a port can route
// a call elsewhere): a set hook is used instead of the manager.
//
// The two end stings: `play_level_complete` plays the sound manager's `levelCompleteSound`,
// `play_level_fail` its `LevelFailSound`. Without a sound manager the screen plays the sound
// library's "sting_win" / "sting_lose" itself.
//
// Main thread only.
#pragma once

#include "engine/sdk/ad_network.h"

#include <functional>
#include <string>

namespace eng {
class Engine;
}

using BannerSize = eng::BannerSize;

namespace screen_services {

struct Hooks {
    // AdsHandler Instance
    std::function<void()> hide_banner_ads;
    std::function<void(BannerSize)> show_banner1; // banner slot 1, top-left
    std::function<void()> show_interstitial_ads;
    std::function<void()> show_rewarded_ads;
    std::function<void(bool)> set_game_started; // AdsHandler isGameStarted
    // RemoteValues isDealayCompleteForAds(); unset reads false (no interstitial)
    std::function<bool()> is_delay_complete_for_ads;
    // SoundManager instance
    std::function<void()> play_button_sound;
    std::function<void()> play_bg_sound;
    std::function<void()> stop_bg_music;
    std::function<void()> resume_bg_music;
    std::function<void()> play_level_complete; // its levelCompleteSound, once
    std::function<void()> play_level_fail;     // its LevelFailSound, once
    // SoundManagerTerrorist Instance PlaySFXSound(on): false mutes the voice player
    std::function<void(bool)> play_sfx_sound;
    // Opens a link in the system browser or store app (platform); unset: logged only.
    std::function<void(const std::string&)> open_url;
};

Hooks& hooks();

void hide_banner_ads();
void show_banner1(BannerSize size);
void show_interstitial_ads();
void show_rewarded_ads();
void set_game_started(bool started);
bool is_game_started(); // the last value set (the ads manager's flag as the screen sees it)
bool is_delay_complete_for_ads();
void play_button_sound();
void play_bg_sound();
void stop_bg_music();
void resume_bg_music();
// Plays the sound manager's end sting; false when there is no sound manager.
bool play_level_complete();
bool play_level_fail();
void play_sfx_sound(bool on);
void open_url(eng::Engine& engine, const std::string& url);
// settings.json "app"."package_id" (a fixed default when the content has none).
std::string package_id(const eng::Engine& engine);

} // namespace screen_services
