// Local date and time, with a test hook.
//
// The game reads the wall clock for display and for time spent away from the app. Tests fix
// the clock (`set_fixed`) and move it (`advance`) so such code is deterministic. Headless runs
// stop it at the wall time they start (`stop_at_now`) and the engine moves it by each frame's
// seconds, so what the game measures in wall time follows the frames, not the machine's speed.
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
    void clear_fixed() {
        fixed_.reset();
        utc_offset_ = 0;
    }
    // Fixes the clock at the wall clock's present (local date and UTC seconds both right);
    // only `advance` moves it from then on.
    void stop_at_now();
    bool fixed() const { return fixed_.has_value(); }

private:
    std::optional<double> fixed_; // local-time seconds since the epoch
    double utc_offset_ = 0;       // local time minus UTC, seconds; 0 for a `set_fixed` time
};

} // namespace eng
