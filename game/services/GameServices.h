// Game services: installs the ad network, the analytics store and the remote configuration
// client the ads, remote-values and analytics code of the game talk to, configured from
// content/settings.json and the data directory.
//
// What it does: `install_game_services` adds to the engine
//   - eng::AdNetwork with the ad units of settings "ads" (fill rate and latency per unit),
//   - AdsSettings, the unit ids per format and tier the ads manager uses when its scene
//     object leaves them empty,
//   - eng::Analytics on <data dir>/analytics.db (in memory when there is no data dir),
//   - eng::RemoteConfig reading <data dir>/remote_config.json on a worker thread, on the
//     engine's clock,
//   - and a link that lets the static `RemoteValues` and `CustomAnalytics` reach those
//     services for as long as the engine lives (they read as absent afterwards).
// Every service updates itself at the start of each frame; nothing here waits.
// What it does not do: decide anything about ads (AdsHandler does).
//
// settings.json:
//   "ads": { "seed": 7, "rewarded_seconds": 5, "reward_type": "coins", "reward_amount": 100,
//            "banner":       { "High": "banner-high", "Medium": "banner-med", "All": "banner-all"
//            }, "interstitial": { ... }, "rewarded": { ... }, "units": [ { "id": "banner-high",
//            "fill_rate": 0.6, "latency_seconds": 0.8 }, ... ] }
//
//   std::string error;
//   if (!install_game_services(engine, content.settings(), data_dir, error)) ... error says why
#pragma once

#include "engine/sdk/ad_network.h"
#include "engine/sdk/remote_config.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace eng {
class Engine;
}

inline constexpr const char* kAnalyticsFileName = "analytics.db";
inline constexpr const char* kRemoteConfigFileName = "remote_config.json";

enum class AdTier { High, Medium, All };

// The ad unit ids of one ad format, one per tier.
struct AdTierIds {
    std::string high, medium, all;
    const std::string& of(AdTier tier) const;
};

// The ads part of the settings, installed as a service.
struct AdsSettings {
    AdTierIds banner, interstitial, rewarded;
    eng::AdNetworkDesc network;
};

// Reads settings "ads" (an absent section gives an empty configuration: every load then
// fails, logged). False with `error` naming the field when the section is malformed.
bool read_ads_settings(const nlohmann::json& settings, AdsSettings& out, std::string& error);

struct GameServicesDesc {
    AdsSettings ads;
    std::filesystem::path data_dir; // empty: analytics in memory, no remote source
    // Replaces the file source (tests: a source that is slow, fails or never answers).
    std::shared_ptr<eng::RemoteSource> remote_source;
    double remote_timeout_seconds = 30;
    // Whether the remote configuration's answer is awaited in the frame after the fetch: by
    // default as the engine's loads are (deterministic headless runs); tests of the threaded
    // path say false.
    std::optional<bool> remote_waits_for_answers;
};

void install_game_services(eng::Engine& engine, GameServicesDesc desc);
// The same from the settings file and the data directory; false (with `error`) when the
// "ads" section is malformed, in which case nothing is installed.
bool install_game_services(eng::Engine& engine, const nlohmann::json& settings,
                           const std::filesystem::path& data_dir, std::string& error);

// Makes sure the static remote values and analytics reach this engine's services (installs
// the link when `install_game_services` was not used). The ads manager calls it at start.
void link_game_services(eng::Engine& engine);
