/*
 * Two function statics, the first mark and the previous one, carry the state between calls, so
 * each log line gives both a phase length and a running total.
 */
#include "app/common/startup_clock.h"

#include "engine/core/log.h"

#include <chrono>
#include <cstdio>
#include <optional>

namespace eng {

namespace {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// One decimal, so the lines stay short and line up.
std::string fixed1(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

} // namespace

void startup_mark(std::string_view phase) {
    static std::optional<Clock::time_point> first;
    static Clock::time_point previous;
    const Clock::time_point now = Clock::now();
    if (!first) first = previous = now;
    log_debug("startup: ", phase, " ", fixed1(ms_between(previous, now)), " ms (at ",
              fixed1(ms_between(*first, now)), " ms)");
    // Stores the reading taken before the log call, so time spent writing the line counts towards
    // the next phase.
    previous = now;
}

} // namespace eng
