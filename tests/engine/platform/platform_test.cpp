/*
 * Exercises the link filter, the headless platform, the frame limiter and the SDL platform without
 * needing a visible window or a real sound device. The headless tests push events in and pull
 * audio out by hand, then check the state the platform derives from them. The limiter is handed
 * its clock as plain numbers, so its schedule can be checked without sleeping. The SDL window test
 * asks for offscreen and dummy drivers, and is skipped where no window can be opened.
 */
#include "engine/core/log.h"
#include "engine/platform/frame_limiter.h"
#include "engine/platform/headless_platform.h"
#include "engine/platform/sdl_platform.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace eng {
namespace {

TEST(Url, OnlyWebAndStoreLinksWithoutControlCharactersPass) {
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://example.org/game", true},
        {"http://example.org", true},
        {"market://details?id=com.studio.sniper", true},
        {"https://", false}, // scheme only
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"HTTPS://example.org", false}, // we only accept the canonical spelling
        {"https://a.org/ b", false},    // a space could split arguments elsewhere
        {"https://a.org/\nrm -rf", false},
        {"-https://a.org", false}, // could read as an option to xdg-open
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(url_allowed(c.url), c.ok) << c.url;
}

TEST(Url, RefusedLinkIsLoggedAndNotLaunched) {
    LogCapture log;
    EXPECT_FALSE(launch_url("ftp://example.org/file"));
    EXPECT_TRUE(log.contains("refused to open link"));

    HeadlessPlatform p;
    // The headless platform applies the same kind of refusal but records accepted links instead of
    // launching them. One refused and one accepted call must therefore leave exactly one entry.
    EXPECT_FALSE(p.open_url("file:///tmp/x"));
    EXPECT_TRUE(p.open_url("market://details?id=x"));
    ASSERT_EQ(p.opened_urls().size(), 1u);
    EXPECT_EQ(p.opened_urls()[0], "market://details?id=x");
}

TEST(Headless, EventsFocusAndQuitFollowTheQueue) {
    HeadlessPlatform p;
    ASSERT_TRUE(p.open_window({.width = 640, .height = 360}));
    EXPECT_EQ(p.drawable_width(), 640);

    p.push_event(KeyEvent{"space", true});
    p.push_event(WindowFocusEvent{false});
    p.push_event(WindowResizedEvent{0, 0}); // minimised
    EventList ev;
    p.poll_events(ev);
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(std::get<KeyEvent>(ev[0]).name, "space");
    EXPECT_TRUE(p.paused());
    EXPECT_EQ(p.drawable_width(), 0);

    // Turning the option off lifts the pause at once, although focus has not returned and no
    // further poll has run.
    p.set_pause_on_focus_loss(false);
    EXPECT_FALSE(p.paused());
    EXPECT_FALSE(p.quit_requested());

    // Emptied first so that leftovers from the first poll cannot be mistaken for events delivered
    // again.
    ev.clear();
    p.poll_events(ev);
    EXPECT_TRUE(ev.empty()); // each event is delivered once

    p.push_event(QuitEvent{});
    p.poll_events(ev);
    EXPECT_TRUE(p.quit_requested());
}

TEST(Headless, QuitHooksRunOnceInOrder) {
    HeadlessPlatform p;
    std::string order;
    p.add_quit_hook([&] { order += "a"; });
    p.add_quit_hook([&] { order += "b"; });
    p.run_quit_hooks();
    // The second run must add nothing; otherwise the order would read "abab".
    p.run_quit_hooks();
    EXPECT_EQ(order, "ab");
}

TEST(Headless, AudioIsPulledThroughTheCallback) {
    HeadlessPlatform p;
    // Eight floats hold four stereo frames. Pulling before a callback is installed reports
    // failure.
    float buf[8] = {};
    EXPECT_FALSE(p.pull_audio(buf, 4));
    int frames_seen = 0;
    ASSERT_TRUE(p.open_audio({}, [&](float* lr, int frames) {
        frames_seen += frames;
        // Samples are interleaved, left at 2i and right at 2i + 1. The last frame, i = 3, fills
        // slots 6 and 7, so checking buf[7] shows that the whole buffer was written.
        for (int i = 0; i < frames; ++i)
            lr[2 * i] = lr[2 * i + 1] = 0.5f;
    }));
    EXPECT_EQ(p.audio_sample_rate(), 48000);
    ASSERT_TRUE(p.pull_audio(buf, 4));
    EXPECT_EQ(frames_seen, 4);
    EXPECT_FLOAT_EQ(buf[7], 0.5f);
    p.close_audio();
    EXPECT_EQ(p.audio_sample_rate(), 0);
}

