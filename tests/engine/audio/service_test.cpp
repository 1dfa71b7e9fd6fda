// AudioService: source lifecycle, refusals, the clock (following time and frozen), queue
// overflow, voice limits, and the engine frame phase.
#include "engine/audio/audio_service.h"

#include "engine/audio/sound_library.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using eng::AudioService;
using eng::SourceId;

// One 60 Hz frame, which is 800 mixed frames at 48 kHz.
constexpr double kFrame = 1.0 / 60;

eng::AudioClip dc(const char* name, size_t frames, float v = 0.5f) {
    return eng::make_clip(name, std::vector<float>(frames, v));
}

// A headless service with a tap that keeps everything mixed.
struct Service : ::testing::Test {
    // Small limits, but well above what the fixture's tests use, so queue overflow and busy voices
    // stay out of them; those have tests with their own services.
    eng::AudioServiceDesc desc() const {
        return {.mixer = {.voices = 16, .sources = 16, .command_capacity = 256}};
    }
    std::unique_ptr<AudioService> audio = std::make_unique<AudioService>(desc());
    // Interleaved stereo since the service began. Mixing is the only thing that moves the clock,
    // so index i / 2 is also the clock frame of a sample.
    std::vector<float> mixed;
    void SetUp() override { tap(); }
    // The lambda keeps this fixture's address and appends to mixed on each mix, so a test sees one
    // continuous recording across any number of advance() calls.
    void tap() {
        audio->set_tap(
            [this](const float* lr, size_t n) { mixed.insert(mixed.end(), lr, lr + 2 * n); });
    }
    // The result counts from the start of the recording, not from the frame given, so it can be
    // compared directly with a clock time.
    size_t first_sound(size_t from = 0) const {
        for (size_t i = from; i < mixed.size() / 2; ++i)
            if (mixed[2 * i] != 0) return i;
        return SIZE_MAX;
    }
};

TEST_F(Service, PlayIsPlayingUntilTheClipEnds) {
    SourceId s = audio->create_source();
    // 2400 frames last 50 ms: the first advance() of 30 ms ends inside the clip and the second, at
    // 60 ms, is past it. That same call must also give the voice back.
    ASSERT_TRUE(audio->set_clip(s, dc("beep", 2400))); // 50 ms
    ASSERT_TRUE(audio->play(s));
    EXPECT_TRUE(audio->is_playing(s)); // at once, before any mixing
    audio->advance(0.03);
    EXPECT_TRUE(audio->is_playing(s));
    audio->advance(0.03);
    EXPECT_FALSE(audio->is_playing(s));
    EXPECT_EQ(audio->voices_in_use(), 0u);
}

TEST_F(Service, StopPauseAndUnpause) {
    SourceId s = audio->create_source();
    audio->set_clip(s, dc("long", 48000));
    audio->play(s);
    audio->advance(0.1);
    // A paused source keeps its voice but does not count as playing. The answers change with no
    // advance() in between, so they come from the service's own state and not from the mixer.
    audio->pause(s);
    EXPECT_FALSE(audio->is_playing(s));
    EXPECT_TRUE(audio->is_paused(s));
    audio->unpause(s);
    EXPECT_TRUE(audio->is_playing(s));
    audio->stop(s);
    EXPECT_FALSE(audio->is_playing(s)); // at once, before the mixer confirms
    audio->advance(0.05);
    // The source reads as stopped straight away, but its voice slot is only free once the mixer
    // has run and reported the end.
    EXPECT_EQ(audio->voices_in_use(), 0u);
}

TEST_F(Service, OneShotsRingOverARestartAndADifferentClipCutsThem) {
    SourceId s = audio->create_source();
    auto music = dc("music", 48000), click = dc("click", 48000);
    audio->set_clip(s, music);
    audio->play(s);
    eng::VoiceId shot = audio->play_one_shot(s, click, 0.5f);
    ASSERT_TRUE(shot);
    // The old main voice ends and a new one takes its place, so after mixing two voices remain:
    // the new main one and the one-shot.
    audio->play(s); // restarts the main voice only
    audio->advance(0.01);
    EXPECT_TRUE(audio->voice_playing(shot));
    EXPECT_EQ(audio->voices_in_use(), 2u);
    audio->set_clip(s, music); // the same clip: nothing changes
    EXPECT_TRUE(audio->voice_playing(shot));
    // Clearing the clip also cuts the one-shot, although the one-shot was started with a clip of
    // its own.
    audio->set_clip(s, nullptr); // cleared: everything on the source stops
    EXPECT_FALSE(audio->voice_playing(shot));
    EXPECT_FALSE(audio->is_playing(s));
}

