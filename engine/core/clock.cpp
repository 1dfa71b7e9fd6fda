/*
 * Tells the time from one of two sources: the system clock, or a stored count of local-time
 * seconds since 1970 that moves only when advanced. While the count is set, now_local splits it
 * into a date with integer calendar arithmetic, and utc_now_seconds subtracts the offset stored
 * beside it. Fixing the clock from a date runs the opposite conversion, so the two calendar
 * helpers must stay inverses of each other.
 */
#include "engine/core/clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace eng {
namespace {

// Days from 1970-01-01 for a civil date (proleptic Gregorian).
long days_from_civil(int y, int m, int d) {
    // Years are counted from March, so a leap day is the last day of its year and needs no special
    // case. For 2024-02-29, y becomes 2023 and doy is (153 * 11 + 2) / 5 + 29 - 1 = 365.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

DateTime civil_from_seconds(double secs) {
    // Rounding down, not toward zero, keeps times before 1970 right: -1 gives day -1 and 86399
    // seconds, which is 23:59:59 on 1969-12-31.
    const double whole = std::floor(secs);
    long z = static_cast<long>(std::floor(whole / 86400.0));
    long rem = static_cast<long>(whole - static_cast<double>(z) * 86400.0);
    DateTime t;
    t.fraction = secs - whole;
    t.hour = static_cast<int>(rem / 3600);
    t.minute = static_cast<int>(rem % 3600 / 60);
    t.second = static_cast<int>(rem % 60);
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
    return t;
}

} // namespace

DateTime Clock::now_local() const {
    if (fixed_) return civil_from_seconds(*fixed_);
    const auto now = std::chrono::system_clock::now();
    const std::time_t tt = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&tt, &tm);
    DateTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch());
    t.fraction = static_cast<double>(us.count() % 1000000) / 1e6;
    return t;
}

double Clock::utc_now_seconds() const {
    if (fixed_) return *fixed_ - utc_offset_;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return static_cast<double>(us.count()) / 1e6;
}

void Clock::set_fixed(const DateTime& t) {
    utc_offset_ = 0;
    fixed_ = static_cast<double>(days_from_civil(t.year, t.month, t.day)) * 86400.0 +
             t.hour * 3600.0 + t.minute * 60.0 + t.second + t.fraction;
}

void Clock::advance(double seconds) {
    if (fixed_) *fixed_ += seconds;
}

void Clock::stop_at_now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t tt = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&tt, &tm);
    const double utc =
        static_cast<double>(
            std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count()) /
        1e6;
    // The offset in force at this moment. It is not looked up again when advance carries the clock
    // across a daylight-saving change.
    utc_offset_ = static_cast<double>(tm.tm_gmtoff);
    fixed_ = utc + utc_offset_;
}

} // namespace eng
