// Headless platform: no window, no GPU, no sound card. Tests, the simulator and benchmarks run
// on it; a test injects events and pulls audio by hand.
//
//   HeadlessPlatform p;
//   p.open_window({.width = 1280, .height = 720});   // remembers the size only
//   p.push_event(KeyEvent{"space", true});
//   EventList ev; p.poll_events(ev);                  // gets the key
//   p.open_audio({}, cb); p.pull_audio(buf, 256);     // calls cb on this thread
#pragma once

#include "engine/platform/platform.h"

namespace eng {

class HeadlessPlatform final : public Platform {
public:
    bool open_window(const WindowDesc& desc) override;
    bool has_window() const override { return open_; }
    GraphicsInfo graphics() const override { return {}; }
    void poll_events(EventList& out) override;
    void swap_buffers() override { ++swaps_; }
    int drawable_width() const override { return width_; }
    int drawable_height() const override { return height_; }
    bool fullscreen() const override { return fullscreen_; }
    void set_fullscreen(bool on) override { fullscreen_ = on; }
    void set_vsync(bool) override {}
    void set_relative_mouse(bool on) override { relative_mouse_ = on; }
    bool open_audio(const AudioDesc& desc, AudioCallback callback) override;
    void close_audio() override;
    int audio_sample_rate() const override { return callback_ ? sample_rate_ : 0; }
    // Records the link instead of starting a program (after the same scheme check).
    bool open_url(const std::string& url) override;
    double now_seconds() const override { return now_; }
    void sleep_seconds(double seconds) override { now_ += seconds > 0 ? seconds : 0; }

    // --- test hooks ---
    // Queued events come out of the next poll_events; window events change the size/focus.
    void push_event(PlatformEvent e) { queued_.push_back(std::move(e)); }
    // Calls the audio callback for `frames` frames into `out` (frames * 2 floats). False when
    // no audio is open.
    bool pull_audio(float* out, int frames);
    void advance_clock(double seconds) { now_ += seconds; }
    const std::vector<std::string>& opened_urls() const { return urls_; }
    int swap_count() const { return swaps_; }
    bool relative_mouse() const { return relative_mouse_; }

private:
    bool open_ = false, fullscreen_ = false, relative_mouse_ = false;
    int width_ = 0, height_ = 0, swaps_ = 0, sample_rate_ = 48000;
    double now_ = 0;
    EventList queued_;
    AudioCallback callback_;
    std::vector<std::string> urls_;
};

} // namespace eng
