// Analytics: game events appended to a local SQLite file, a real sink anyone can inspect.
//
// What it does: takes events with no parameter, one integer or one text parameter, keeps
// them in memory and writes them in one transaction every `batch_size` events, on `flush()`
// and when the service goes away. `read_analytics_events` lists a file's events in order (for
// a printing tool). A file that cannot be opened or written is reported once in the log and
// the events are kept in memory only; the game never stops for it.
// What it does not do: send anything anywhere, or aggregate.
//
//   Analytics analytics({.path = data_dir + "/analytics.db"});
//   analytics.log_event("PlayLoading");
//   analytics.log_event("earn_virtual_currency", "coins", 300);
//   analytics.log_event("item_updrade", "rifle", "scope 2");
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct sqlite3;

namespace eng {

enum class EventParam { None, Int, Text };

struct AnalyticsEvent {
    int64_t sequence = 0; // order of arrival within the file, from 1
    double time_utc = 0;  // seconds since 1970-01-01 UTC
    std::string name;
    EventParam param = EventParam::None;
    std::string param_name;
    int64_t int_value = 0;
    std::string text_value;
};

struct AnalyticsDesc {
    std::string path;                // the SQLite file; empty keeps events in memory only
    int batch_size = 20;             // events per write
    std::function<double()> now_utc; // clock for event times (default: the system clock)
};

class Analytics {
public:
    explicit Analytics(AnalyticsDesc desc);
    ~Analytics(); // flushes
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    void log_event(const std::string& name);
    void log_event(const std::string& name, const std::string& param, int64_t value);
    void log_event(const std::string& name, const std::string& param, const std::string& value);
    // Writes what is pending. False when the file is not usable (the events stay in memory).
    bool flush();

    bool storing() const { return db_ != nullptr; }
    size_t pending() const { return pending_.size(); }
    int64_t logged() const { return logged_; }

private:
    void add(AnalyticsEvent e);
    AnalyticsDesc desc_;
    sqlite3* db_ = nullptr;
    std::vector<AnalyticsEvent> pending_;
    int64_t logged_ = 0;
};

// Every event stored in `path`, oldest first. False with `error` set when the file cannot be
// read (missing, not a database, no events table).
bool read_analytics_events(const std::string& path, std::vector<AnalyticsEvent>& out,
                           std::string& error);

} // namespace eng
