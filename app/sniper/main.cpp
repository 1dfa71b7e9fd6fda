// sniper: the game in a window. For now it shows the renderer's showroom scene.
//
//   sniper [--scene NAME] [--data-dir D] [--size WxH] [--fullscreen] [--fps N]
//          [--screenshot FILE [--frames N]]
//
// Exit codes: 0 normal, 2 bad arguments, 3 no display / GPU or a shader that failed.
#include "engine/core/log.h"
#include "engine/platform/frame_limiter.h"
#include "engine/platform/platform.h"
#include "engine/render/renderer.h"
#include "engine/render/showroom.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Args {
    std::string scene = "mountain", data_dir, screenshot;
    int width = 1280, height = 720, fps = 60, frames = 60;
    bool fullscreen = false;
};

bool parse_int(const char* s, int& out, int lo, int hi) {
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (!end || *end || v < lo || v > hi) return false;
    out = int(v);
    return true;
}

bool parse(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string k = argv[i];
        const bool has_value = i + 1 < argc;
        if (k == "--fullscreen") a.fullscreen = true;
        else if (k == "--scene" && has_value) a.scene = argv[++i];
        else if (k == "--data-dir" && has_value) a.data_dir = argv[++i];
        else if (k == "--screenshot" && has_value) a.screenshot = argv[++i];
        else if (k == "--fps" && has_value) {
            if (!parse_int(argv[++i], a.fps, 0, 1000)) return false;
        } else if (k == "--frames" && has_value) {
            if (!parse_int(argv[++i], a.frames, 1, 1000000)) return false;
        } else if (k == "--size" && has_value) {
            const std::string v = argv[++i];
            const auto x = v.find('x');
            if (x == std::string::npos || !parse_int(v.substr(0, x).c_str(), a.width, 1, 16384) ||
                !parse_int(v.substr(x + 1).c_str(), a.height, 1, 16384))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Args args;
    if (!parse(argc, argv, args)) {
        std::fprintf(stderr, "usage: sniper [--scene NAME] [--data-dir D] [--size WxH] [--fullscreen] "
                             "[--fps N] [--screenshot FILE [--frames N]]\n");
        return 2;
    }
    eng::ShowroomPalette palette;
    if (!eng::parse_palette(args.scene, palette)) {
        std::fprintf(stderr, "sniper: unknown scene '%s' (mountain, desert, military, zombie)\n", args.scene.c_str());
        return 2;
    }
    auto platform = eng::make_sdl_platform();
    const bool capture = !args.screenshot.empty();
    if (!platform->open_window({.title = "Sniper", .width = args.width, .height = args.height,
                                .fullscreen = args.fullscreen, .vsync = !capture && args.fps == 60})) {
        std::fprintf(stderr, "sniper: cannot open a window with OpenGL ES 3.0 or OpenGL 3.3 (no display or GPU)\n");
        return 3;
    }
    auto renderer = eng::Renderer::create({.api = platform->graphics().api});
    if (!renderer) {
        std::fprintf(stderr, "sniper: the renderer could not start (see the log above)\n");
        return 3;
    }
    eng::Showroom room(*renderer, {.palette = palette});
    eng::FrameLimiter limiter(capture ? 0 : args.fps);
    eng::EventList events;
    double time = 0, last = platform->now_seconds(), fps_clock = last;
    int frames = 0, fps_frames = 0;
    while (!platform->quit_requested()) {
        events.clear();
        platform->poll_events(events);
        for (const auto& e : events)
            if (const auto* k = std::get_if<eng::KeyEvent>(&e); k && k->down && k->name == "escape")
                platform->request_quit();
        const double now = platform->now_seconds();
        // Fixed steps when capturing, so a screenshot is the same on every machine.
        time += capture ? 1.0 / 60 : (platform->paused() ? 0 : now - last);
        last = now;
        const int w = platform->drawable_width(), h = platform->drawable_height();
        if (w > 0 && h > 0) room.draw(*renderer, {.width = w, .height = h, .time = time});
        platform->swap_buffers();
        ++frames, ++fps_frames;
        if (capture && frames >= args.frames) {
            const bool ok = renderer->screenshot(args.screenshot);
            if (ok) eng::log_info("sniper: wrote ", args.screenshot);
            platform->run_quit_hooks();
            return ok ? 0 : 1;
        }
        if (now - fps_clock >= 2.0) {
            eng::log_info("sniper: ", fps_frames / (now - fps_clock), " frames/s");
            fps_clock = now;
            fps_frames = 0;
        }
        if (platform->paused()) platform->sleep_seconds(0.05); // nothing to show while unfocused
        else platform->sleep_seconds(limiter.delay(platform->now_seconds()));
    }
    platform->run_quit_hooks();
    return 0;
}
