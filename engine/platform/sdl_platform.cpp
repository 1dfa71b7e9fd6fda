#include "engine/platform/sdl_platform.h"

#include "engine/core/log.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/em_asm.h>
#else
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <unordered_map>

// Mesa's GL and EGL drivers, loaded by SDL, keep a few allocations until exit on purpose (so
// does SDL's D-Bus session helper on an X display). The
// leak checker of sanitizer builds reports them; these suppressions name the driver's
// libraries. `pin_loaded_libraries` keeps them mapped to the end, so the checker can still
// tell which library an allocation came from.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the leak checker looks this name up.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libSDL2\nleak:libEGL\nleak:libGLdispatch\nleak:libGLX\nleak:_dri.so\n"
           "leak:libgallium\nleak:libLLVM\nleak:libglapi\nleak:libdrm\nleak:libX11\nleak:libdbus-"
           "1\n";
}

namespace eng {

std::string key_name_from_sdl(std::string_view sdl_name) {
    std::string s(sdl_name);
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s == "enter") s = "return";
    // A phone's back button is the game's Escape.
    if (s == "ac back") s = "escape";
    return s;
}

namespace {

#ifdef __EMSCRIPTEN__
void pin_loaded_libraries() {} // the page loads no libraries
#else
int pin_one(struct dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name && *info->dlpi_name)
        dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

// Every library loaded so far stays loaded until the process ends.
void pin_loaded_libraries() {
    dl_iterate_phdr(pin_one, nullptr);
}
#endif

class SdlPlatform final : public Platform {
public:
    SdlPlatform() = default;
    ~SdlPlatform() override { shutdown(); }

    bool open_window(const WindowDesc& desc) override;
    bool has_window() const override { return window_ != nullptr; }
    GraphicsInfo graphics() const override { return info_; }
    void poll_events(EventList& out) override;
    void swap_buffers() override {
        if (window_) SDL_GL_SwapWindow(window_);
    }
    int drawable_width() const override { return minimised_ ? 0 : width_; }
    int drawable_height() const override { return minimised_ ? 0 : height_; }
    bool fullscreen() const override { return fullscreen_; }
    void set_fullscreen(bool on) override;
    void set_vsync(bool on) override {
#ifdef __EMSCRIPTEN__
        (void)on; // the browser paces the frames to the display
        return;
#endif
        if (context_ && SDL_GL_SetSwapInterval(on ? 1 : 0) != 0 && on)
            log_info("platform: vsync not available: ", SDL_GetError());
    }
    void set_relative_mouse(bool on) override {
        SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
    }
    bool open_audio(const AudioDesc& desc, AudioCallback callback) override;
    void close_audio() override;
    int audio_sample_rate() const override {
        return audio_ ? audio_rate_ : 0;
    }
    bool open_url(const std::string& url) override {
        return launch_url(url);
    }
    double now_seconds() const override {
        return static_cast<double>(SDL_GetPerformanceCounter()) /
               static_cast<double>(SDL_GetPerformanceFrequency());
    }
    void sleep_seconds(double seconds) override;

private:
    bool try_context(const WindowDesc& desc, GraphicsApi api);
    void update_size();
    void emit(EventList& out, PlatformEvent e) {
        note_event(e);
        out.push_back(std::move(e));
    }
    void translate(const SDL_Event& e, EventList& out);
    float scale_x() const {
        return win_w_ > 0 ? float(width_) / float(win_w_) : 1.f;
    }
    float scale_y() const {
        return win_h_ > 0 ? float(height_) / float(win_h_) : 1.f;
    }
    void shutdown();
    static void audio_trampoline(void* user, Uint8* stream, int len);

    bool video_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    GraphicsInfo info_;
    int width_ = 0, height_ = 0, win_w_ = 0, win_h_ = 0;
    bool fullscreen_ = false, minimised_ = false;
    std::unordered_map<SDL_JoystickID, SDL_GameController*> pads_;
#ifdef __EMSCRIPTEN__
    int pointer_losses_ = 0; // the page's count of lost pointer locks, as last seen
#endif

    SDL_AudioDeviceID audio_ = 0;
    int audio_rate_ = 0;
    AudioCallback audio_cb_;
};

bool SdlPlatform::try_context(const WindowDesc& desc, GraphicsApi api) {
    SDL_GL_ResetAttributes();
    if (api == GraphicsApi::Gles3) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (desc.hidden) flags |= SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(desc.width, 1), std::max(desc.height, 1), flags);
    if (!window_) return false;
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    info_.api = api;
    using GetString = const unsigned char* (*)(unsigned);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (get_string) {
        const auto* v = get_string(0x1F02); // GL_VERSION
        const auto* r = get_string(0x1F01); // GL_RENDERER
        info_.version = v ? reinterpret_cast<const char*>(v) : "";
        info_.renderer = r ? reinterpret_cast<const char*>(r) : "";
    }
    return true;
}