TEST_F(Service, RefusedInputsAreLoggedAndChangeNothing) {
    SourceId s = audio->create_source();
    audio->set_clip(s, dc("ok", 100));
    // Creating and destroying a source leaves an id that looks real but no longer names a live
    // source, unlike the empty SourceId{} tried further down.
    SourceId stale = audio->create_source();
    audio->destroy_source(stale);
    // The call returns whether the service accepted the input, so each one must give false, and
    // log is a piece of text that the refusal has to contain.
    struct Case {
        const char* what;
        std::function<bool()> call;
        const char* log;
    };
    const Case cases[] = {
        {"zero-length clip", [] { return eng::make_clip("empty", {}) != nullptr; }, "zero-length"},
        {"NaN sample", [] { return eng::make_clip("nan", {NAN}) != nullptr; }, "finite"},
        {"NaN volume", [&] { return audio->set_volume(s, NAN); }, "set_volume refused"},
        {"negative pitch", [&] { return audio->set_pitch(s, -1); }, "negative pitch"},
        {"NaN pitch", [&] { return audio->set_pitch(s, NAN); }, "set_pitch refused"},
        {"missing clip name", [&] { return audio->set_clip(s, "no_such_sound"); },
         "no clip named 'no_such_sound'"},
        {"NaN one-shot scale",
         [&] { return bool(audio->play_one_shot(s, audio->source_clip(s), NAN)); }, "volume scale"},
        {"one-shot without clip", [&] { return bool(audio->play_one_shot(s, nullptr)); },
         "no clip"},
        {"stale source", [&] { return audio->play(stale); }, "stale"},
        {"empty id", [&] { return audio->set_volume(SourceId{}, 1); }, "stale or empty"},
        {"zero min distance", [&] { return audio->set_min_distance(s, 0); }, "not above 0"},
        {"NaN position",
         [&] {
             return audio->set_position(s, {NAN, 0, 0});
         },
         "set_position refused"},
        {"NaN schedule", [&] { return audio->play_scheduled(s, NAN); }, "not a number"},
        {"NaN listener",
         [&] {
             return audio->set_listener({0, NAN, 0}, eng::identity_quat());
         },
         "set_listener"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a line logged by an earlier refusal cannot satisfy a
        // later one.
        eng::LogCapture log;
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_TRUE(log.contains(c.log)) << c.what;
    }
    // Volume and pitch still hold their defaults and the clip is the one set at the top, so no
    // refused setter stored its value before failing.
    EXPECT_EQ(audio->params(s)->volume, 1.0f);
    EXPECT_EQ(audio->params(s)->pitch, 1.0f);
    EXPECT_EQ(audio->source_clip(s)->name, "ok");
    // Nothing was started by the refused calls.
    EXPECT_EQ(audio->voices_in_use(), 0u);
    eng::LogCapture log;
    // A live source that was never given a clip: play() is refused for the missing clip, not for
    // the id.
    SourceId bare = audio->create_source();
    EXPECT_FALSE(audio->play(bare));
    EXPECT_TRUE(log.contains("no clip"));
}

TEST_F(Service, PitchZeroAllowedAndLargePitchCapped) {
    SourceId s = audio->create_source();
    // Zero is valid because it holds a voice in place, while negative pitch is refused. Too high a
    // pitch is accepted and lowered to the cap, so the caller still gets true.
    EXPECT_TRUE(audio->set_pitch(s, 0));
    EXPECT_TRUE(audio->set_pitch(s, 100));
    EXPECT_EQ(audio->params(s)->pitch, AudioService::kMaxPitch);
}

TEST_F(Service, ScheduledPlayLandsOnTheExactFrameOfTheClock) {
    SourceId s = audio->create_source();
    audio->set_clip(s, dc("shot", 100));
    audio->advance(0.1);
    // The clock stands at 0.1 s, so the target is 0.1371 * 48000 = 6580.8, which rounds to frame
    // 6581. That lies inside the third 800-frame advance() after this one, between 6400 and 7200.
    const double at = audio->dsp_time() + 0.0371; // not on any block or frame-time edge
    audio->play_scheduled(s, at);
    EXPECT_TRUE(audio->is_playing(s)); // waiting for its time counts as playing
    for (int i = 0; i < 10; ++i)
        audio->advance(kFrame);
    EXPECT_EQ(first_sound(), size_t(std::llround(at * 48000)));
}

TEST_F(Service, ClockFollowsTimeOrStandsStillWhenFrozen) {
    // Sixty steps of 1/60 s have to give one whole second, so the small rounding of each step must
    // not add up to lost or extra frames.
    for (int i = 0; i < 60; ++i)
        audio->advance(kFrame);
    EXPECT_NEAR(audio->dsp_time(), 1.0, 1e-9);
    SourceId s = audio->create_source();
    audio->set_clip(s, dc("shot", 100));
    audio->set_clock_frozen(true);
    audio->play(s);
    // The recording must not grow while frozen: advance() mixes nothing at all, rather than mixing
    // silence.
    const size_t before = mixed.size();
    for (int i = 0; i < 30; ++i)
        audio->advance(kFrame);
    EXPECT_EQ(audio->dsp_time(), 1.0);
    EXPECT_EQ(mixed.size(), before); // nothing mixed, nothing heard
    EXPECT_TRUE(audio->is_playing(s));
    audio->set_clock_frozen(false);
    audio->advance(kFrame);
    EXPECT_NEAR(audio->dsp_time(), 1.0 + kFrame, 1e-4); // no jump for the frozen time
    // Frame 48000 is the first one mixed after the freeze, so the play() issued while frozen
    // waited and then began with no gap.
    EXPECT_EQ(first_sound(), 48000u);
}

TEST_F(Service, DeviceCallbackMixesOrWritesSilenceWhileFrozen) {
    SourceId s = audio->create_source();
    audio->set_clip(s, dc("tone", 48000));
    audio->play(s);
    // This test never calls advance(), so the staged clip and play commands have to be handed to
    // the mixer by hand before the callback can render them.
    audio->flush();
    auto cb = audio->device_callback();
    // Filled with a value the mixer cannot produce, so a callback that left the buffer untouched
    // would be noticed.
    std::vector<float> out(2 * 256, 9.0f);
    audio->set_clock_frozen(true);
    cb(out.data(), 256);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(audio->dsp_time(), 0.0);
    audio->set_clock_frozen(false);
    cb(out.data(), 256);
    EXPECT_EQ(out[0], 0.5f);
    // Only the second callback counts: the frozen one wrote its silence without moving the clock.
    EXPECT_EQ(audio->mixer().frames_mixed(), 256u);
}

TEST(ServiceQueue, OverflowKeepsCommandsForTheNextMix) {
    // 64 voices are enough for all 40 one-shots, so the 8-command queue is the only limit this
    // test meets.
    AudioService audio({.mixer = {.voices = 64, .sources = 8, .command_capacity = 8}});
    SourceId s = audio.create_source();
    // Kept tiny so that 40 voices together reach only 0.04. The output clamp stays out of play and
    // the sum below can account for each voice.
    auto clip = dc("tick", 4800, 0.001f);
    std::vector<eng::VoiceId> voices;
    for (int i = 0; i < 40; ++i)
        voices.push_back(audio.play_one_shot(s, clip));
    eng::LogCapture log;
    // Fills the queue with what fits, logs that it is full and keeps the rest staged in the
    // service; later mixes make room for it.
    audio.flush();
    EXPECT_TRUE(log.contains("command queue full"));
    EXPECT_GT(audio.staged_commands(), 0u);
    double sum = 0; // each voice adds 0.001 per frame for its 4800 frames
    audio.set_tap([&](const float* lr, size_t n) {
        for (size_t i = 0; i < n; ++i)
            sum += lr[2 * i];
    });
    // 30 steps of 10 ms give 14400 frames, three times the clip length, which leaves time for
    // voices whose commands had to wait.
    for (int i = 0; i < 30; ++i)
        audio.advance(0.01);
    EXPECT_EQ(audio.staged_commands(), 0u);
    // 40 * 4800 * 0.001 = 192. A lost or shortened voice would lower the sum; one lost voice costs
    // 4.8.
    EXPECT_NEAR(sum, 40 * 4800 * 0.001, 0.01); // every voice played, whole
    for (auto v : voices)
        EXPECT_FALSE(audio.voice_playing(v));
    EXPECT_EQ(audio.voices_in_use(), 0u);
}

TEST(ServiceVoices, AllVoicesBusyRefusesWithALogLineAndFreesAsTheyEnd) {
    AudioService audio({.mixer = {.voices = 4, .sources = 4}});
    SourceId s = audio.create_source();
    // 480 frames last 10 ms, so the single 20 ms advance() below ends all four voices and frees
    // their slots.
    auto clip = dc("tick", 480);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(audio.play_one_shot(s, clip));
    eng::LogCapture log;
    EXPECT_FALSE(audio.play_one_shot(s, clip));
    EXPECT_TRUE(log.contains("voices busy"));
    audio.advance(0.02);
    EXPECT_TRUE(audio.play_one_shot(s, clip));
}

TEST(ServiceVoices, PlayAtPointReleasesItsSourceWhenDone) {
    // Two sources cover exactly one round of two calls. Later rounds only succeed if the sources
    // taken by the earlier round were given back after their 10 ms clips ended.
    AudioService audio({.mixer = {.voices = 4, .sources = 2}});
    auto clip = dc("boom", 480);
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(audio.play_at_point(clip, {0, 0, 10})) << round;
        ASSERT_TRUE(audio.play_at_point(clip, {0, 0, 20})) << round;
        audio.advance(0.02);
    }
}

