// What the shop sells is what the mission hands the player, and the gameplay scene's music and
// mission voices: the shipped content, loaded through the game's boot.
#include "app/common/boot.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/render/components.h"
#include "game/audio/SoundManager.h"
#include "game/audio/SoundManagerTerrorist.h"
#include "game/frontend/MenuHooks.h"
#include "game/frontend/MenuSettings.h"
#include "game/mission/SceneUIManager.h"
#include "game/mission/mission_start.h"
#include "game/state/constants.h"
#include "game/state/saved_prefs.h"
#include "game/weapon/PlayerWeapons.h"
#include "game/weapon/WeaponBehavior.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kRifle = "FPS Player/Look/Main Camera/Weapons/Sniper Rifle";

json read_json(const std::string& relative) {
    std::ifstream in(fs::path(SNIPER_CONTENT_DIR) / relative);
    return json::parse(in);
}

// A node of a scene file by its slash path from a root node.
const json* node_at(const json& nodes, const std::string& path) {
    static const json no_children = json::array();
    const json* list = &nodes;
    const json* found = nullptr;
    size_t from = 0;
    while (from <= path.size()) {
        const size_t slash = std::min(path.find('/', from), path.size());
        const std::string name = path.substr(from, slash - from);
        found = nullptr;
        for (const json& n : *list)
            if (n.value("name", "") == name) found = &n;
        if (!found) return nullptr;
        list = found->contains("children") ? &(*found)["children"] : &no_children;
        from = slash + 1;
    }
    return found;
}

const json& component(const json& node, const std::string& type) {
    for (const json& c : node["components"])
        if (c.value("type", "") == type) return c;
    static const json none = json::object();
    return none;
}

eng::Color hex_colour(const std::string& s) {
    auto byte = [&](size_t i) { return std::stoi(s.substr(1 + 2 * i, 2), nullptr, 16) / 255.0f; };
    return {byte(0), byte(1), byte(2), s.size() >= 9 ? byte(3) : 1.0f};
}

bool near(eng::Color a, eng::Color b) {
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f &&
           std::abs(a.b - b.b) < 1e-3f;
}

// The two weapon panels of the menu scene: the names on the cards, and each card model's stock.
struct Panel {
    std::vector<std::string> names;
    std::vector<int> prices;
    std::vector<eng::Color> stocks;
};

Panel panel(const std::string& panel_path, const std::string& models) {
    const json scene = read_json("scenes/MainMenu.json");
    Panel p;
    const json* ui = node_at(scene["nodes"], panel_path);
    if (!ui) return p;
    const json& shop = component(*ui, "RifleSelectionMode");
    p.names = shop.value("gunsNames", std::vector<std::string>{});
    p.prices = shop.value("gunsPrice", std::vector<int>{});
    for (size_t i = 0; i < p.names.size(); ++i) {
        const json* stock =
            node_at(scene["nodes"], models + "/Model " + std::to_string(i) + "/Stock");
        p.stocks.push_back(
            stock ? hex_colour(component(*stock, "MeshRenderer").value("color", "#000000ff"))
                  : eng::Color{});
    }
    return p;
}

struct ShopRigSounds : ::testing::Test {
    fs::path dir;
    std::unique_ptr<eng::Game> game;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("shop-rig-sounds-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        std::string error;
        game = eng::boot({.seed = 5, .data_dir = dir, .content_dir = SNIPER_CONTENT_DIR}, error);
        ASSERT_TRUE(game) << error;
    }
    void TearDown() override {
        game.reset();
        fs::remove_all(dir);
    }
    eng::Engine& engine() { return *game->engine; }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine().frame(1 / 60.0);
    }
    // The "GamePlay" scene in `mode` with weapon or skin `weapon`.
    bool start(const std::string& mode, int weapon) {
        std::string scene, error;
        if (!mission_start::setup(engine(), {.mode = "Mountain", .level = 0, .weapon = weapon},
                                  scene, error)) {
            ADD_FAILURE() << error;
            return false;
        }
        Constants::modeSelected = mode;
        if (!engine().load_scene_now("GamePlay", &error)) {
            ADD_FAILURE() << error;
            return false;
        }
        step(2);
        return true;
    }
    eng::Color stock_colour() {
        eng::Node* stock = engine().scene().find_path(kRifle + "/Sniper/All/Stock");
        return stock ? stock->get_component<eng::MeshRenderer>()->get_color("_Color")
                     : eng::Color{};
    }
    eng::AudioSource* voices_source() {
        SoundManagerTerrorist* v = SoundManagerTerrorist::Instance.get();
        return v ? v->get_component<eng::AudioSource>() : nullptr;
    }
    void press(const char* name) {
        SceneUIManager::instance->ButtonPressed(engine().scene().create_node(name));
    }
    PlayerWeapons* weapons() {
        eng::Node* n = engine().scene().find_path("FPS Player/Look/Main Camera/Weapons");
        return n ? n->get_component<PlayerWeapons>() : nullptr;
    }
};