bool SdlPlatform::open_window(const WindowDesc& desc) {
    if (window_) return true;
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0"); // touches come as touches only
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (!video_) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            log_error("platform: no display: ", SDL_GetError());
            return false;
        }
        video_ = true;
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            log_info("platform: game controllers unavailable: ", SDL_GetError());
    }
    std::string es_error;
    if (!try_context(desc, GraphicsApi::Gles3)) {
        es_error = SDL_GetError();
        if (!try_context(desc, GraphicsApi::Desktop33)) {
            log_error("platform: no OpenGL ES 3.0 context (", es_error,
                      ") and no OpenGL 3.3 core context (", SDL_GetError(), ")");
            return false;
        }
        log_info("platform: OpenGL ES 3.0 unavailable (", es_error, "), using OpenGL 3.3 core");
    }
    pin_loaded_libraries();
    fullscreen_ = desc.fullscreen;
    set_vsync(desc.vsync);
    update_size();
    log_info("platform: ", SDL_GetCurrentVideoDriver(), " window ", width_, "x", height_, ", ",
             info_.version, " on ", info_.renderer);
    return true;
}

void SdlPlatform::update_size() {
    if (!window_) return;
    SDL_GetWindowSize(window_, &win_w_, &win_h_);
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    minimised_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
}

void SdlPlatform::set_fullscreen(bool on) {
    if (!window_ || on == fullscreen_) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log_warn("platform: fullscreen switch failed: ", SDL_GetError());
        return;
    }
    fullscreen_ = on;
    update_size();
}

void SdlPlatform::sleep_seconds(double seconds) {
#ifdef __EMSCRIPTEN__
    (void)seconds; // the page's main thread never waits: the browser calls each frame
    return;
#endif
    if (seconds <= 0) return;
    // SDL_Delay has millisecond resolution; sleep the whole milliseconds, spin the remainder.
    const double end = now_seconds() + seconds;
    const auto ms = static_cast<Uint32>(seconds * 1000.0);
    if (ms > 1) SDL_Delay(ms - 1);
    while (now_seconds() < end) {
    }
}

void SdlPlatform::poll_events(EventList& out) {
    if (!video_) return;
    SDL_Event e;
#ifdef __EMSCRIPTEN__
    const size_t first = out.size();
#endif
    while (SDL_PollEvent(&e))
        translate(e, out);
#ifdef __EMSCRIPTEN__
    // The browser lets go of a locked pointer on Escape by itself and keeps that key from the
    // page: the game gets the Escape it would have had (the pause screen), unless the key came
    // through after all. A lock lost with the window's focus pauses the same way.
    const int losses = EM_ASM_INT({ return Module.pointerLockLosses || 0; });
    if (losses != pointer_losses_ && SDL_GetRelativeMouseMode()) {
        const bool escape_seen = std::any_of(out.begin() + std::ptrdiff_t(first), out.end(),
                                             [](const PlatformEvent& ev) {
                                                 const auto* k = std::get_if<KeyEvent>(&ev);
                                                 return k && k->name == "escape";
                                             });
        if (!escape_seen) {
            emit(out, KeyEvent{"escape", true, false});
            emit(out, KeyEvent{"escape", false, false});
        }
    }
    pointer_losses_ = losses;
#endif
}