TEST_F(Service, DestroyedSourceKeepsItsClipUntilTheMixerLetsGo) {
    // Watches the clip without keeping it alive. Once the block ends the test holds no reference,
    // so whatever still owns the clip is inside the service.
    std::weak_ptr<const eng::ClipData> weak;
    {
        auto clip = dc("temp", 48000);
        weak = clip;
        SourceId s = audio->create_source();
        audio->set_clip(s, clip);
        audio->play(s);
        audio->advance(0.01);
        audio->destroy_source(s);
        // The id dies at once, although the voice it started has not ended yet.
        EXPECT_FALSE(audio->valid(s));
    }
    EXPECT_FALSE(weak.expired()); // the voice may still be read by the mixer
    // This mix carries out the stop and reports the voice's end, after which the service drops the
    // last reference.
    audio->advance(0.01);
    EXPECT_TRUE(weak.expired());
}

TEST_F(Service, SpatialSourceFollowsListenerAndPanInTheMix) {
    SourceId s =
        audio->create_source({.spatial_blend = 1, .min_distance = 1, .position = {5, 0, 0}});
    audio->set_clip(s, dc("hum", 48000));
    audio->play(s);
    audio->advance(0.01);
    // Takes the last frame of the mix: a gain change ramps over the first frames, and by frame 480
    // it has settled.
    const size_t i = mixed.size() / 2 - 1;
    // The far ear keeps a fifth of the near ear's level, so the right side is about 5 times
    // louder; 4 leaves a margin.
    EXPECT_GT(mixed[2 * i + 1], mixed[2 * i] * 4);         // on the right
    audio->set_listener({5, 0, -5}, eng::identity_quat()); // now straight ahead, 5 m
    audio->advance(0.01);
    const size_t j = mixed.size() / 2 - 1;
    EXPECT_NEAR(mixed[2 * j], mixed[2 * j + 1], 1e-6);
    // At 5 m with a minimum distance of 1 the gain is 1 / 5, so a level of 0.5 comes out as 0.1 on
    // both sides.
    EXPECT_NEAR(mixed[2 * j], 0.5f / 5, 1e-4);
}