TEST(FrameLimiter, HoldsTheAverageRateAndRecoversFromAStall) {
    FrameLimiter lim(60);
    const double period = 1.0 / 60;
    double now = 0;
    EXPECT_EQ(lim.delay(now), 0); // the first frame starts the schedule
    // Frames that take 5 ms each wait out the rest of their 16.7 ms.
    for (int i = 0; i < 10; ++i) {
        // The clock moves by 5 ms of work, the limiter answers with about 11.67 ms, and adding
        // that to the clock stands for the sleep. Ten rounds land on ten whole periods, so no
        // drift builds up.
        now += 0.005;
        const double d = lim.delay(now);
        EXPECT_NEAR(d, period - 0.005, 1e-9);
        now += d;
    }
    EXPECT_NEAR(now, 10 * period, 1e-9);
    // A sleep that overshot by 3 ms is taken back on the next frame.
    now += 0.003 + 0.005;
    // 3 ms of overshoot and 5 ms of work leave about 8.67 ms, because the wait is measured from
    // the schedule and not from the moment of waking.
    EXPECT_NEAR(lim.delay(now), period - 0.008, 1e-9);
    now = 100; // a long stall: no burst of zero-wait frames afterwards
    EXPECT_EQ(lim.delay(now), 0);
    // The stall restarted the schedule at 100, so the next frame is due one period after that.
    EXPECT_NEAR(lim.delay(now + 0.001), period - 0.001, 1e-9);

    for (int fps : {30, 120}) {
        FrameLimiter l(fps);
        l.delay(0);
        // No time passes between the two calls, so the second returns a whole period: about 33.3
        // ms at 30 and 8.33 ms at 120.
        EXPECT_NEAR(l.delay(0), 1.0 / fps, 1e-9);
    }
    // A rate of 0 means no limit, so even the second call asks for no wait.
    FrameLimiter unlimited(0);
    unlimited.delay(0);
    EXPECT_EQ(unlimited.delay(0), 0);
}

// Names are lowercased, apart from "AC Back", SDL's name for the Android back button, which is
// folded into "escape" so one binding covers both.
TEST(Sdl, KeyNamesAreLowercase) {
    struct Case {
        const char* sdl;
        const char* ours;
    } cases[] = {{"A", "a"},
                 {"Space", "space"},
                 {"Left Shift", "left shift"},
                 {"Return", "return"},
                 {"Escape", "escape"},
                 {"AC Back", "escape"},
                 {"F11", "f11"},
                 {"Right Ctrl", "right ctrl"},
                 {"Up", "up"},
                 {"7", "7"}};
    for (const auto& c : cases)
        EXPECT_EQ(key_name_from_sdl(c.sdl), c.ours);
}

TEST(Sdl, OffscreenWindowGetsAContextAndTheDummyAudioDevice) {
    // The final 0 keeps a driver already chosen in the environment. Both variables are set before
    // the platform is made, so that SDL sees them when it starts up.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto p = make_sdl_platform();
    if (!p->open_window({.width = 320, .height = 200, .hidden = true}))
        GTEST_SKIP() << "no GL context can be made here";
    EXPECT_TRUE(p->has_window());
    EXPECT_NE(p->graphics().api, GraphicsApi::None);
    EXPECT_FALSE(p->graphics().version.empty());
    EXPECT_EQ(p->drawable_width(), 320);
    EXPECT_EQ(p->drawable_height(), 200);
    EventList ev;
    p->poll_events(ev);
    p->swap_buffers();
    EXPECT_GT(p->now_seconds(), 0);

    ASSERT_TRUE(p->open_audio({}, [](float*, int) {}));
    EXPECT_EQ(p->audio_sample_rate(), 48000);
    p->close_audio();
}

} // namespace
} // namespace eng
