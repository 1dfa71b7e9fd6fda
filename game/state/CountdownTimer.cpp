/*
 * Runs a clock of three separate units down by the frame time and writes them to three texts.
 * on_quit stores the time of day under the keys that on_create reads, and on_create takes the
 * difference off the units before the first update.
 */
#include "game/state/CountdownTimer.h"

#include "engine/core/engine.h"
#include "engine/ui/graphic.h"
#include "game/state/saved_prefs.h"

#include <cmath>

namespace {

constexpr double kDay = 24 * 3600.0;

// The numeric format "F0": no decimals, halves away from zero.
std::string f0(float v) {
    // 2.5 gives "3" and -2.5 gives "-3"; -0.4 rounds to negative zero and shows as "0".
    const double r = std::round(static_cast<double>(v));
    return std::to_string(static_cast<long long>(r == 0 ? 0 : r));
}

void show(const eng::Handle<eng::Text>& t, float v) {
    if (eng::Text* text = t.get()) text->set_text(f0(v));
}

} // namespace

void CountdownTimer::on_create() {
    eng::Prefs& prefs = saved::game_prefs(engine());
    // ExitTime serves only as a marker that an exit was saved; its text is not read.
    if (!prefs.has_key(saved::ExitTime)) return;
    currentTime = engine().clock().now_local();
    const int old_h = static_cast<int>(prefs.get_float(saved::ExitHour));
    const int old_m = static_cast<int>(prefs.get_float(saved::ExitMinute));
    const int old_s = static_cast<int>(prefs.get_float(saved::ExitSecond));
    double away = (currentTime.hour - old_h) * 3600.0 + (currentTime.minute - old_m) * 60.0 +
                  (currentTime.second - old_s);
    // Closed at 23:50:00 and opened at 00:10:00 gives -82800 - 2400 = -85200; adding 86400 leaves
    // 1200 seconds.
    if (away < 0) away += kDay; // the app was closed across midnight
    if (away <= 0) return;
    // Take the time away off the remaining time with borrows between the units, so the parts
    // stay in range; a case needing no borrow gives each unit's own difference.
    const double left = hours * 3600.0 + minutes * 60.0 + seconds - away;
    // From 2:02:40, 7360 seconds, 1200 away leaves 6160: 1 hour, rest 2560, 42 minutes, 40
    // seconds. Rounding down lets only the hours go negative: -10 becomes -1 hour, 59 minutes, 50
    // seconds.
    const double h = std::floor(left / 3600.0);
    const double rest = left - h * 3600.0;
    const double m = std::floor(rest / 60.0);
    hours = static_cast<float>(h);
    minutes = static_cast<float>(m);
    seconds = static_cast<float>(rest - m * 60.0);
}

void CountdownTimer::on_update() {
    seconds -= time().delta;
    if (seconds <= 0 || seconds >= 60) {
        seconds = 59;
        minutes -= 1;
        if (minutes <= 0) {
            minutes = 59;
            hours -= 1;
        }
    }
    show(secondText, seconds);
    show(minuteText, minutes);
    show(hourText, hours);
}

void CountdownTimer::on_quit() {
    oldTime = engine().clock().now_local();
    eng::Prefs& prefs = saved::game_prefs(engine());
    prefs.set_string(saved::ExitTime, "1");
    prefs.set_float(saved::ExitHour, static_cast<float>(oldTime.hour));
    prefs.set_float(saved::ExitMinute, static_cast<float>(oldTime.minute));
    prefs.set_float(saved::ExitSecond, static_cast<float>(oldTime.second));
}

void CountdownTimer::register_type(eng::TypeRegistry& reg) {
    reg.add<CountdownTimer>("CountdownTimer")
        .field("secondText", &CountdownTimer::secondText)
        .field("minuteText", &CountdownTimer::minuteText)
        .field("hourText", &CountdownTimer::hourText)
        .field("hours", &CountdownTimer::hours)
        .field("minutes", &CountdownTimer::minutes)
        .field("seconds", &CountdownTimer::seconds);
}
