// Platform: the window, its GL context, events, the audio device, external links and quit.
//
// Two implementations: `SdlPlatform` (sdl_platform.h: a real window with an OpenGL ES 3.0
// context, falling back to desktop OpenGL 3.3 core; real audio) and `HeadlessPlatform`
// (headless_platform.h: no window, no GPU, no sound card; events and audio pulled by hand,
// for tests, the simulator and benchmarks). The engine talks to this interface only.
//
// What it does not do: draw (engine/render does, on the context this opens), mix sound (the
// mixer fills the buffer handed to the audio callback), or keep input state (engine/input
// reads the event list).
//
//   auto p = make_sdl_platform();
//   if (!p->open_window({.width = 1280, .height = 720})) { log_error(p->last_error()); return 3; }
//   p->open_audio({}, [&](float* lr, int frames) { mixer.mix(lr, frames); });
//   EventList events;
//   while (!p->quit_requested()) {
//       events.clear(); p->poll_events(events);   // input service consumes `events`
//       ... update, render ...
//       p->swap_buffers(); limiter.wait(*p);
//   }
//   p->run_quit_hooks();
#pragma once

#include "engine/platform/events.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct WindowDesc {
    std::string title = "Sniper";
    int width = 1280, height = 720; // window size in screen points
    bool fullscreen = false;        // borderless desktop fullscreen
    bool resizable = true;
    bool vsync = true;
    bool hidden = false; // no visible window (offscreen rendering, tests)
};

enum class GraphicsApi { None, Gles3, Desktop33 };

struct GraphicsInfo {
    GraphicsApi api = GraphicsApi::None;
    std::string version;  // the driver's version string
    std::string renderer; // the driver's renderer string
};

struct AudioDesc {
    int sample_rate = 48000;
    int channels = 2;        // interleaved stereo
    int buffer_frames = 512; // frames per callback, a hint
};

// Fills `frames` frames of interleaved float stereo (frames * 2 values), called on the audio
// thread. It must not block and must write every value (silence is zeros).
using AudioCallback = std::function<void(float* interleaved, int frames)>;

class Platform {
public:
    virtual ~Platform() = default;

    // Opens the window and makes its GL context current. False (with `last_error`) when no
    // display or no usable GL context exists; nothing is left half-open then.
    virtual bool open_window(const WindowDesc& desc) = 0;
    virtual bool has_window() const = 0;
    virtual GraphicsInfo graphics() const = 0;
    // Appends what happened since the last call. Toggles fullscreen on F11 and Alt+Enter (the
    // keys are still reported).
    virtual void poll_events(EventList& out) = 0;
    virtual void swap_buffers() = 0;

    // Size of the drawable in pixels (high-DPI aware); 0x0 while minimised.
    virtual int drawable_width() const = 0;
    virtual int drawable_height() const = 0;
    virtual bool fullscreen() const = 0;
    virtual void set_fullscreen(bool on) = 0;
    void toggle_fullscreen() { set_fullscreen(!fullscreen()); }
    virtual void set_vsync(bool on) = 0;
    // The mouse is hidden and reports relative motion only (mouse look).
    virtual void set_relative_mouse(bool on) = 0;

    // Opens the output device and starts pulling from `callback`. False when no device opens.
    virtual bool open_audio(const AudioDesc& desc, AudioCallback callback) = 0;
    virtual void close_audio() = 0;
    virtual int audio_sample_rate() const = 0; // 0 while closed

    // Opens an http, https or market link in the system's handler. Anything else is refused
    // (false, logged). Never goes through a shell.
    virtual bool open_url(const std::string& url) = 0;

    // Monotonic seconds since some fixed point; `sleep_seconds` waits (a no-op headless).
    virtual double now_seconds() const = 0;
    virtual void sleep_seconds(double seconds) = 0;

    // --- focus and quit (shared by both backends) ---
    bool focused() const { return focused_; }
    // While paused the app should stop advancing game time (window lost focus).
    bool paused() const { return pause_on_focus_loss_ && !focused_; }
    void set_pause_on_focus_loss(bool on) { pause_on_focus_loss_ = on; }
    bool quit_requested() const { return quit_requested_; }
    void request_quit() { quit_requested_ = true; }
    // Hooks run once, in the order added, by `run_quit_hooks` (the app calls it on the way out).
    void add_quit_hook(std::function<void()> hook) { quit_hooks_.push_back(std::move(hook)); }
    void run_quit_hooks();

protected:
    // Backends call this for every event they report, so focus and quit follow them.
    void note_event(const PlatformEvent& e);

private:
    bool focused_ = true;
    bool pause_on_focus_loss_ = true;
    bool quit_requested_ = false;
    bool quit_hooks_ran_ = false;
    std::vector<std::function<void()>> quit_hooks_;
};

std::unique_ptr<Platform> make_sdl_platform();
std::unique_ptr<Platform> make_headless_platform();

// True for the link schemes we hand to the system: http://, https:// and market://, with no
// control characters or spaces anywhere in the link.
bool url_allowed(std::string_view url);
// Starts `xdg-open <url>` as a child process with the url as one argument (no shell), after
// `url_allowed`. Does not wait for it.
bool launch_url(const std::string& url);

} // namespace eng
