/*
 * Replaces window, sound and link handling with plain state that the caller drives. Queued events
 * take effect when poll_events drains them: a resize changes the stored size there, and note_event
 * updates focus and quit. Audio runs on the thread that calls pull_audio, which needs an earlier
 * open_audio with a non-empty callback.
 */
#include "engine/platform/headless_platform.h"

#include "engine/core/log.h"

namespace eng {

std::unique_ptr<Platform> make_headless_platform() {
    return std::make_unique<HeadlessPlatform>();
}

bool HeadlessPlatform::open_window(const WindowDesc& desc) {
    open_ = true;
    width_ = desc.width > 0 ? desc.width : 0;
    height_ = desc.height > 0 ? desc.height : 0;
    fullscreen_ = desc.fullscreen;
    return true;
}

void HeadlessPlatform::poll_events(EventList& out) {
    for (auto& e : queued_) {
        if (const auto* r = std::get_if<WindowResizedEvent>(&e)) {
            width_ = r->width > 0 ? r->width : 0;
            height_ = r->height > 0 ? r->height : 0;
        }
        // Must run before the move below, which leaves the queued event's contents unspecified.
        note_event(e);
        out.push_back(std::move(e));
    }
    queued_.clear();
}

bool HeadlessPlatform::open_audio(const AudioDesc& desc, AudioCallback callback) {
    if (!callback) return false;
    sample_rate_ = desc.sample_rate > 0 ? desc.sample_rate : 48000;
    callback_ = std::move(callback);
    return true;
}

void HeadlessPlatform::close_audio() {
    callback_ = nullptr;
}

bool HeadlessPlatform::pull_audio(float* out, int frames) {
    if (!callback_ || frames <= 0) return false;
    callback_(out, frames);
    return true;
}

bool HeadlessPlatform::open_url(const std::string& url) {
    if (!url_allowed(url)) {
        log_warn("platform: refused to open link (only http, https and market links): ", url);
        return false;
    }
    urls_.push_back(url);
    return true;
}

} // namespace eng
