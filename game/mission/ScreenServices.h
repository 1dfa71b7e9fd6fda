// ScreenServices: the gameplay screen's door to the app-wide managers (ads, music and
// interface sounds, the mission voice player, the system browser).
//
// What it does: a set of optional functions the ads manager, the sound manager and the voice
// player install when they are created (and clear when they go). The gameplay screen calls
// through `screen_services::...`; an unset function is a quiet no-op, which is exactly the
// "the manager may be missing" rule: a gameplay scene played without the menu (tests, the
// simulator) has no ads and no music manager, and nothing breaks.
//
// What it does not do: own any manager, or decide when to call them (SceneUIManager does).
//
// The two end stings are the sound manager's clips: `play_level_complete` plays its
// `levelCompleteSound`, `play_level_fail` its `LevelFailSound`. Until a sound manager installs
// them, the screen plays the sound library's "sting_win" / "sting_lose" itself.
//
//   screen_services::hooks().show_interstitial = [this] { ShowInterstitialAds(); };  // ads
//   screen_services::show_interstitial();                                           // screen
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

enum class BannerSize : int { Standard, MediumRectangle };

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
    // The app's package identifier, for the store page link.
    std::string package_id = "com.studio.sniper";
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
bool has_sound_manager(); // the sound manager installed its stings
void play_sfx_sound(bool on);
void open_url(const std::string& url);

} // namespace screen_services
