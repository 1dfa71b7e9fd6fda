// A headless engine with the game services installed on a local ad network whose fill and
// latency are set per case, a fixed wall clock that moves with the frames, background loads
// that arrive on a fixed frame, and every static of the ads and remote values back to its
// start value. The store says one mission has been
// played, so interstitials may show; cases about a fresh install delete that key.
#pragma once

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/prefs/memory_prefs.h"
#include "engine/sdk/analytics.h"
#include "engine/ui/ui_service.h"
#include "game/audio/SoundManagerTerrorist.h"
#include "game/services/AdsHandler.h"
#include "game/services/GameServices.h"
#include "game/services/HouseAdView.h"
#include "game/services/RemoteValues.h"
#include "game/state/constants.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace servicestest {

// A fresh directory for one test, removed afterwards.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        path = std::filesystem::temp_directory_path() /
               ("sniper-services-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Fill 1 always fills, 0 never: the waterfall is exact.
struct Fills {
    float high = 1, medium = 1, all = 1;
    float latency = 0.5f;
};

inline void reset_statics() {
    Constants::reset();
    AdsHandler::reset_statics();
    RemoteValues::reset();
    SoundManagerTerrorist::Instance.reset();
}

struct ServicesTest : ::testing::Test {
    eng::Engine engine{eng::EngineDesc{.seed = 5, .deterministic_loads = true}};
    eng::LogCapture log;
    eng::AdNetwork* net = nullptr;
    AdsHandler* ads = nullptr;
    HouseAdView* view = nullptr;
    eng::Prefs* prefs = nullptr;

    ServicesTest() {
        reset_statics();
        prefs = &engine.add_service<eng::Prefs>(std::make_unique<eng::MemoryPrefs>());
        prefs->set_int(AdsHandler::kMissionsPlayedKey, 1);
        engine.clock().set_fixed(eng::DateTime{.year = 2024, .month = 5, .day = 1, .hour = 12});
    }
    ~ServicesTest() override { reset_statics(); }

    static GameServicesDesc desc_for(const Fills& f, double rewarded_seconds = 5) {
        GameServicesDesc d;
        d.ads.banner = {"banner-high", "banner-med", "banner-all"};
        d.ads.interstitial = {"inter-high", "inter-med", "inter-all"};
        d.ads.rewarded = {"reward-high", "reward-med", "reward-all"};
        d.ads.network.rewarded_seconds = static_cast<float>(rewarded_seconds);
        d.ads.network.reward_amount = 100;
        for (const char* format : {"banner", "inter", "reward"}) {
            const std::string p = format;
            d.ads.network.units.push_back({p + "-high", f.high, f.latency});
            d.ads.network.units.push_back({p + "-med", f.medium, f.latency});
            d.ads.network.units.push_back({p + "-all", f.all, f.latency});
        }
        return d;
    }

    // Installs the services, then an ads manager with its house ad view in a "Menu" scene.
    void start(const Fills& f = {}, GameServicesDesc d = {}, bool with_view = true) {
        if (d.ads.banner.high.empty()) {
            GameServicesDesc base = desc_for(f);
            base.remote_source = d.remote_source;
            base.remote_timeout_seconds = d.remote_timeout_seconds;
            base.data_dir = d.data_dir;
            base.remote_waits_for_answers = d.remote_waits_for_answers;
            d = std::move(base);
        }
        engine.add_service(std::make_unique<eng::UiService>());
        install_game_services(engine, std::move(d));
        net = engine.service<eng::AdNetwork>();
        eng::Scene& s = engine.new_scene("Menu");
        eng::Node* n = s.create_node("AdsManager");
        ads = n->add_component<AdsHandler>();
        if (with_view) view = n->add_component<HouseAdView>();
        step();
    }

    // Frames of `dt` seconds; the wall clock moves with them.
    void step(int frames = 1, double dt = 1 / 60.0) {
        for (int i = 0; i < frames; ++i) {
            engine.clock().advance(dt);
            engine.frame(dt);
        }
    }
    void seconds(double s, double dt = 1 / 60.0) { step(static_cast<int>(s / dt + 0.5), dt); }

    std::string card_unit() const {
        const eng::AdDisplay d = net->display();
        return d.card ? d.card->unit_id : "";
    }
    int lines_with(const std::string& fragment) const {
        int n = 0;
        for (const std::string& l : log.lines())
            if (l.find(fragment) != std::string::npos) ++n;
        return n;
    }
};

} // namespace servicestest
