// sniper: the game in a window.
//
//   sniper [--scene NAME | --mode M --level N [--weapon K]] [--data-dir D] [--size WxH]
//   [--fullscreen]
//          [--fps N] [--seed S] [--screenshot FILE [--frames N]] [--autoplay]
//
// The window's events feed the input service, its size the UI and the renderer; the audio
// device pulls from the audio service. Losing focus pauses the game (no frames, silent
// audio clock) until focus comes back. While the game asks for it (mouse look in a mission)
// the mouse is captured: hidden, relative motion only; it is let go in dialogs and menus and
// whenever the window loses focus. With --screenshot it runs N frames (default 60) at a
// fixed 1/60 s step, writes a PNG of the last one and exits. With --autoplay the simulator's
// bot plays each mission through the input service while the menus stay the player's; the
// game then steps 1/60 s a frame, the pace the bot aims and times its shots at, so a slow
// machine plays the same mission more slowly instead of a harder one (the web page passes it
// for `?autoplay`).
//
// Exit codes: 0 normal, 1 a failure at run time (a scene that does not load, a screenshot
// that cannot be written), 2 bad arguments, 3 no display / GPU or a shader that failed.
#include "app/common/args.h"
#include "app/common/boot.h"
#include "app/common/bot.h"
#include "app/common/startup_clock.h"
#include "app/common/window_loop.h"
#include "engine/core/log.h"
#include "engine/platform/frame_limiter.h"
#include "engine/platform/platform.h"
#include "engine/prefs/data_dir_lock.h"
#include "engine/prefs/prefs.h"
#include "engine/render/components.h"
#include "engine/render/image.h"
#include "game/mission/SceneUIManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#ifdef __EMSCRIPTEN__
#include "engine/ui/ui_service.h"

#include <emscripten/em_asm.h>
#include <emscripten/emscripten.h>
#endif

