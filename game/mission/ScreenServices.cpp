#include "game/mission/ScreenServices.h"

#include "engine/core/log.h"

namespace screen_services {

namespace {
bool g_game_started = false;
}

Hooks& hooks() {
    static Hooks h;
    return h;
}

void hide_banner_ads() {
    if (hooks().hide_banner_ads) hooks().hide_banner_ads();
}
void show_banner1(BannerSize size) {
    if (hooks().show_banner1) hooks().show_banner1(size);
}
void show_interstitial_ads() {
    if (hooks().show_interstitial_ads) hooks().show_interstitial_ads();
}
void show_rewarded_ads() {
    if (hooks().show_rewarded_ads) hooks().show_rewarded_ads();
}
void set_game_started(bool started) {
    g_game_started = started;
    if (hooks().set_game_started) hooks().set_game_started(started);
}
bool is_game_started() { return g_game_started; }
bool is_delay_complete_for_ads() {
    return hooks().is_delay_complete_for_ads ? hooks().is_delay_complete_for_ads() : false;
}
void play_button_sound() {
    if (hooks().play_button_sound) hooks().play_button_sound();
}
void play_bg_sound() {
    if (hooks().play_bg_sound) hooks().play_bg_sound();
}
void stop_bg_music() {
    if (hooks().stop_bg_music) hooks().stop_bg_music();
}
void resume_bg_music() {
    if (hooks().resume_bg_music) hooks().resume_bg_music();
}
bool has_sound_manager() { return hooks().play_level_complete && hooks().play_level_fail; }
void play_sfx_sound(bool on) {
    if (hooks().play_sfx_sound) hooks().play_sfx_sound(on);
}
void open_url(const std::string& url) {
    if (hooks().open_url) hooks().open_url(url);
    else eng::log_info("open link (no browser on this platform): ", url);
}

} // namespace screen_services
