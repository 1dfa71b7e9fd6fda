// Local date and time, with a test hook.
//
// The game reads the wall clock for display and for time spent away from the app. Tests fix
// the clock (`set_fixed`) and move it (`advance`) so such code is deterministic.
#pragma once

#include <optional>

namespace eng {

struct DateTime {
    int year = 1970, month = 1, day = 1; // month 1..12, day 1..31
    int hour = 0, minute = 0, second = 0;
    double fraction = 0; // of the second, [0, 1)
};

class Clock {
public:
    DateTime now_local() const;
    // Seconds since 1970-01-01 UTC, with fractions.
    double utc_now_seconds() const;

    // Test hooks: the clock then reads `t` (taken as local time) until cleared.
    void set_fixed(const DateTime& t);
    void advance(double seconds);
    void clear_fixed() { fixed_.reset(); }

private:
    std::optional<double> fixed_; // local-time seconds since the epoch
};

} // namespace eng
