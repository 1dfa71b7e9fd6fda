// Remote configuration client: defaults, a fetch on a worker thread, activation on the main
// thread, typed values.
//
// What it does: the game registers defaults; `fetch(cache_age, done)` asks a RemoteSource
// (normally FileRemoteSource: a JSON object in the data directory) for values on a worker
// thread. The worker never touches the values the game reads: it leaves its reply in a
// hand-off slot (a mutex guards only that slot), `update()` on the main thread picks it up,
// sets the status and calls `done` there; `activate()` then makes the fetched values the
// ones the getters return. A fetch younger than the cache age is answered from the last
// reply without asking the source; too many fetches in a window are throttled; a source that
// never answers times out (the frame never waits for it, except in headless runs, which ask
// `update` to wait so the answer lands in the same frame on any machine) and a cancelled
// fetch reports Cancelled. An empty or unparsable file keeps the defaults, with a log line.
// What it does not do: any networking, or decide what the values mean (the game's remote
// values component does).
//
//   RemoteConfig rc({.source = std::make_shared<FileRemoteSource>(data_dir +
//   "/remote_config.json")}); rc.set_defaults({{"AdDelay", 5.0}, {"ShowAd", 0.0}}); rc.fetch(5 *
//   3600, [&](FetchResult r) { if (rc.last_status() == FetchStatus::Success) rc.activate(); });
//   ... every frame: rc.update();    double delay = rc.get_double("AdDelay");
#pragma once

#include "engine/core/subsystem.h"

#include <functional>
#include <map>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace eng {

// One remote value: a number, a flag or a text, read as any of the three.
class RemoteValue {
public:
    RemoteValue() = default;
    RemoteValue(double v) : v_(v) {}
    RemoteValue(int v) : v_(static_cast<double>(v)) {}
    RemoteValue(bool v) : v_(v) {}
    RemoteValue(std::string v) : v_(std::move(v)) {}
    RemoteValue(const char* v) : v_(std::string(v)) {}

    double as_double() const;      // a text that is not a number reads 0
    std::string as_string() const; // numbers in their shortest exact form ("5", "0.25")
    bool as_bool() const;          // texts "true"/"1"/"yes" (any case) read true
    friend bool operator==(const RemoteValue&, const RemoteValue&) = default;

private:
    std::variant<double, bool, std::string> v_ = 0.0;
};

using RemoteValues = std::map<std::string, RemoteValue, std::less<>>;

// What a source answers: values, or an error text.
struct RemoteReply {
    bool ok = false;
    std::string error;
    RemoteValues values;
};

// Where fetched values come from. `fetch` runs on a worker thread and should return soon
// after `stop` is requested (a fetch that was cancelled or timed out).
class RemoteSource {
public:
    virtual ~RemoteSource() = default;
    virtual RemoteReply fetch(std::stop_token stop) = 0;
};

// Reads a JSON object of numbers, flags and texts from a file.
class FileRemoteSource final : public RemoteSource {
public:
    explicit FileRemoteSource(std::string path) : path_(std::move(path)) {}
    RemoteReply fetch(std::stop_token stop) override;

private:
    std::string path_;
};
// Parses the file format above; `where` names the source in errors.
RemoteReply parse_remote_values(const std::string& json_text, const std::string& where);

enum class FetchResult { Cancelled, Faulted, Completed };
enum class FetchStatus { None, Success, Throttled, Error, Pending }; // None: never fetched
enum class ValueSource { Static, Default, Remote };                  // Static: unknown key

struct RemoteConfigDesc {
    std::shared_ptr<RemoteSource> source; // null: every fetch fails with an error
    std::function<double()> now_utc;      // seconds since 1970 UTC (default: the system clock)
    int max_fetches_per_window = 5;       // fetches that reach the source per window
    double throttle_window_seconds = 3600;
    double timeout_seconds = 30; // a fetch without answer by then fails
    // Headless runs: `update` waits for a pending fetch's answer (up to `timeout_seconds` of
    // real time, then the fetch times out), so the frame the answer lands in depends only on
    // the inputs, never on how soon the worker thread got to run.
    bool wait_for_answers = false;
};

class RemoteConfig final : public Subsystem {
public:
    explicit RemoteConfig(RemoteConfigDesc desc = {});
    ~RemoteConfig(); // a running fetch is asked to stop; its late answer is dropped
    RemoteConfig(const RemoteConfig&) = delete;
    RemoteConfig& operator=(const RemoteConfig&) = delete;

    void set_defaults(RemoteValues defaults);

    // Starts a fetch; `done` runs on the main thread from `update`. A fetch while one is
    // pending only replaces `done`.
    void fetch(double cache_age_seconds, std::function<void(FetchResult)> done);
    void cancel();
    // Main thread, every frame: delivers a finished fetch. Never waits, unless the desc asks
    // it to wait for answers.
    void update();
    // Installed as an engine service it updates itself at the start of every frame.
    void begin_frame(Engine&) override { update(); }
    // Blocks until the pending fetch's worker has answered (true) or `max_seconds` of real
    // time pass. For tools and tests that need the answer now, and for `update` when the desc
    // asks it to wait.
    bool wait_for_answer(double max_seconds) const;
    // Makes the last fetched values current; false when there was nothing new to apply.
    bool activate();

    FetchStatus last_status() const { return status_; }
    double throttled_until() const { return throttled_until_; } // UTC seconds
    double fetch_time() const { return fetch_time_; } // UTC seconds of the last success; 0 never
    bool fetch_pending() const { return static_cast<bool>(job_); }

    RemoteValue value(std::string_view key) const; // remote if activated, else default, else 0
    double get_double(std::string_view key) const { return value(key).as_double(); }
    std::string get_string(std::string_view key) const { return value(key).as_string(); }
    bool get_bool(std::string_view key) const { return value(key).as_bool(); }
    ValueSource source_of(std::string_view key) const;

private:
    struct Job;
    void finish(FetchResult result, FetchStatus status);
    void abandon_worker();

    RemoteConfigDesc desc_;
    RemoteValues defaults_, active_, fetched_;
    bool fetched_new_ = false;
    bool have_reply_ = false;
    FetchStatus status_ = FetchStatus::None, status_before_ = FetchStatus::None;
    double throttled_until_ = 0, fetch_time_ = 0, started_at_ = 0;
    std::vector<double> recent_fetches_;
    std::shared_ptr<Job> job_;
    std::jthread worker_;
    std::function<void(FetchResult)> done_;
    // A finished result waiting for the next update (cache hits, throttling, refusals).
    bool queued_ = false;
    FetchResult queued_result_ = FetchResult::Completed;
    FetchStatus queued_status_ = FetchStatus::None;
};

} // namespace eng
