// Mixer: pitch resampling, scheduling on exact frames, loop, pause, mute, gains, determinism.
#include "engine/audio/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using eng::Mixer;
using eng::MixerCommand;
using eng::SourceParams;

// A constant non-zero value makes every played frame count as sounding, so tests can measure a
// voice's length by counting non-zero output. Samples are interleaved, hence frames times channels
// values.
eng::AudioClip dc_clip(size_t frames, float value = 0.5f, int channels = 1) {
    return eng::make_clip("dc", std::vector<float>(frames * size_t(channels), value), channels);
}

// A mixer with source 0, and helpers to play on it and render whole blocks.
struct MixerFixture : ::testing::Test {
    std::unique_ptr<Mixer> mixer_owner =
        std::make_unique<Mixer>(eng::MixerDesc{.voices = 8, .sources = 4, .command_capacity = 64});
    // Members initialise in declaration order, so this has to stay below mixer_owner. It is a
    // plain alias and dangles when the owner is replaced unless it is taken again, as reset()
    // does.
    Mixer* mp = mixer_owner.get();
    // Gives each row of a table test a new mixer whose clock starts at frame 0. It restores only
    // the local params; a row that needs other values has to call set_params() afterwards.
    void reset() {
        mixer_owner = std::make_unique<Mixer>(
            eng::MixerDesc{.voices = 8, .sources = 4, .command_capacity = 64});
        mp = mixer_owner.get();
        params = {};
    }
    SourceParams params;

    // Sends the whole struct, not one field, so a test changes a field of params and calls this
    // again while its other settings carry over. The command takes effect in a later render().
    void set_params() {
        MixerCommand c;
        c.kind = MixerCommand::Kind::Params;
        c.index = 0;
        c.params = params;
        ASSERT_TRUE(mp->push(c));
    }
    // The default start of -1 lies before any clock value, so the voice begins with the next
    // rendered frame. With main true the voice follows the source's loop flag; with false it is a
    // one-shot that does not.
    void play(const eng::AudioClip& clip, uint32_t voice = 0, int64_t start = -1, bool main = true,
              float scale = 1) {
        MixerCommand c;
        c.kind = MixerCommand::Kind::Play;
        c.index = voice;
        // An arbitrary mark that the end event has to carry back; PitchScalesPlayedLength checks
        // for it.
        c.generation = 7;
        // The command holds a raw pointer, so the test must keep its clip alive for as long as the
        // mixer may render from it.
        c.clip = clip.get();
        c.start_frame = start;
        c.main = main;
        c.volume_scale = scale;
        ASSERT_TRUE(mp->push(c));
    }
    // Renders in blocks as a device would, two floats per frame. The last block is cut to what is
    // left: 1000 frames in blocks of 300 become 300, 300, 300 and 100.
    std::vector<float> render(size_t frames, size_t block = 256) {
        std::vector<float> out(2 * frames);
        for (size_t done = 0; done < frames; done += block)
            mp->render(out.data() + 2 * done, std::min(block, frames - done));
        return out;
    }
    // Looks at the left channel only. Total silence gives SIZE_MAX, which no expected start frame
    // can equal.
    static size_t first_sound(const std::vector<float>& lr) {
        for (size_t i = 0; i < lr.size() / 2; ++i)
            if (lr[2 * i] != 0) return i;
        return SIZE_MAX;
    }
    // Counts non-zero left samples, so a clip sample that is itself zero would be missed; the
    // length tests therefore use constant clips.
    static size_t sounding_frames(const std::vector<float>& lr) {
        size_t n = 0;
        for (size_t i = 0; i < lr.size() / 2; ++i)
            n += lr[2 * i] != 0;
        return n;
    }
};

TEST_F(MixerFixture, ScheduledVoiceStartsOnItsExactFrameAcrossBlockBoundaries) {
    auto clip = dc_clip(100);
    // With 256-frame blocks, 255 is the last frame of the first block, 256 the first of the
    // second, and 1000 falls at offset 232 of the fourth. The 100 frames from 255 also run over a
    // block edge.
    for (int64_t start : {0, 1, 255, 256, 257, 1000}) {
        SCOPED_TRACE(start);
        reset();
        play(clip, 0, start);
        const auto out = render(1400);
        EXPECT_EQ(first_sound(out), size_t(start));
        EXPECT_EQ(sounding_frames(out), 100u);
    }
}

