/*
 * Turns the "ads" part of the settings into an AdsSettings value and builds the engine's ad,
 * analytics and remote configuration services from it and the data directory. Parsing comes first
 * and touches no engine state. Each service is then added only if the engine has none of that
 * type, and the link goes in last, because it looks the services up once, when it is constructed.
 */
#include "game/services/GameServices.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/sdk/analytics.h"
#include "game/services/CustomAnalytics.h"
#include "game/services/RemoteValues.h"

#include <nlohmann/json.hpp>

namespace {

// Lets the static RemoteValues and CustomAnalytics reach this engine's services, and cuts
// them off before those services go away. Installed after them, so destroyed before them.
class GameServicesLink final : public eng::Subsystem {
public:
    // Either pointer is null when the engine lacks that service. They are not looked up again, so
    // the services have to be added before the link.
    explicit GameServicesLink(eng::Engine& engine)
        : config_(engine.service<eng::RemoteConfig>()),
          analytics_(engine.service<eng::Analytics>()) {
        RemoteValues::Instance().attach(config_, &engine.clock());
        CustomAnalytics::attach(analytics_);
    }
    // Hands back the same pointers it attached, so CustomAnalytics can tell whether its sink is
    // still this engine's.
    ~GameServicesLink() override {
        RemoteValues::Instance().detach(config_);
        CustomAnalytics::detach(analytics_);
    }
    // A scene change is a good moment to write the events gathered so far.
    void scene_unloaded(eng::Engine&) override {
        if (analytics_) analytics_->flush();
    }

private:
    eng::RemoteConfig* config_;
    eng::Analytics* analytics_;
};

// A missing format or tier leaves its id in `out` unchanged and counts as success. Tiers are
// written as they are read, so a bad "All" returns false with High and Medium already stored.
bool read_tier_ids(const nlohmann::json& ads, const char* key, AdTierIds& out, std::string& error) {
    if (!ads.contains(key)) return true;
    const nlohmann::json& j = ads[key];
    if (!j.is_object()) {
        error = std::string("settings.json: ads.") + key + " must be an object of tier ids";
        return false;
    }
    for (auto [tier, dest] : {std::pair{"High", &out.high}, std::pair{"Medium", &out.medium},
                              std::pair{"All", &out.all}}) {
        if (!j.contains(tier)) continue;
        if (!j[tier].is_string()) {
            error = std::string("settings.json: ads.") + key + "." + tier + " must be a text";
            return false;
        }
        *dest = j[tier].get<std::string>();
    }
    return true;
}

// Both bounds are inclusive. An absent key keeps the value `out` came in with, which is how
// callers supply defaults. A fill_rate of 1.5 in the first unit gives "settings.json:
// ads.units[0].fill_rate must be a number in 0.000000..1.000000".
bool read_number(const nlohmann::json& j, const char* key, double lo, double hi, double& out,
                 const std::string& where, std::string& error) {
    if (!j.contains(key)) return true;
    if (!j[key].is_number() || j[key].get<double>() < lo || j[key].get<double>() > hi) {
        error = "settings.json: " + where + key + " must be a number in " + std::to_string(lo) +
                ".." + std::to_string(hi);
        return false;
    }
    out = j[key].get<double>();
    return true;
}

} // namespace

const std::string& AdTierIds::of(AdTier tier) const {
    switch (tier) {
    case AdTier::High:
        return high;
    case AdTier::Medium:
        return medium;
    // All leaves the switch for the final return, so the function also returns an id set for a
    // value outside the enum.
    case AdTier::All:
        break;
    }
    return all;
}

