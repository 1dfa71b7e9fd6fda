// CountdownTimer: an hours / minutes / seconds countdown that keeps running while the app is
// closed.
//
// On quit it saves the local time of day; when it is created again it takes the time of day
// that has passed since then off the remaining time. The time away is the true elapsed time of
// day (a negative difference, across midnight, wraps by 24 h), so time away never adds time.
// The countdown has no end: it counts on past zero and triggers nothing. Display only.
#pragma once

#include "engine/core/clock.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace eng {
class Text;
class TypeRegistry;
} // namespace eng

class CountdownTimer : public eng::Component {
public:
    eng::Handle<eng::Text> secondText;
    eng::Handle<eng::Text> minuteText;
    eng::Handle<eng::Text> hourText;
    float hours = 2;
    float minutes = 2;
    float seconds = 40;
    eng::DateTime currentTime;
    eng::DateTime oldTime;
    eng::DateTime oldHour; // kept for the record; nothing reads it

    void on_create() override;
    void on_update() override;
    void on_quit() override;

    static void register_type(eng::TypeRegistry& reg);
};
