/*
 * Hands each line to the live captures, then, if its level passes, to stderr and a size-bounded
 * file. One LogState holds the settings, the open file and the mutex; `rotate` and
 * `write_file_line` rely on their caller holding that mutex. It is not recursive, so code that
 * holds it must not log.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace eng {
namespace {

struct LogState {
    std::mutex mutex;
    FILE* file = nullptr;
    std::string file_path;
    size_t file_bytes = 0; // in the open file
    size_t file_max = kLogFileMaxBytes;
    LogLevel level = LogLevel::Info;
    bool to_stderr = true;
    std::vector<LogCapture*> captures;
    LogState() {
        // Read once, when the state is first used; a later `log_set_level` overrides it.
        if (const char* env = std::getenv("SNIPER_LOG"); env && std::strcmp(env, "debug") == 0)
            level = LogLevel::Debug;
    }
};

LogState& state() {
    static LogState s;
    return s;
}

const char* prefix(LogLevel l) {
    switch (l) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warn:
        return "warn";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}

// Moves the full file to "<path>.1" and starts an empty one. Called with the mutex held.
void rotate(LogState& s) {
    if (s.file) std::fclose(s.file);
    const std::string old = s.file_path + ".1";
    // Renaming onto an existing file fails on some platforms, so the older copy is removed first.
    std::remove(old.c_str());
    std::rename(s.file_path.c_str(), old.c_str());
    s.file = std::fopen(s.file_path.c_str(), "w");
    s.file_bytes = 0;
}

// Writes one line to the file, rotating first when it would pass the limit.
void write_file_line(LogState& s, LogLevel level, std::string_view text) {
    const size_t bytes = std::strlen(prefix(level)) + 3 + text.size() + 1; // "[p] text\n"
    // With a limit of 100 and 95 bytes written, the 10 bytes of "[info] hi" and its newline rotate
    // first. An empty file is left alone, so a line longer than the limit still gets written.
    if (s.file_bytes > 0 && s.file_bytes + bytes > s.file_max) rotate(s);
    if (!s.file) return;
    // A string_view need not end in a null character, so its length is passed as the precision.
    std::fprintf(s.file, "[%s] %.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
    std::fflush(s.file);
    s.file_bytes += bytes;
}

} // namespace

void log_line(LogLevel level, std::string_view text) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // Captures come before the level test, so they also receive lines dropped below.
    for (LogCapture* c : s.captures)
        c->lines_.emplace_back(text);
    if (level < s.level) return;
    if (s.to_stderr)
        std::fprintf(stderr, "[%s] %.*s\n", prefix(level), static_cast<int>(text.size()),
                     text.data());
    if (s.file) write_file_line(s, level, text);
}

bool log_open_file(const std::string& path, size_t max_bytes) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // The previous file is closed even when the new one then fails to open; file logging is off
    // after that.
    if (s.file) std::fclose(s.file);
    s.file_path = path;
    // At least 1, so that an empty file does not count as full below.
    s.file_max = std::max<size_t>(max_bytes, 1);
    s.file = std::fopen(path.c_str(), "a");
    if (!s.file) return false;
    // The position right after opening for append need not be the end, so seek before measuring.
    std::fseek(s.file, 0, SEEK_END);
    const long at = std::ftell(s.file);
    s.file_bytes = at > 0 ? static_cast<size_t>(at) : 0;
    if (s.file_bytes >= s.file_max) rotate(s);
    return s.file != nullptr;
}

void log_close_file() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}

void log_set_level(LogLevel level) {
    std::lock_guard lock(state().mutex);
    state().level = level;
}

void log_set_stderr(bool on) {
    std::lock_guard lock(state().mutex);
    state().to_stderr = on;
}

LogCapture::LogCapture() {
    std::lock_guard lock(state().mutex);
    state().captures.push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard lock(state().mutex);
    auto& c = state().captures;
    // The list holds plain addresses, so a capture has to leave it before its memory goes.
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

bool LogCapture::contains(std::string_view fragment) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

} // namespace eng