TEST_F(MixerFixture, PastStartTimePlaysAtOnce) {
    // Moves the clock to frame 1000, so the start time given below is already past.
    render(1000);
    auto clip = dc_clip(50);
    play(clip, 0, 10); // frame 10 has long gone by
    const auto out = render(256);
    EXPECT_EQ(first_sound(out), 0u);
    EXPECT_EQ(sounding_frames(out), 50u);
}

TEST_F(MixerFixture, PitchScalesPlayedLength) {
    struct Case {
        float pitch;
        int clip_rate;
        size_t expected; // output frames for a 4800-frame clip
    };
    // Expected length is 4800 * (48000 / clip_rate) / pitch. At 24000 Hz and pitch 2 the two
    // factors cancel: 4800 * 2 / 2 = 4800.
    for (Case c : {Case{1, 48000, 4800}, Case{2, 48000, 2400}, Case{0.5f, 48000, 9600},
                   Case{1.5f, 48000, 3200}, Case{1, 24000, 9600}, Case{2, 24000, 4800}}) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " rate " << c.clip_rate);
        reset();
        params.pitch = c.pitch;
        set_params();
        auto clip = eng::make_clip("dc", std::vector<float>(4800, 0.5f), 1, c.clip_rate);
        play(clip);
        const auto out = render(12000);
        EXPECT_NEAR(double(sounding_frames(out)), double(c.expected), 1.0);
        eng::MixerEvent e;
        EXPECT_TRUE(mp->pop_event(e)); // the voice reported its end
        EXPECT_EQ(e.generation, 7u);
    }
}

TEST_F(MixerFixture, LinearInterpolationAtHalfPitch) {
    params.pitch = 0.5f;
    set_params();
    auto ramp = eng::make_clip("ramp", {0.0f, 0.2f, 0.4f, 0.6f});
    play(ramp);
    const auto out = render(8);
    // The read position moves half a sample per frame: 0, 0.5, 1 and so on to 3.5. Odd frames are
    // midpoints, such as 0.1 between 0.0 and 0.2. At 3.5 there is no next sample, so the last one
    // blends towards zero: 0.6 * 0.5 = 0.3.
    const float expected[] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.3f};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(out[2 * size_t(i)], expected[i], 1e-6) << i;
}

TEST_F(MixerFixture, PitchZeroHoldsSilentlyAndResumesWhereItWas) {
    params.pitch = 0;
    set_params();
    auto clip = dc_clip(300);
    play(clip);
    // The clip has no zero samples, so silence here means the held voice adds nothing, rather than
    // repeating the sample it stands on. The full 300 frames later show that no position was lost.
    EXPECT_EQ(sounding_frames(render(1000)), 0u);
    params.pitch = 1;
    set_params();
    EXPECT_EQ(sounding_frames(render(1000)), 300u);
}

TEST_F(MixerFixture, LoopKeepsPlayingUntilTurnedOff) {
    params.loop = true;
    set_params();
    auto clip = dc_clip(100);
    play(clip);
    // The 100-frame clip fills all 1000 frames, so wrapping leaves no silent frame, and a wrap
    // must not be reported as an end.
    EXPECT_EQ(sounding_frames(render(1000)), 1000u);
    eng::MixerEvent e;
    EXPECT_FALSE(mp->pop_event(e));
    params.loop = false;
    set_params();
    const auto out = render(1000);
    // Clearing the flag does not cut the voice: it finishes the pass it is in, at most one clip
    // length, and only then reports its end.
    EXPECT_LE(sounding_frames(out), 100u);
    EXPECT_TRUE(mp->pop_event(e));
}

TEST_F(MixerFixture, OneShotsIgnoreTheSourceLoopFlag) {
    params.loop = true;
    set_params();
    auto clip = dc_clip(100);
    play(clip, 1, -1, /*main=*/false);
    EXPECT_EQ(sounding_frames(render(1000)), 100u);
}