void SdlPlatform::translate(const SDL_Event& e, EventList& out) {
    switch (e.type) {
    case SDL_QUIT:
        emit(out, QuitEvent{});
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        const SDL_Keycode k = e.key.keysym.sym;
        if (down && !e.key.repeat &&
            (k == SDLK_F11 ||
             ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT))))
            toggle_fullscreen();
        const char* name = SDL_GetKeyName(k);
        if (name && *name) emit(out, KeyEvent{key_name_from_sdl(name), down, e.key.repeat != 0});
        break;
    }
    case SDL_MOUSEMOTION:
        emit(out, MouseMoveEvent{e.motion.x * scale_x(), e.motion.y * scale_y(),
                                 e.motion.xrel * scale_x(), e.motion.yrel * scale_y()});
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int b = -1;
        if (e.button.button == SDL_BUTTON_LEFT) b = 0;
        if (e.button.button == SDL_BUTTON_RIGHT) b = 1;
        if (e.button.button == SDL_BUTTON_MIDDLE) b = 2;
        if (b >= 0)
            emit(out, MouseButtonEvent{b, e.type == SDL_MOUSEBUTTONDOWN, e.button.x * scale_x(),
                                       e.button.y * scale_y()});
        break;
    }
    case SDL_MOUSEWHEEL: {
        float dy = e.wheel.preciseY;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
        emit(out, WheelEvent{dy});
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        TouchPhase phase = TouchPhase::Moved;
        if (e.type == SDL_FINGERDOWN) phase = TouchPhase::Began;
        if (e.type == SDL_FINGERUP) phase = TouchPhase::Ended;
        // Finger positions are normalised to the window.
        emit(out, TouchEvent{static_cast<long long>(e.tfinger.fingerId), phase,
                             e.tfinger.x * float(width_), e.tfinger.y * float(height_)});
        break;
    }
    case SDL_CONTROLLERDEVICEADDED: {
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            pads_[id] = pad;
            log_info("platform: game controller ", SDL_GameControllerName(pad));
        }
        break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        auto it = pads_.find(e.cdevice.which);
        if (it != pads_.end()) {
            SDL_GameControllerClose(it->second);
            pads_.erase(it);
        }
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const char* name = SDL_GameControllerGetStringForButton(
            static_cast<SDL_GameControllerButton>(e.cbutton.button));
        if (name) emit(out, GamepadButtonEvent{name, e.type == SDL_CONTROLLERBUTTONDOWN});
        break;
    }
    case SDL_CONTROLLERAXISMOTION: {
        const char* name =
            SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis));
        const float v = std::clamp(e.caxis.value / 32767.0f, -1.0f, 1.0f);
        if (name) emit(out, GamepadAxisEvent{name, v});
        break;
    }
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_MINIMIZED: {
            const int ow = drawable_width(), oh = drawable_height();
            update_size();
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) minimised_ = true;
            if (e.window.event == SDL_WINDOWEVENT_RESTORED) minimised_ = false;
            if (drawable_width() != ow || drawable_height() != oh)
                emit(out, WindowResizedEvent{drawable_width(), drawable_height()});
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            emit(out, WindowFocusEvent{true});
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            emit(out, WindowFocusEvent{false});
            break;
        case SDL_WINDOWEVENT_CLOSE:
            emit(out, QuitEvent{});
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

void SdlPlatform::audio_trampoline(void* user, Uint8* stream, int len) {
    auto* self = static_cast<SdlPlatform*>(user);
    auto* out = reinterpret_cast<float*>(stream);
    const int frames = len / static_cast<int>(2 * sizeof(float));
    std::fill(out, out + frames * 2, 0.0f);
    if (self->audio_cb_) self->audio_cb_(out, frames);
}

bool SdlPlatform::open_audio(const AudioDesc& desc, AudioCallback callback) {
    close_audio();
    if (!callback) return false;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_warn("platform: no audio: ", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{}, got{};
    want.freq = desc.sample_rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2; // the mixer always writes interleaved stereo
    want.samples = static_cast<Uint16>(std::clamp(desc.buffer_frames, 64, 8192));
#ifdef __EMSCRIPTEN__
    // The browser asks for sound on the page's main thread, between frames: the buffer must
    // outlast a slow frame (43 ms at 48 kHz) or the sound breaks up.
    want.samples = std::max<Uint16>(want.samples, 2048);
#endif
    want.callback = &SdlPlatform::audio_trampoline;
    want.userdata = this;
    audio_cb_ = std::move(callback);
    // Only the rate may differ from what we asked; SDL converts format and channels for us.
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audio_ == 0) {
        log_warn("platform: could not open audio device: ", SDL_GetError());
        audio_cb_ = nullptr;
        return false;
    }
    audio_rate_ = got.freq;
    SDL_PauseAudioDevice(audio_, 0);
    log_info("platform: audio ", SDL_GetCurrentAudioDriver(), " ", got.freq, " Hz, ", got.samples,
             " frames");
    return true;
}

void SdlPlatform::close_audio() {
    if (audio_) {
        SDL_CloseAudioDevice(audio_); // waits for a running callback to return
        audio_ = 0;
    }
    audio_cb_ = nullptr;
}

void SdlPlatform::shutdown() {
    close_audio();
    for (auto& [id, pad] : pads_)
        SDL_GameControllerClose(pad);
    pads_.clear();
    // Relative mouse mode is the video subsystem's, which outlives this window: a captured
    // mouse would stay hidden and frozen for the next one.
    if (window_) SDL_SetRelativeMouseMode(SDL_FALSE);
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
    // The video subsystem stays up for the life of the process: shutting it down unloads the
    // GL driver, and a second window in the same process (tests) then fails on some drivers.
    // So does the audio subsystem once the device is closed: quitting it joins the backend's
    // device-watching thread, which naps 100 ms between looks, and that made every exit wait
    // for it. The next open_audio finds it up and opens a device at once.
    if (video_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    video_ = false;
}

} // namespace

std::unique_ptr<Platform> make_sdl_platform() {
    return std::make_unique<SdlPlatform>();
}

} // namespace eng