TEST_F(Service, SameCallsGiveTheSameSamples) {
    // Changes pitch and adds a one-shot at fixed steps, so the order and timing of commands count
    // as well as the mixing. The tap refers to the local vector, so the service must not mix again
    // once this returns.
    auto run = [](AudioService& a) {
        std::vector<float> out;
        a.set_tap([&](const float* lr, size_t n) { out.insert(out.end(), lr, lr + 2 * n); });
        SourceId s = a.create_source({.pitch = 1.3f, .pan = 0.2f, .loop = true});
        a.set_clip(s, eng::make_clip("saw", {0, 0.25f, 0.5f, -0.5f, -0.25f}));
        a.play(s);
        for (int i = 0; i < 20; ++i) {
            if (i == 7) a.set_pitch(s, 0.6f);
            if (i == 11) a.play_one_shot(s, a.source_clip(s), 0.3f);
            a.advance(kFrame);
        }
        return out;
    };
    AudioService a, b;
    EXPECT_EQ(run(a), run(b));
}

// Sounds rendered in the background: every lookup waits for its recipe and gets the clip a
// blocking load gives; a clip added under a recipe's name wins over it; frames take the
// rest in once it is all rendered.
TEST(ServiceSounds, BackgroundLoadAnswersLookupsAsABlockingLoadDoes) {
    const std::string folder = std::string(SNIPER_CONTENT_DIR) + "/sounds";
    AudioService blocking;
    // The blocking count is of loaded clips and the background count is of started recipes, so the
    // two can only match if every shipped recipe is good.
    const int n = blocking.load_sounds(folder);
    ASSERT_GT(n, 10);

    // The engine is needed because its frame() is what takes finished sounds in once the direct
    // lookups are done.
    eng::Engine engine;
    auto& audio = engine.add_service(std::make_unique<AudioService>());
    EXPECT_EQ(audio.start_loading_sounds(folder), n);
    EXPECT_TRUE(audio.sounds_loading());
    const eng::AudioClip music = audio.find_clip("music_menu");
    ASSERT_TRUE(music);
    EXPECT_EQ(music->samples, blocking.find_clip("music_menu")->samples);
    // Added while the load is still running. Its 480 frames set it apart, so the check at the end
    // can tell whether the recipe's own result replaced it.
    ASSERT_TRUE(audio.add_clip(dc("ui_click", 480)));
    const SourceId s = audio.create_source();
    EXPECT_TRUE(audio.set_clip(s, "rifle_shot"));
    EXPECT_EQ(audio.source_clip(s)->samples, blocking.find_clip("rifle_shot")->samples);
    while (audio.sounds_loading())
        engine.frame(kFrame);
    EXPECT_EQ(audio.find_clip("ui_click")->frames(), 480u) << "the added clip stays";
    // An added clip takes over the recipe's name instead of adding a second entry, so the name
    // lists stay equal.
    EXPECT_EQ(audio.clip_names(), blocking.clip_names());
    for (const std::string& name : blocking.clip_names())
        if (name != "ui_click") {
            EXPECT_EQ(audio.find_clip(name)->samples, blocking.find_clip(name)->samples) << name;
        }
}

