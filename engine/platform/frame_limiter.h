// Frame limiter: holds the loop to a target rate (30, 60, 120 frames/s or unlimited).
//
// It keeps a schedule of frame deadlines rather than sleeping a fixed time after each frame,
// so the average rate matches the target even when sleeps overshoot; a frame that ran far
// late restarts the schedule instead of rushing to catch up.
//
//   FrameLimiter limiter(60);
//   ... per frame, after swap: platform.sleep_seconds(limiter.delay(platform.now_seconds()));
#pragma once

namespace eng {

class FrameLimiter {
public:
    explicit FrameLimiter(int target_fps = 60) { set_target(target_fps); }
    // 0 (or below) means unlimited. Any other value is used as is (30, 60, 120 are the menu's).
    void set_target(int fps);
    int target() const { return fps_; }
    // Seconds to wait now so the frame ends on its deadline; 0 when unlimited or late. Call once
    // per frame; it advances the schedule.
    double delay(double now_seconds);

private:
    int fps_ = 60;
    double last_end_ = -1; // scheduled end of the previous frame, seconds
};

} // namespace eng
