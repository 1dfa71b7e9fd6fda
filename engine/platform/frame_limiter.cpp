#include "engine/platform/frame_limiter.h"

namespace eng {

void FrameLimiter::set_target(int fps) {
    fps_ = fps > 0 ? fps : 0;
    last_end_ = -1;
}

double FrameLimiter::delay(double now) {
    if (fps_ == 0) return 0;
    const double period = 1.0 / fps_;
    if (last_end_ < 0) {
        last_end_ = now;
        return 0;
    }
    const double target = last_end_ + period;
    if (now > target + period) {
        // More than a frame behind: start the schedule afresh rather than rushing.
        last_end_ = now;
        return 0;
    }
    last_end_ = target;
    return now < target ? target - now : 0;
}

} // namespace eng