// A load started elsewhere and handed over: what the library took in already comes with it,
// and a clip added afterwards still wins over its recipe.
TEST(ServiceSounds, ALoadStartedElsewhereIsTakenOver) {
    const std::string folder = std::string(SNIPER_CONTENT_DIR) + "/sounds";
    auto lib = std::make_unique<eng::SoundLibrary>();
    const int n = lib->start_folder(folder);
    // Takes this one clip into the library before the service has it; the others may still be
    // rendering during the handover.
    const eng::AudioClip click = lib->wait("ui_click");
    ASSERT_TRUE(click);
    AudioService audio;
    audio.start_loading_sounds(std::move(lib));
    // Compares pointers, not samples: the service must hand out the very clip the library already
    // held, not a second rendering of it.
    EXPECT_EQ(audio.find_clip("ui_click"), click);
    ASSERT_TRUE(audio.add_clip(dc("ui_click", 480)));
    // Blocks until the rest is in, so no frames are needed here. The count then equals n, because
    // the added clip replaced one name.
    audio.finish_loading_sounds();
    EXPECT_FALSE(audio.sounds_loading());
    EXPECT_EQ(int(audio.clip_names().size()), n);
    EXPECT_EQ(audio.find_clip("ui_click")->frames(), 480u);
}

TEST(ServiceEngine, EndFrameAdvancesTheClockByRealFrameTime) {
    eng::Engine engine;
    // The engine takes ownership, and the reference stays usable for as long as the engine lives.
    auto& audio = engine.add_service(std::make_unique<AudioService>());
    EXPECT_EQ(engine.service<AudioService>(), &audio);
    engine.set_time_scale(0); // game time stops; audio keeps running
    for (int i = 0; i < 30; ++i)
        engine.frame(kFrame);
    // 30 frames of 1/60 s make 0.5 s even at time scale 0. The second run of 30 frames must leave
    // the value there, since a frozen clock also ignores real time.
    EXPECT_NEAR(audio.dsp_time(), 0.5, 1e-3);
    audio.set_clock_frozen(true);
    for (int i = 0; i < 30; ++i)
        engine.frame(kFrame);
    EXPECT_NEAR(audio.dsp_time(), 0.5, 1e-3);
}