// Every skin card of the gun panel dresses the mission's rifle in the colour its model shows,
// no two alike; a skin index the shop never sells leaves the rifle in its own colours.
TEST_F(ShopRigSounds, EverySkinTheGunPanelSellsIsTheOneTheMissionRifleWears) {
    const Panel skins = panel("UI/Gun Selection", "Gun Models");
    ASSERT_EQ(skins.names.size(), 6u);
    EXPECT_GT(skins.prices[4], 0);
    EXPECT_GT(skins.prices[5], 0);
    std::vector<eng::Color> worn;
    for (int i = 0; i < static_cast<int>(skins.names.size()); ++i) {
        ASSERT_TRUE(start("Mountain", i));
        const eng::Color c = stock_colour();
        EXPECT_TRUE(near(c, skins.stocks[static_cast<size_t>(i)]))
            << "skin " << i << " " << skins.names[i];
        for (size_t j = 0; j < worn.size(); ++j)
            EXPECT_FALSE(near(c, worn[j])) << "skins " << j << " and " << i << " look alike";
        worn.push_back(c);
    }
    // The rifle's own stock colour, as its prefab has it.
    const json rifle = read_json("prefabs/weapons/SniperRifle.json");
    const eng::Color own =
        hex_colour(component(*node_at(rifle["children"], "Sniper/All/Stock"), "MeshRenderer")
                       .value("color", ""));
    for (int out_of_range : {6, 40}) {
        ASSERT_TRUE(start("Mountain", out_of_range));
        EXPECT_TRUE(near(stock_colour(), own)) << "skin " << out_of_range;
        EXPECT_EQ(weapons()->CurrentWeaponBehaviorComponent->node()->name(), "Sniper Rifle");
    }
}

// Every rifle card equips the weapon of that name outside "Mountain", the last one included,
// and the heavy sniper is not the sniper rifle in other clothes.
TEST_F(ShopRigSounds, EveryRifleCardEquipsTheWeaponItNames) {
    const Panel rifles = panel("UI/Rifle Selection", "Rifle Models");
    ASSERT_EQ(rifles.names.size(), 6u);
    for (int i = 0; i < static_cast<int>(rifles.names.size()); ++i) {
        ASSERT_TRUE(start("Desert", i));
        const WeaponBehavior* w = weapons()->CurrentWeaponBehaviorComponent.get();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->node()->name(), rifles.names[static_cast<size_t>(i)]);
    }
    const PlayerWeapons* pw = weapons();
    ASSERT_NE(pw, nullptr);
    const WeaponBehavior* sniper = pw->weapon_at(1);
    const WeaponBehavior* heavy = pw->weapon_at(5);
    ASSERT_TRUE(sniper && heavy);
    EXPECT_GT(heavy->damage, sniper->damage);
    EXPECT_LT(heavy->bulletsPerClip, sniper->bulletsPerClip);
    EXPECT_LT(heavy->maxZoomFOV, sniper->maxZoomFOV);
    auto colour = [&](const WeaponBehavior* wb) {
        return wb->node()
            ->find_child("Sniper/All/Stock")
            ->get_component<eng::MeshRenderer>()
            ->get_color("_Color");
    };
    EXPECT_FALSE(near(colour(heavy), colour(sniper)));
}

// The mission's own music loop (not the menu's) plays through the scene's sound manager, and
// the voice player carries six distinct cues of the sound library over its loop.
TEST_F(ShopRigSounds, TheMissionHasItsOwnMusicAndSixRadioCues) {
    ASSERT_TRUE(start("Mountain", 1));
    SoundManager* sm = SoundManager::instance.get();
    ASSERT_NE(sm, nullptr);
    EXPECT_EQ(sm->node()->scene(), &engine().scene());
    const json menu = read_json("scenes/MainMenu.json");
    const json* menu_sm = node_at(menu["nodes"], "Menu Manager");
    ASSERT_NE(menu_sm, nullptr);
    EXPECT_NE(sm->bgSound, component(*menu_sm, "SoundManager").value("bgSound", ""));
    ASSERT_TRUE(sm->audioSource);
    EXPECT_TRUE(sm->audioSource->is_playing());

    SoundManagerTerrorist* v = SoundManagerTerrorist::Instance.get();
    ASSERT_NE(v, nullptr);
    auto* audio = engine().service<eng::AudioService>();
    std::set<std::string> cues;
    for (const std::string* c : {&v->voiceover1, &v->voiceover2, &v->voiceover3, &v->voiceover4,
                                 &v->voiceover5, &v->voiceover6}) {
        EXPECT_TRUE(audio->find_clip(*c)) << *c;
        cues.insert(*c);
    }
    EXPECT_EQ(cues.size(), 6u);
    ASSERT_NE(voices_source(), nullptr);
    EXPECT_TRUE(voices_source()->is_playing());
    EXPECT_FALSE(voices_source()->mute);
}

// The voice player is muted whenever the mission is not running and comes back with it: a
// pause and its resume, a way home and the next mission, where the voice switch still rules.
TEST_F(ShopRigSounds, TheVoicePlayerFollowsTheMissionAndTheVoiceSwitch) {
    ASSERT_TRUE(start("Mountain", 1));
    SoundManagerTerrorist* v = SoundManagerTerrorist::Instance.get();
    ASSERT_NE(v, nullptr);
    press("Pause");
    EXPECT_TRUE(voices_source()->mute);
    // Switched on from the pause dialog's settings: remembered, still silent while paused.
    menu::set_voices(true);
    EXPECT_TRUE(voices_source()->mute);
    press("Resume");
    EXPECT_FALSE(voices_source()->mute);

    press("Home");
    EXPECT_TRUE(voices_source()->mute);
    ASSERT_TRUE(start("Mountain", 1));
    EXPECT_EQ(SoundManagerTerrorist::Instance.get(), v) << "the first voice player persists";
    EXPECT_FALSE(voices_source()->mute);

    // Switched off in the settings: the next mission starts without it.
    saved::game_prefs(engine()).set_int(MenuSettings::kVoicePref, 0);
    press("Home");
    ASSERT_TRUE(start("Mountain", 1));
    EXPECT_TRUE(voices_source()->mute);
    press("Pause");
    press("Resume");
    EXPECT_TRUE(voices_source()->mute);
}

} // namespace
