// Debug log: diagnostic lines for developers, never part of the game's behaviour.
//
// Lines go to stderr and, once `log_open_file` was called, to a log file that stays bounded:
// when a line would take it past its size limit it becomes `<path>.1` (replacing the older
// one) and a fresh file starts, so at most twice the limit is ever on disk. Tests capture them with
// `LogCapture` to check that a refusal was reported. Main thread and worker threads may log;
// lines are written whole under a mutex.
//
//   eng::log_warn("prefs: store damaged, moved aside to ", path);   // pieces are concatenated
#pragma once

#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Debug, Info, Warn, Error };

void log_line(LogLevel level, std::string_view text);
inline constexpr size_t kLogFileMaxBytes = 4u << 20; // 4 MB per file, one older file kept
// Opens (appends to) a log file beside stderr, rotating it at `max_bytes` (a file already
// that large is rotated at once). Returns false when it cannot be opened.
bool log_open_file(const std::string& path, size_t max_bytes = kLogFileMaxBytes);
// Stops writing to the log file (closes it).
void log_close_file();
// Lines below this level are dropped (default Info; SNIPER_LOG=debug lowers it).
void log_set_level(LogLevel level);
// Silences stderr (the file and captures still get every line); the sim uses it for quiet runs.
void log_set_stderr(bool on);

// Concatenates its arguments with operator<<; the log functions below use it.
template <class... A> std::string str(const A&... a) {
    std::ostringstream out;
    (out << ... << a);
    return out.str();
}

template <class... A> void log_debug(const A&... a) {
    log_line(LogLevel::Debug, str(a...));
}
template <class... A> void log_info(const A&... a) {
    log_line(LogLevel::Info, str(a...));
}
template <class... A> void log_warn(const A&... a) {
    log_line(LogLevel::Warn, str(a...));
}
template <class... A> void log_error(const A&... a) {
    log_line(LogLevel::Error, str(a...));
}

// Collects every line logged while it lives (nesting allowed). For tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view fragment) const;
    void clear() { lines_.clear(); }

private:
    friend void log_line(LogLevel, std::string_view);
    std::vector<std::string> lines_;
};

} // namespace eng
