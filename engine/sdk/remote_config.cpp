/*
 * Fetches a set of named values on a worker thread and serves them over defaults. fetch either
 * starts a worker or queues an answer for a cached, throttled or sourceless request; update has to
 * be called for that answer to reach the callback. The worker reports through a Job guarded by its
 * own mutex, shared so that it can outlive this object; the other state has no lock, so the
 * methods belong on one thread. A good reply waits in fetched_ until activate copies it to
 * active_, so its arrival alone changes no value.
 */
#include "engine/sdk/remote_config.h"

#include "engine/core/log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace eng {
namespace {

double system_utc() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

} // namespace

// --- RemoteValue ---

double RemoteValue::as_double() const {
    if (auto d = std::get_if<double>(&v_)) return *d;
    if (auto b = std::get_if<bool>(&v_)) return *b ? 1 : 0;
    const std::string& s = std::get<std::string>(v_);
    char* end = nullptr;
    const double d = std::strtod(s.c_str(), &end);
    // strtod reads a leading number, so "12 coins" gives 12; text without one, or with an infinite
    // or NaN result, gives 0.
    return end != s.c_str() && std::isfinite(d) ? d : 0;
}

std::string RemoteValue::as_string() const {
    if (auto s = std::get_if<std::string>(&v_)) return *s;
    if (auto b = std::get_if<bool>(&v_)) return *b ? "true" : "false";
    const double d = std::get<double>(v_);
    char buf[40];
    if (std::fabs(d) < 1e15 && d == std::trunc(d)) {
        std::snprintf(buf, sizeof buf, "%.0f", d);
        return buf;
    }
    // Looks for the shortest text that reads back as the same double: 0.1 stops at one digit. 17
    // digits are enough for any finite double.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, d);
        if (std::strtod(buf, nullptr) == d) break;
    }
    return buf;
}

bool RemoteValue::as_bool() const {
    if (auto b = std::get_if<bool>(&v_)) return *b;
    if (auto d = std::get_if<double>(&v_)) return *d != 0;
    std::string s = std::get<std::string>(v_);
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s == "true" || s == "1" || s == "yes";
}

// --- sources ---

RemoteReply parse_remote_values(const std::string& text, const std::string& where) {
    RemoteReply r;
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        r.error = where + " is empty";
        return r;
    }
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        r.error = where + (j.is_discarded() ? " is not valid JSON" : " is not a JSON object");
        return r;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const auto& v = it.value();
        if (v.is_boolean())
            r.values[it.key()] = v.get<bool>();
        else if (v.is_number())
            r.values[it.key()] = v.get<double>();
        else if (v.is_string())
            r.values[it.key()] = v.get<std::string>();
        else
            log_warn("remote config: ", where, ": \"", it.key(),
                     "\" is not a number, flag or text; skipped");
    }
    r.ok = true;
    return r;
}

RemoteReply FileRemoteSource::fetch(std::stop_token) {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return {false, path_ + " cannot be read", {}};
    std::ostringstream s;
    s << in.rdbuf();
    return parse_remote_values(s.str(), path_);
}

// --- RemoteConfig ---

struct RemoteConfig::Job {
    // The worker fills reply and sets done under this lock; done then stays true, so a waiter that
    // comes late does not miss the signal.
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    RemoteReply reply;
};

RemoteConfig::RemoteConfig(RemoteConfigDesc desc) : desc_(std::move(desc)) {
    if (!desc_.now_utc) desc_.now_utc = system_utc;
}

RemoteConfig::~RemoteConfig() {
    if (!worker_.joinable()) return;
    worker_.request_stop();
    // A source that honours the stop request ends at once; one that does not is left to
    // finish on its own (it only writes into the job it shares) rather than hold up exit.
    bool finished = true;
    if (job_) {
        std::unique_lock lock(job_->m);
        finished = job_->cv.wait_for(lock, std::chrono::seconds(1), [&] { return job_->done; });
    }
    if (finished)
        worker_.join();
    else
        worker_.detach();
}

void RemoteConfig::set_defaults(RemoteValues defaults) {
    defaults_ = std::move(defaults);
}

