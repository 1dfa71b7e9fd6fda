/*
 * Links the game's tunable values to the remote configuration client and times the gap between
 * interstitials. iniliaze hands over the defaults, stamps the interval and starts a fetch, whose
 * answer arrives through a callback in FetchComplete and becomes readable once activated there.
 * Reads go through getRemoteValue, which asks the attached client or, with none, the local map.
 * The delay rule combines such a read with the static stamp Time1ForAds.
 */
#include "game/services/RemoteValues.h"

#include "engine/core/clock.h"
#include "engine/core/log.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>

double RemoteValues::Time1ForAds = RemoteValues::kDefaultDate;
bool RemoteValues::EnableRemoteAdDelay = false;

namespace {

double system_utc() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// "2024-05-01 12:00:00 UTC" for log lines.
std::string utc_text(double seconds) {
    // Rounds down, not toward zero, so times before 1970 keep the right second: -0.5 becomes -1,
    // which is 23:59:59 of the day before.
    const std::time_t t = static_cast<std::time_t>(std::floor(seconds));
    std::tm tm{};
    // A time whose year does not fit the calendar structure is logged as the bare number.
    if (!gmtime_r(&t, &tm)) return std::to_string(seconds);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return buf;
}

// A finite number >= 0 written wholly as a number ("60", "2.5", " 7 "); flags and other
// texts are not numbers.
bool parse_delay(const eng::RemoteValue& v, double& out) {
    const std::string s = v.as_string();
    const char* begin = s.c_str();
    char* end = nullptr;
    const double d = std::strtod(begin, &end);
    // No digits were read, as with an empty text or "true". strtod skips leading blanks itself;
    // trailing ones are skipped below.
    if (end == begin) return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    // Anything left over rejects the text, so "5s" fails although strtod read 5. strtod also
    // accepts "inf" and "nan", hence the finite test. The output is written only on success.
    if (*end != '\0' || !std::isfinite(d) || d < 0) return false;
    out = d;
    return true;
}

} // namespace

RemoteValues& RemoteValues::Instance() {
    static RemoteValues instance;
    return instance;
}

void RemoteValues::reset() {
    RemoteValues& r = Instance();
    // Assigning a fresh object would put the counter back to 0 and let a fetch from before the
    // reset match again. Carrying it over plus one, say 0 to 1, makes that callback's captured 0
    // differ.
    const uint64_t gen = r.generation_ + 1;
    r = RemoteValues();
    r.generation_ = gen;
    Time1ForAds = kDefaultDate;
    EnableRemoteAdDelay = false;
}

void RemoteValues::attach(eng::RemoteConfig* config, const eng::Clock* clock) {
    config_ = config;
    clock_ = clock;
    // The map is filled from construction, so a client attached before or after iniliaze gets the
    // defaults either way.
    if (config_ && !defaults.empty()) config_->set_defaults(defaults);
}

void RemoteValues::detach(const eng::RemoteConfig* config) {
    // Only the client currently attached can be detached; a late call for a replaced one must not
    // cut off its successor.
    if (config_ != config) return;
    config_ = nullptr;
    clock_ = nullptr;
}

double RemoteValues::now_utc() const {
    return clock_ ? clock_->utc_now_seconds() : system_utc();
}

void RemoteValues::log(const std::string& msg) {
    eng::log_info("RemoteConfig::", msg);
}

void RemoteValues::iniliaze() {
    // A second call would restart the ads interval and fetch again.
    if (is_initialized) return;
    defaults = {{"AdDelay", kDefaultAdDelaySeconds}, {"ShowAd", 0}};
    // Must precede reads: with a client attached, getRemoteValue does not fall back to the local
    // map.
    if (config_) config_->set_defaults(defaults);
    setTime1ForAds();
    FetchDataAsync();
    is_initialized = true;
}

void RemoteValues::setTime1ForAds() {
    Time1ForAds = Instance().now_utc();
}

void RemoteValues::FetchDataAsync() {
    log("Fetching data...");
    if (!config_) {
        log("no remote configuration client; the defaults stay");
        return;
    }
    // The client calls back from its per-frame update on the main thread, never from its
    // worker, so activating there cannot change a value under a reader.
    const uint64_t gen = generation_;
    config_->fetch(kCacheAgeSeconds, [this, gen](eng::FetchResult r) {
        if (gen == generation_) FetchComplete(r);
    });
}

void RemoteValues::FetchComplete(eng::FetchResult fetchTask) {
    switch (fetchTask) {
    case eng::FetchResult::Cancelled:
        log("Fetch canceled.");
        break;
    case eng::FetchResult::Faulted:
        log("Fetch encountered an error.");
        break;
    case eng::FetchResult::Completed:
        log("Fetch completed successfully!");
        break;
    }
    // The client may have been detached between the request and its answer.
    if (!config_) return;
    // The result passed in only picks the log line above. Activation depends on the client's own
    // status, so a completed fetch that reports Throttled activates nothing.
    switch (config_->last_status()) {
    case eng::FetchStatus::Success:
        config_->activate();
        log("Remote data loaded and ready (last fetch time " + utc_text(config_->fetch_time()) +
            ").");
        break;
    case eng::FetchStatus::Throttled:
        log("Fetch throttled until " + utc_text(config_->throttled_until()));
        break;
    case eng::FetchStatus::Error:
        log("Fetch failed for unknown reason");
        break;
    case eng::FetchStatus::Pending:
        log("Latest Fetch call still pending.");
        break;
    case eng::FetchStatus::None:
        break;
    }
}

eng::RemoteValue RemoteValues::getRemoteValue(const std::string& key) {
    eng::RemoteValue v;
    if (config_) {
        v = config_->value(key);
    } else if (auto it = defaults.find(key); it != defaults.end()) {
        v = it->second;
    }
    eng::log_info("Getting Remote Value for Key: ", key, " Value:", v.as_string());
    return v;
}

double RemoteValues::ad_delay_seconds() {
    const eng::RemoteValue v = getRemoteValue("AdDelay");
    double d = 0;
    if (parse_delay(v, d)) return d;
    eng::log_warn("RemoteConfig::AdDelay \"", v.as_string(),
                  "\" is not a finite number of seconds >= 0; using the default ",
                  kDefaultAdDelaySeconds);
    return kDefaultAdDelaySeconds;
}

bool RemoteValues::isDealayCompleteForAds() {
    RemoteValues& r = Instance();
    const double now = r.now_utc();
    // With a stamp of 100 and a delay of 5, a call at 105 returns false because the comparison is
    // strict; one at 105.1 returns true and moves the stamp to 105.1. A refused call leaves the
    // stamp alone, so asking often does not postpone the next ad.
    const double seconds_passed = now - Time1ForAds;
    const double delay = r.ad_delay_seconds();
    eng::log_info("Value for Ad Delay is:", delay);
    eng::log_info("Value for SecondsPassed is: ", seconds_passed);
    if (seconds_passed > delay) {
        Time1ForAds = now;
        return true;
    }
    return false;
}
