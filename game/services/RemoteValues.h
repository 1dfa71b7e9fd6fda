// RemoteValues: the game's remotely tunable values with their local defaults, and the ads
// delay rule that decides whether enough time has passed since the last interstitial.
//
// Keys: "AdDelay" (seconds between two interstitials that pass the rule, default 5) and
// "ShowAd" (registered, not read). `Instance()` is created on first use and lives for the
// process. `iniliaze()` (once, from the ads manager's start) registers the defaults, starts the
// interval and asks the remote configuration client for values (cache age 5 hours). The fetch
// runs on the client's worker thread, which only fills the client's hand-off slot; the client
// delivers the result on the main thread during a frame, where `FetchComplete` activates the
// new values, so a value the game is reading never changes under it. A fetch that fails, is
// slow or never answers leaves the defaults in place and never holds a frame.
//
// The delay rule `isDealayCompleteForAds()` both tests and restarts the interval: callers show
// an interstitial exactly when it returns true. A remote "AdDelay" that is not a finite number
// >= 0 is reported and the default is used. Remote texts are only ever logged as data.
//
// What it does not do: show ads, or talk to any network (the client reads a file).
//
//   if (RemoteValues::isDealayCompleteForAds())
//       if (AdsHandler* ads = AdsHandler::Instance.get()) ads->ShowInterstitialAds();
#pragma once

#include "engine/sdk/remote_config.h"

#include <cstdint>
#include <string>

namespace eng {
class Clock;
class Engine;
} // namespace eng

class RemoteValues {
public:
    static constexpr double kDefaultAdDelaySeconds = 5;
    static constexpr double kCacheAgeSeconds = 5 * 3600;
    // The default date (0001-01-01 UTC) in seconds since 1970: before the first
    // `setTime1ForAds` every interval has long passed.
    static constexpr double kDefaultDate = -62135596800.0;

    static RemoteValues& Instance();
    static double Time1ForAds;       // UTC seconds since 1970
    static bool EnableRemoteAdDelay; // kept for content; not read

    bool is_initialized = false;
    // Built again by iniliaze; present from the start so the rule reads them before it.
    eng::RemoteValues defaults{{"AdDelay", kDefaultAdDelaySeconds}, {"ShowAd", 0}};

    void iniliaze();
    static void setTime1ForAds();
    void FetchDataAsync();
    void FetchComplete(eng::FetchResult fetchTask);
    // The client's current value (remote once activated, else the default), logged.
    eng::RemoteValue getRemoteValue(const std::string& key);
    static bool isDealayCompleteForAds();
    void log(const std::string& msg);

    // "AdDelay" in seconds, checked: the default when the value is not a finite number >= 0.
    double ad_delay_seconds();
    // UTC now from the linked engine's clock (the system clock when none is linked).
    double now_utc() const;

    // --- plumbing ---
    // Set by the game-services link; null config: defaults only, every fetch fails (logged).
    void attach(eng::RemoteConfig* config, const eng::Clock* clock);
    void detach(const eng::RemoteConfig* config);
    eng::RemoteConfig* config() const { return config_; }
    // Back to the process-start state (tests call it between cases; the game never does).
    static void reset();

private:
    eng::RemoteConfig* config_ = nullptr;
    const eng::Clock* clock_ = nullptr;
    uint64_t generation_ = 0; // a fetch answered after reset() is ignored
};