TEST_F(MixerFixture, PauseHoldsAndMuteAdvancesSilently) {
    // Both clips are declared up front because the mixer reads them through raw pointers until the
    // last render.
    auto a = dc_clip(1000), b = dc_clip(1000);
    play(a);
    render(200);
    params.paused = true;
    set_params();
    EXPECT_EQ(sounding_frames(render(2000)), 0u);
    params.paused = false;
    set_params();
    EXPECT_EQ(sounding_frames(render(2000)), 800u); // the rest, after the pause
    play(b, 1);
    render(200);
    params.mute = true;
    set_params();
    // Muting ramps the gain down, so the first frames of this block may still sound; only the last
    // frame is checked.
    const auto muted = render(500);
    EXPECT_NEAR(std::fabs(muted[2 * 499]), 0.0f, 1e-7); // ramped down to silence
    params.mute = false;
    set_params();
    // 200 audible and 500 muted frames leave 300 of the 1000. It is an upper bound, since the gain
    // ramps up from silence again.
    EXPECT_LE(sounding_frames(render(1000)), 300u); // the muted part was used up
}

TEST_F(MixerFixture, StopEndsTheVoiceAndReportsIt) {
    auto clip = dc_clip(10000);
    play(clip);
    render(100);
    MixerCommand stop;
    stop.kind = MixerCommand::Kind::StopSource;
    // The command addresses a source, while the event below names the voice that ended.
    stop.index = 0;
    mp->push(stop);
    EXPECT_EQ(sounding_frames(render(100)), 0u);
    eng::MixerEvent e;
    ASSERT_TRUE(mp->pop_event(e));
    EXPECT_EQ(e.voice, 0u);
}

TEST_F(MixerFixture, ClockCountsFramesRendered) {
    // 1000 is not a multiple of 300, so a clock that counted whole blocks would show 1200.
    render(1000, 300);
    EXPECT_EQ(mp->frames_mixed(), 1000u);
    EXPECT_DOUBLE_EQ(mp->clock_seconds(), 1000.0 / 48000);
}

TEST_F(MixerFixture, SameCommandsGiveTheSameSamples) {
    // Pitch 0.77 puts most reads between samples, and looping six samples makes the position wrap
    // many times, so rounding that differed between runs would show up. The clip lives only inside
    // this call, and so does the rendering that reads it.
    auto run = [](Mixer& m) {
        auto a = eng::make_clip("a", {0.1f, -0.3f, 0.7f, 0.2f, -0.5f, 0.4f});
        MixerCommand p;
        p.kind = MixerCommand::Kind::Params;
        p.params.pitch = 0.77f;
        p.params.loop = true;
        p.params.pan = -0.3f;
        m.push(p);
        MixerCommand c;
        c.kind = MixerCommand::Kind::Play;
        c.clip = a.get();
        c.main = true;
        m.push(c);
        std::vector<float> out(2 * 3000);
        for (size_t i = 0; i < 3000; i += 100)
            m.render(out.data() + 2 * i, 100);
        return out;
    };
    Mixer m1, m2;
    EXPECT_EQ(run(m1), run(m2));
}

TEST(MixerGain, DistanceRollOff) {
    struct Case {
        eng::Rolloff rolloff;
        float distance, expected;
    };
    SourceParams p;
    p.min_distance = 2;
    p.max_distance = 20;
    // Logarithmic gain is min_distance / distance, with the distance held between 2 and 20: 2 / 4
    // = 0.5, and 400 counts as 20, giving 0.1. Linear falls from 1 at 2 to 0 at 20, so 11 gives 9
    // / 18 = 0.5.
    for (Case c :
         {Case{eng::Rolloff::Logarithmic, 1, 1}, Case{eng::Rolloff::Logarithmic, 2, 1},
          Case{eng::Rolloff::Logarithmic, 4, 0.5f}, Case{eng::Rolloff::Logarithmic, 20, 0.1f},
          Case{eng::Rolloff::Logarithmic, 400, 0.1f}, Case{eng::Rolloff::Linear, 2, 1},
          Case{eng::Rolloff::Linear, 11, 0.5f}, Case{eng::Rolloff::Linear, 20, 0},
          Case{eng::Rolloff::Linear, 50, 0}}) {
        p.rolloff = c.rolloff;
        EXPECT_NEAR(eng::distance_gain(p, c.distance), c.expected, 1e-5) << c.distance;
    }
}