// The device path: a real audio thread pulls blocks while the main thread plays, stops and
// drops clips. Whatever the interleaving, every voice ends, every clip is released on the
// main thread only after the mixer let go of it, and the clock only moves forward.
TEST(ServiceThreads, AudioThreadMixesWhileTheMainThreadPlaysAndStops) {
    AudioService audio({.mixer = {.voices = 32, .sources = 8, .command_capacity = 64}});
    auto render = audio.device_callback();
    // Both are atomic because the two threads share them: the main thread clears run to end the
    // loop, and blocks lets it see that the device thread is making progress.
    std::atomic<bool> run{true};
    std::atomic<uint64_t> blocks{0};
    std::thread device([&] {
        std::vector<float> out(2 * 128);
        while (run.load()) {
            render(out.data(), 128);
            blocks.fetch_add(1);
        }
    });
    // A looping main voice does not end by itself; only a stop, a restart or a clip change ends
    // it, which is what this test wants to race against the mixer.
    SourceId s = audio.create_source({.loop = true});
    std::vector<std::weak_ptr<const eng::ClipData>> released;
    for (int i = 0; i < 400; ++i) {
        // Lengths run from 64 to 256 frames, half a device block up to two, so voices end inside a
        // block as well as on its edge. The test's own reference is gone after each pass.
        auto clip = dc("c", 64 + size_t(i % 7) * 32);
        released.push_back(clip);
        if (i % 3 == 0) audio.set_clip(s, clip), audio.play(s);
        // May be refused while all 32 voices are busy, depending on how far the device thread has
        // come. The result is not checked, but a refused clip has to be released too.
        audio.play_one_shot(s, clip, 0.1f);
        if (i % 5 == 0) audio.stop(s);
        audio.flush();
    }
    // Ends the last looping voice and then takes the clip off the source; without either step a
    // reference would remain and the final check would fail.
    audio.stop(s);
    audio.set_clip(s, nullptr);
    const uint64_t start = blocks.load();
    // Voices are only given back when the main thread calls flush(), so waiting without it would
    // not finish. The four further blocks make sure the device thread has really mixed after the
    // last stop.
    while (audio.voices_in_use() > 0 || blocks.load() < start + 4) {
        audio.flush();
        std::this_thread::yield();
    }
    run = false;
    // The thread uses run, blocks and the callback by reference, so it must end before they go out
    // of scope. After the join the block count is final as well.
    device.join();
    for (const auto& w : released)
        EXPECT_TRUE(w.expired());
    // The clock must cover the 128-frame blocks that were rendered, with one block of slack.
    EXPECT_GE(audio.dsp_time(), double(blocks.load() - 1) * 128 / 48000);
}

} // namespace