namespace {

struct Args {
    std::string scene, mode, data_dir, screenshot;
    int level = -1;
    int weapon = -1;
    int width = 1280, height = 720, fps = 60, frames = 60;
    long long seed = -1;
    bool fullscreen = false;
    bool autoplay = false;
};

template <class I> bool parse_int(const std::string& s, I& out, I lo, I hi) {
    return eng::parse_arg_int(s, lo, hi, out);
}

// False with `why` set for anything it does not understand.
bool parse(int argc, char** argv, Args& a, std::string& why) {
    for (int i = 1; i < argc; ++i) {
        const std::string k = argv[i];
        const bool has_value = i + 1 < argc;
        const auto need = [&](const std::string& what) {
            why = k + " needs " + what;
            return false;
        };
        // A number flag: refused with its range and what was given.
        const auto number = [&](auto& out, auto lo, auto hi) {
            const std::string v = has_value ? argv[++i] : "";
            return parse_int(v, out, decltype(out + 0)(lo), decltype(out + 0)(hi)) ||
                   need(eng::arg_range_text(lo, hi, v));
        };
        if (k == "--fullscreen") {
            a.fullscreen = true;
        } else if (k == "--autoplay") {
            a.autoplay = true;
        } else if (k == "--scene") {
            if (!has_value) return need("a scene name");
            a.scene = argv[++i];
        } else if (k == "--mode") {
            if (!has_value) return need("a mode name");
            a.mode = argv[++i];
        } else if (k == "--level") {
            if (!number(a.level, 0, eng::kMaxLevelArg)) return false;
        } else if (k == "--weapon") {
            if (!number(a.weapon, 0, eng::kMaxWeaponArg)) return false;
        } else if (k == "--data-dir") {
            if (!has_value) return need("a folder");
            a.data_dir = argv[++i];
        } else if (k == "--screenshot") {
            if (!has_value) return need("a file name");
            a.screenshot = argv[++i];
        } else if (k == "--fps") {
            if (!number(a.fps, 0, 1000)) return false; // 0: unlimited
        } else if (k == "--frames") {
            if (!number(a.frames, 1, 1000000)) return false;
        } else if (k == "--seed") {
            if (!number(a.seed, 0LL, eng::kMaxSeedArg)) return false;
        } else if (k == "--size") {
            if (!has_value) return need("WxH");
            const std::string v = argv[++i];
            const auto x = v.find('x');
            if (x == std::string::npos || !parse_int(v.substr(0, x), a.width, 1, 16384) ||
                !parse_int(v.substr(x + 1), a.height, 1, 16384))
                return need("WxH, e.g. 1280x720");
        } else {
            why = "unknown argument '" + k + "'";
            return false;
        }
    }
    if (!a.scene.empty() && !a.mode.empty()) {
        why = "--scene and --mode exclude each other";
        return false;
    }
    if (a.mode.empty() != (a.level < 0)) {
        why = "--mode and --level go together";
        return false;
    }
    return true;
}

// --autoplay: the bot plays each mission from its first frame until the end dialog shows; the
// menus, the pause dialog and the end dialog are left to whoever watches.
class Autoplay {
public:
    explicit Autoplay(uint64_t seed) : bot_(seed) {}
    void before_frame(eng::Engine& engine, double dt) {
        SceneUIManager* screen = SceneUIManager::instance.get();
        if (screen != screen_.get()) {
            screen_ = SceneUIManager::instance;
            bot_.reset(); // a new mission: what the bot learned of the last one does not hold
        }
        if (screen && !screen->end_shown()) bot_.think(engine, dt);
    }

private:
    Bot bot_;
    eng::Handle<SceneUIManager> screen_;
};

// What the frames need once the game has booted, held together so the browser build can keep
// it past main (the page calls each frame after main has returned). Members go in reverse:
// the loop, then the game, then the window.
struct Running {
    Args args;
    bool capture = false;
    std::unique_ptr<eng::Platform> platform;
    std::unique_ptr<eng::Game> game;
    eng::RenderSystem* render = nullptr;
    std::optional<eng::WindowLoop> loop;
    std::optional<Autoplay> autoplay;
    eng::FrameLimiter limiter{0};
    double last = 0, fps_clock = 0;
    int frames = 0, fps_frames = 0;
};

// One turn of the frame loop; the exit code once the run is over.
std::optional<int> run_frame(Running& r) {
    eng::RenderSystem& render = *r.render;
    if (r.loop->quit()) {
        r.platform->run_quit_hooks();
        return 0;
    }
    // The screenshot's frame is drawn straight into the picture (the window is hidden).
    if (r.capture && r.frames + 1 >= r.args.frames) render.renderer().capture_next_frame();
    const double now = r.platform->now_seconds();
    // Fixed steps when capturing, so a screenshot is the same on every machine, and for the
    // bot.
    const bool fixed = r.capture || r.autoplay;
    const eng::WindowLoop::Step ran = r.loop->step(fixed ? 1.0 / 60 : now - r.last, r.capture);
    r.last = now; // time spent away from the window is not played
    if (ran == eng::WindowLoop::Step::Paused) {
        r.platform->sleep_seconds(0.05);
        return std::nullopt;
    }
    if (r.frames == 0) {
        eng::startup_mark("first frame");
#ifdef __EMSCRIPTEN__
        MAIN_THREAD_EM_ASM({ Module.firstFrameAt = performance.now(); });
#endif
    }
    ++r.frames, ++r.fps_frames;
    if (r.capture && r.frames >= r.args.frames) {
        const eng::Bitmap picture = render.renderer().take_capture();
        if (picture.empty())
            eng::log_error("sniper: no picture of the last frame for ", r.args.screenshot);
        const bool ok = !picture.empty() && eng::write_png(picture, r.args.screenshot);
        if (ok) eng::log_info("sniper: wrote ", r.args.screenshot);
        eng::startup_mark("screenshot");
        r.platform->run_quit_hooks();
        return ok ? 0 : 1;
    }
    if (now - r.fps_clock >= 5.0) {
        eng::log_info("sniper: ", r.fps_frames / (now - r.fps_clock), " frames/s, ",
                      render.frame_stats().draw_calls, " draw calls");
        r.fps_clock = now;
        r.fps_frames = 0;
    }
    r.platform->sleep_seconds(r.limiter.delay(r.platform->now_seconds()));
    return std::nullopt;
}

#ifdef __EMSCRIPTEN__
// The page's view of the running game, read by the browser test and the page's benchmark (see
// tests/web): which scene runs, how many frames were drawn, where a named button is.
Running* g_running = nullptr;
#endif

int usage(const std::string& why) {
    std::fprintf(stderr,
                 "sniper: %s\nusage: sniper [--scene NAME | --mode M --level N [--weapon K]] "
                 "[--data-dir D] [--size WxH] "
                 "[--fullscreen] [--fps N] [--seed S] [--screenshot FILE [--frames N]] "
                 "[--autoplay]\n",
                 why.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    eng::startup_mark("main");
    auto r = std::make_unique<Running>();
    Args& args = r->args;
    std::string why;
    if (!parse(argc, argv, args, why)) return usage(why);

    r->capture = !args.screenshot.empty();
    const bool capture = r->capture;
    // A second copy on the same data directory is refused before it opens a window.
    std::string error;
    const std::filesystem::path data_dir =
        args.data_dir.empty() ? eng::default_data_dir() : std::filesystem::path(args.data_dir);
    std::shared_ptr<eng::DataDirLock> data_lock;
    if (!data_dir.empty()) {
        data_lock = eng::DataDirLock::acquire(data_dir, error);
        if (!data_lock) {
            std::fprintf(stderr, "sniper: %s\n", error.c_str());
            return 1;
        }
    }
    // The sounds start rendering on worker threads while the window opens.
    std::shared_ptr<eng::EarlyStart> early = eng::start_early();
    r->platform = eng::make_sdl_platform();
    eng::Platform* platform = r->platform.get();
    if (!platform->open_window({.title = "Sniper",
                                .width = args.width,
                                .height = args.height,
                                .fullscreen = args.fullscreen,
                                .vsync = !capture && args.fps == 60,
                                .hidden = capture})) {
        std::fprintf(stderr,
                     "sniper: no display or GPU for a window with OpenGL ES 3.0 or OpenGL 3.3\n");
        return 3;
    }
    eng::startup_mark("window");

    bool gpu_failed = false;
    eng::BootOptions opt{.data_dir = data_dir,
                         .headless = false,
                         .platform = platform,
                         .early = std::move(early),
                         .data_lock = std::move(data_lock)};
    if (args.seed >= 0) opt.seed = uint64_t(args.seed);
    if (const char* inject = std::getenv("SNIPER_INJECT_SHADER_ERROR"))
        opt.inject_shader_error = inject;
    r->game = eng::boot(opt, error, &gpu_failed);
    if (!r->game) {
        std::fprintf(stderr, "sniper: %s\n", error.c_str());
        return gpu_failed ? 3 : 1;
    }
    eng::Game* game = r->game.get();
    eng::Engine& engine = *game->engine;

    std::string scene = args.scene;
    if (!args.mode.empty()) {
        const eng::MissionStartHook& hook = eng::mission_start_hook();
        if (!hook) return usage("--mode needs the mission module, which this build does not have");
        if (!hook(engine, {.mode = args.mode, .level = args.level, .weapon = args.weapon}, scene,
                  error))
            return usage(error);
    }
    // No scene asked for: the one with the lowest build index, the menu.
    if (scene.empty() && !game->content->scenes().empty()) {
        const auto& all = game->content->scenes();
        scene = std::min_element(all.begin(), all.end(), [](const auto& a, const auto& b) {
                    return a.build_index < b.build_index;
                })->name;
    }
    if (game->content->scene_index(scene) < 0) return usage("unknown scene '" + scene + "'");
    if (!engine.load_scene_now(scene, &error)) {
        std::fprintf(stderr, "sniper: %s\n", error.c_str());
        return 1;
    }
    eng::startup_mark("scene");

    r->render = &eng::RenderSystem::of(engine);
    platform->add_quit_hook([&engine] { engine.send_quit(); });

    r->loop.emplace(*platform, engine, r->render);
    if (args.autoplay) {
        r->autoplay.emplace(args.seed >= 0 ? uint64_t(args.seed) : 1);
        r->loop->before_frame(
            [&r = *r, &engine](double dt) { r.autoplay->before_frame(engine, dt); });
    }
    r->limiter = eng::FrameLimiter(capture ? 0 : args.fps);
    r->last = platform->now_seconds();
    r->fps_clock = r->last;
#ifdef __EMSCRIPTEN__
    // The browser calls each frame at the display's rate; main returns and the page goes on.
    // When the game quits, the page says so (there is no window to close).
    g_running = r.release();
    MAIN_THREAD_EM_ASM({ Module.gameRunning = true; });
    emscripten_set_main_loop_arg(
        [](void* arg) {
            auto* running = static_cast<Running*>(arg);
            if (const std::optional<int> rc = run_frame(*running)) {
                emscripten_cancel_main_loop();
                MAIN_THREAD_EM_ASM(
                    {
                        if (Module.onGameExit) Module.onGameExit($0);
                    },
                    *rc);
            }
        },
        g_running, 0, 0);
    return 0;
#else
    for (;;)
        if (const std::optional<int> rc = run_frame(*r)) return *rc;
#endif
}

#ifdef __EMSCRIPTEN__
extern "C" {
// The current scene's name ("" before the game runs).
EMSCRIPTEN_KEEPALIVE const char* sniper_scene() {
    return g_running && g_running->game ? g_running->game->engine->scene().name().c_str() : "";
}
EMSCRIPTEN_KEEPALIVE int sniper_frames() {
    return g_running ? g_running->frames : 0;
}
// The last drawn frame's counts, as JSON: draw calls, objects, triangles, shadow casters.
EMSCRIPTEN_KEEPALIVE const char* sniper_frame_stats() {
    static std::string out;
    if (!g_running || !g_running->render) return "{}";
    const eng::FrameStats& f = g_running->render->frame_stats();
    out = "{\"draw_calls\":" + std::to_string(f.draw_calls) +
          ",\"objects\":" + std::to_string(f.objects) +
          ",\"triangles\":" + std::to_string(f.triangles) +
          ",\"shadow_casters\":" + std::to_string(f.shadow_casters) +
          ",\"shadow_reused\":" + (f.shadow_reused ? "true" : "false") + "}";
    return out.c_str();
}
// "x y": the centre of the named UI node in canvas pixels; "" when it is not on screen.
EMSCRIPTEN_KEEPALIVE const char* sniper_ui_point(const char* name) {
    static std::string out;
    out.clear();
    eng::UiService* ui =
        g_running && g_running->game ? g_running->game->engine->service<eng::UiService>() : nullptr;
    if (const auto p = ui && name ? ui->window_point_of(name) : std::nullopt)
        out = std::to_string(p->x) + " " + std::to_string(p->y);
    return out.c_str();
}
}
#endif