void RemoteConfig::fetch(double cache_age_seconds, std::function<void(FetchResult)> done) {
    // Replaces the callback even when a fetch is pending, so only the latest caller is answered.
    done_ = std::move(done);
    if (job_ || queued_) return; // the pending one answers
    const double now = desc_.now_utc();
    status_before_ = status_;
    // With a reply fetched at 100 and a cache age of 60, a call at 130 is answered from it and one
    // at 160 asks the source again.
    if (have_reply_ && std::isfinite(cache_age_seconds) && now - fetch_time_ < cache_age_seconds) {
        // Young enough: answer from the last reply without asking the source again.
        fetched_new_ = fetched_ != active_ || fetched_new_;
        // Queued instead of answered here, so the callback runs from update in this case too and
        // not inside fetch.
        queued_ = true;
        queued_result_ = FetchResult::Completed;
        queued_status_ = FetchStatus::Success;
        return;
    }
    std::erase_if(recent_fetches_,
                  [&](double t) { return now - t >= desc_.throttle_window_seconds; });
    if (static_cast<int>(recent_fetches_.size()) >= desc_.max_fetches_per_window) {
        // The oldest counted fetch is the first to leave the window: with a limit of 2 per 60
        // seconds and fetches at 0 and 10, a call at 20 is refused and throttled until 60.
        throttled_until_ = recent_fetches_.front() + desc_.throttle_window_seconds;
        queued_ = true;
        queued_result_ = FetchResult::Faulted;
        queued_status_ = FetchStatus::Throttled;
        return;
    }
    if (!desc_.source) {
        log_warn("remote config: no source configured; keeping defaults");
        queued_ = true;
        queued_result_ = FetchResult::Faulted;
        queued_status_ = FetchStatus::Error;
        return;
    }
    // Counted at the start, so failed and cancelled fetches use up the limit too; cached and
    // refused ones do not.
    recent_fetches_.push_back(now);
    started_at_ = now;
    status_ = FetchStatus::Pending;
    if (worker_.joinable()) worker_.join(); // the previous worker has already handed over
    job_ = std::make_shared<Job>();
    worker_ = std::jthread([job = job_, source = desc_.source](std::stop_token stop) {
        // Runs without the lock, so update can check done while the source is still working.
        RemoteReply reply = source->fetch(std::move(stop));
        std::lock_guard lock(job->m);
        job->reply = std::move(reply);
        job->done = true;
        job->cv.notify_all();
    });
}

bool RemoteConfig::wait_for_answer(double max_seconds) const {
    if (!job_) return true;
    std::unique_lock lock(job_->m);
    return job_->cv.wait_for(lock, std::chrono::duration<double>(max_seconds),
                             [&] { return job_->done; });
}

void RemoteConfig::abandon_worker() {
    // Drops only this side's share; the worker's lambda holds its own, so the job lives until the
    // worker is through with it.
    job_.reset();
    if (!worker_.joinable()) return;
    worker_.request_stop();
    worker_.detach(); // whatever it answers now goes into a job nobody reads
}

void RemoteConfig::cancel() {
    if (!job_ && !queued_) return;
    abandon_worker();
    // Cleared before finish so that the callback may start a new fetch, which a pending one would
    // block.
    queued_ = false;
    finish(FetchResult::Cancelled, status_before_);
}

void RemoteConfig::finish(FetchResult result, FetchStatus status) {
    status_ = status;
    // Moves the callback out first, so a fetch made inside it can store its own in done_ and have
    // it kept.
    if (auto done = std::move(done_)) done(result);
}

void RemoteConfig::update() {
    if (queued_) {
        queued_ = false;
        finish(queued_result_, queued_status_);
        return;
    }
    if (!job_) return;
    // Blocks for up to the timeout; with no answer by then, the check below gives up without
    // consulting the clock.
    if (desc_.wait_for_answers) wait_for_answer(desc_.timeout_seconds);
    bool done = false;
    RemoteReply reply;
    {
        std::lock_guard lock(job_->m);
        done = job_->done;
        if (done) reply = std::move(job_->reply);
    }
    if (!done) {
        if (!desc_.wait_for_answers && desc_.now_utc() - started_at_ < desc_.timeout_seconds)
            return;
        log_warn("remote config: fetch timed out after ", desc_.timeout_seconds,
                 " s; keeping current values");
        abandon_worker();
        finish(FetchResult::Faulted, FetchStatus::Error);
        return;
    }
    worker_.join(); // it has handed over and is ending
    job_.reset();
    if (!reply.ok) {
        log_warn("remote config: fetch failed: ", reply.error, "; keeping current values");
        finish(FetchResult::Faulted, FetchStatus::Error);
        return;
    }
    fetched_ = std::move(reply.values);
    fetched_new_ = true;
    have_reply_ = true;
    fetch_time_ = desc_.now_utc();
    finish(FetchResult::Completed, FetchStatus::Success);
}

bool RemoteConfig::activate() {
    if (!fetched_new_) return false;
    fetched_new_ = false;
    // Reports a real difference: activating a reply equal to the current values gives false.
    const bool changed = active_ != fetched_;
    active_ = fetched_;
    return changed;
}

RemoteValue RemoteConfig::value(std::string_view key) const {
    // activate replaces the whole active set, so a key missing from the latest activated reply
    // falls back to its default.
    if (auto it = active_.find(key); it != active_.end()) return it->second;
    if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
    return RemoteValue();
}

ValueSource RemoteConfig::source_of(std::string_view key) const {
    // Keep this search order the same as in value, so that the answer names the set the value came
    // from.
    if (active_.find(key) != active_.end()) return ValueSource::Remote;
    if (defaults_.find(key) != defaults_.end()) return ValueSource::Default;
    return ValueSource::Static;
}

} // namespace eng