TEST(MixerGain, PanAndDirectionToTheListener) {
    struct Case {
        const char* what;
        float pan, blend;
        eng::Vec3 position;
        float left, right;
    };
    eng::ListenerPose ahead; // at the origin looking along +Z
    // Panning lowers the far side and leaves the near side at full. A fully 3D source to one side
    // still reaches the far ear at 0.2. Blend mixes the flat and 3D gains: at 4 m, 0.5 * 1 + 0.5 *
    // 0.25 = 0.625.
    for (Case c : {Case{"centre", 0, 0, {0, 0, 0}, 1, 1}, Case{"hard left", -1, 0, {0, 0, 0}, 1, 0},
                   Case{"half right", 0.5f, 0, {0, 0, 0}, 0.5f, 1},
                   Case{"3D right at 1 m", 0, 1, {1, 0, 0}, 0.2f, 1},
                   Case{"3D ahead at 4 m", 0, 1, {0, 0, 4}, 0.25f, 0.25f},
                   Case{"2D ignores position", 0, 0, {100, 0, 0}, 1, 1},
                   Case{"half blend at 4 m", 0, 0.5f, {0, 0, 4}, 0.625f, 0.625f}}) {
        SourceParams p;
        p.pan = c.pan;
        p.spatial_blend = c.blend;
        p.position = c.position;
        const auto g = eng::source_gain(p, 1, ahead);
        EXPECT_NEAR(g.left, c.left, 1e-5) << c.what;
        EXPECT_NEAR(g.right, c.right, 1e-5) << c.what;
    }
    // The listener turned 90 degrees to the right hears a source on +X straight ahead.
    SourceParams p;
    // The turn carries the listener's +Z view onto +X, where the source is, so both ears must get
    // the same gain.
    p.spatial_blend = 1;
    p.position = {3, 0, 0};
    eng::ListenerPose turned{{0, 0, 0}, eng::angle_axis(90, eng::kUp)};
    const auto g = eng::source_gain(p, 1, turned);
    EXPECT_NEAR(g.left, g.right, 1e-4);
}

TEST_F(MixerFixture, StereoClipKeepsItsChannelsAndPanBalances) {
    params.pan = 0.5f;
    set_params();
    auto clip = eng::make_clip("st", {0.4f, -0.2f, 0.4f, -0.2f}, 2);
    play(clip);
    const auto out = render(2);
    EXPECT_NEAR(out[0], 0.4f * 0.5f, 1e-6);
    EXPECT_NEAR(out[1], -0.2f, 1e-6);
}

TEST_F(MixerFixture, GainChangesRampInsteadOfJumping) {
    auto clip = dc_clip(48000, 1.0f);
    play(clip);
    // Lets the voice settle at full gain first, so the ramp measured below starts from 1.
    render(256);
    params.volume = 0;
    set_params();
    const auto out = render(256);
    EXPECT_GT(out[0], 0.9f);               // starts near the old gain
    EXPECT_NEAR(out[2 * 64], 0.5f, 0.02f); // half way down after half the ramp
    EXPECT_EQ(out[2 * 200], 0.0f);         // and there after the ramp
}

TEST_F(MixerFixture, OutputIsClampedAndMasterScales) {
    auto clip = dc_clip(100, 0.9f);
    // Four voices of 0.9 add up to 3.6, which is clamped to 1. With master 0.25 the sum is 0.9, so
    // the clamp must come after the master gain; clamping first would give 0.25.
    for (uint32_t v = 0; v < 4; ++v)
        play(clip, v, -1, false);
    auto out = render(10);
    EXPECT_EQ(out[0], 1.0f);
    MixerCommand m;
    m.kind = MixerCommand::Kind::MasterVolume;
    m.master = 0.25f;
    mp->push(m);
    out = render(10);
    EXPECT_NEAR(out[0], 0.9f, 1e-5);
}

} // namespace