// `out` is reset first, so nothing from an earlier read survives. After a false return it may be
// partly filled and should be discarded.
bool read_ads_settings(const nlohmann::json& settings, AdsSettings& out, std::string& error) {
    out = AdsSettings{};
    if (!settings.is_object() || !settings.contains("ads")) return true;
    const nlohmann::json& ads = settings["ads"];
    if (!ads.is_object()) {
        error = "settings.json: ads must be an object";
        return false;
    }
    if (!read_tier_ids(ads, "banner", out.banner, error) ||
        !read_tier_ids(ads, "interstitial", out.interstitial, error) ||
        !read_tier_ids(ads, "rewarded", out.rewarded, error))
        return false;
    // Read as doubles through read_number, starting from the defaults. The seed's limit of 9e15
    // lies below 2^53 (about 9.007e15), so every whole seed in range converts exactly; a fraction
    // is cut off, 7.9 becoming 7.
    double seed = 1, rewarded = out.network.rewarded_seconds, amount = out.network.reward_amount;
    if (!read_number(ads, "seed", 0, 9e15, seed, "ads.", error) ||
        !read_number(ads, "rewarded_seconds", 0, 600, rewarded, "ads.", error) ||
        !read_number(ads, "reward_amount", 0, 1e9, amount, "ads.", error))
        return false;
    out.network.seed = static_cast<uint64_t>(seed);
    out.network.rewarded_seconds = static_cast<float>(rewarded);
    out.network.reward_amount = amount;
    if (ads.contains("reward_type")) {
        if (!ads["reward_type"].is_string()) {
            error = "settings.json: ads.reward_type must be a text";
            return false;
        }
        out.network.reward_type = ads["reward_type"].get<std::string>();
    }
    if (!ads.contains("units")) return true;
    if (!ads["units"].is_array()) {
        error = "settings.json: ads.units must be an array";
        return false;
    }
    for (size_t i = 0; i < ads["units"].size(); ++i) {
        const nlohmann::json& u = ads["units"][i];
        const std::string where = "ads.units[" + std::to_string(i) + "].";
        if (!u.is_object() || !u.contains("id") || !u["id"].is_string()) {
            error = "settings.json: " + where + "id must be a text";
            return false;
        }
        // Starts from the unit's own defaults, so an entry with only an "id" is complete. Units
        // are appended in file order, and repeated ids are not checked here.
        eng::AdUnitConfig unit{.unit_id = u["id"].get<std::string>()};
        double fill = unit.fill_rate, latency = unit.latency_seconds;
        if (!read_number(u, "fill_rate", 0, 1, fill, where, error) ||
            !read_number(u, "latency_seconds", 0, 600, latency, where, error))
            return false;
        unit.fill_rate = static_cast<float>(fill);
        unit.latency_seconds = static_cast<float>(latency);
        out.network.units.push_back(std::move(unit));
    }
    return true;
}

// A service that is already present is kept and its part of `desc` ignored, so a test can add its
// own first and a second call replaces nothing.
void install_game_services(eng::Engine& engine, GameServicesDesc desc) {
    if (!engine.service<eng::AdNetwork>())
        engine.add_service(std::make_unique<eng::AdNetwork>(desc.ads.network));
    // Holds the same network description the ad network is built from; HouseAdView takes
    // rewarded_seconds from here for its countdown, so the two need to agree.
    if (!engine.service<AdsSettings>()) engine.add_service(std::make_unique<AdsSettings>(desc.ads));
    if (!engine.service<eng::Analytics>()) {
        eng::AnalyticsDesc a;
        if (!desc.data_dir.empty()) a.path = (desc.data_dir / kAnalyticsFileName).string();
        // Captures the engine by reference and reads its clock on each call, so the callback must
        // not be used after the engine is gone.
        a.now_utc = [&engine] { return engine.clock().utc_now_seconds(); };
        engine.add_service(std::make_unique<eng::Analytics>(std::move(a)));
    }
    if (!engine.service<eng::RemoteConfig>()) {
        eng::RemoteConfigDesc rc;
        rc.source = desc.remote_source;
        // A source given in `desc` wins over the file. With neither a source nor a data directory,
        // rc.source stays null.
        if (!rc.source && !desc.data_dir.empty())
            rc.source = std::make_shared<eng::FileRemoteSource>(
                (desc.data_dir / kRemoteConfigFileName).string());
        rc.now_utc = [&engine] { return engine.clock().utc_now_seconds(); };
        rc.timeout_seconds = desc.remote_timeout_seconds;
        // Only an unset option follows the engine: an explicit false stays false even when loads
        // are deterministic.
        rc.wait_for_answers = desc.remote_waits_for_answers.value_or(engine.deterministic_loads());
        engine.add_service(std::make_unique<eng::RemoteConfig>(std::move(rc)));
    }
    link_game_services(engine);
}

bool install_game_services(eng::Engine& engine, const nlohmann::json& settings,
                           const std::filesystem::path& data_dir, std::string& error) {
    GameServicesDesc desc;
    if (!read_ads_settings(settings, desc.ads, error)) return false;
    desc.data_dir = data_dir;
    install_game_services(engine, std::move(desc));
    return true;
}

void link_game_services(eng::Engine& engine) {
    // One link per engine: a repeated call returns here, and the existing link keeps the pointers
    // it found when built.
    if (engine.service<GameServicesLink>()) return;
    engine.add_service(std::make_unique<GameServicesLink>(engine));
}
