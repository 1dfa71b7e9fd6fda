#include "game/frontend/MenuHooks.h"

#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"

#include <nlohmann/json.hpp>

namespace {
bool g_main_menu_showed = false;
}

MenuHooks& menu_hooks() {
    static MenuHooks hooks;
    return hooks;
}

namespace menu {

void click() {
    if (menu_hooks().button_sound) menu_hooks().button_sound();
}
void banner_top_left(eng::BannerSize size) {
    if (menu_hooks().show_banner1) menu_hooks().show_banner1(size, eng::AdPosition::TopLeft);
}
void hide_banners() {
    if (menu_hooks().hide_banners) menu_hooks().hide_banners();
}
void interstitial() {
    if (menu_hooks().show_interstitial) menu_hooks().show_interstitial();
}
void interstitial_if_due() {
    if (menu_hooks().interstitial_due && menu_hooks().interstitial_due()) interstitial();
}
void design_event(const std::string& name) {
    if (menu_hooks().design_event) menu_hooks().design_event(name);
}
bool main_menu_showed() {
    return menu_hooks().get_main_menu_showed ? menu_hooks().get_main_menu_showed() : g_main_menu_showed;
}
void set_main_menu_showed(bool on) {
    if (menu_hooks().set_main_menu_showed) menu_hooks().set_main_menu_showed(on);
    else g_main_menu_showed = on;
}
void set_voices(bool on) {
    if (menu_hooks().voices_on) menu_hooks().voices_on(on);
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
    const auto* lib = dynamic_cast<const eng::ContentLibrary*>(engine.content());
    if (!lib) return {};
    const nlohmann::json& s = lib->settings();
    if (!s.contains("app") || !s["app"].is_object()) return {};
    const nlohmann::json& app = s["app"];
    if (!app.contains(key) || !app[key].is_string()) return {};
    return app[key].get<std::string>();
}

} // namespace menu
