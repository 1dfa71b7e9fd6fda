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
    LogLevel level = LogLevel::Info;
    bool to_stderr = true;
    std::vector<LogCapture*> captures;
    LogState() {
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
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warn: return "warn";
    case LogLevel::Error: return "error";
    }
    return "?";
}

} // namespace

void log_line(LogLevel level, std::string_view text) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    for (LogCapture* c : s.captures) c->lines_.emplace_back(text);
    if (level < s.level) return;
    if (s.to_stderr)
        std::fprintf(stderr, "[%s] %.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
    if (s.file) {
        std::fprintf(s.file, "[%s] %.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
        std::fflush(s.file);
    }
}

bool log_open_file(const std::string& path) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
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
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

bool LogCapture::contains(std::string_view fragment) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

} // namespace eng
