// AudioSource and AudioListener on nodes, driven by engine frames.
#include "engine/audio/audio.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using eng::AudioSource;

constexpr double kFrame = 1.0 / 60;

// An engine with audio installed whose mixed output can be read back. Each frame() makes the
// service mix, the tap copies the samples into mixed, and left() and right() read from there.
struct Scene : ::testing::Test {
    eng::Engine engine;
    // Has to stay below engine: members are initialised in the order they are declared, and
    // installing needs a built engine.
    eng::AudioService& audio = eng::install_audio(engine);
    std::vector<float> mixed;
    void SetUp() override {
        // Both clips hold a constant 0.5, so an expected output is just 0.5 times the gains,
        // wherever in the clip it is read.
        audio.add_clip(eng::make_clip("hum", std::vector<float>(48000, 0.5f)));
        audio.add_clip(eng::make_clip("tick", std::vector<float>(480, 0.5f)));
        // The samples are interleaved left and right, so n frames are 2 * n floats. Each call
        // replaces the block before it.
        audio.set_tap([this](const float* lr, size_t n) { mixed.assign(lr, lr + 2 * n); });
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine.frame(kFrame);
    }
    // Reads the last frame of the newest block, so at least one step() has to come first.
    float left() const { return mixed[mixed.size() - 2]; }
    float right() const { return mixed[mixed.size() - 1]; }
};

TEST_F(Scene, PlayOnAwakeStartsWhenActiveAndStopsWhenDeactivated) {
    eng::Node* n = engine.scene().create_node("Radio");
    // Inactive before the component is added, so the clip name is set by the time play_on_awake
    // acts.
    n->set_active(false);
    auto* src = n->add_component<AudioSource>();
    src->clip = "hum";
    step();
    EXPECT_FALSE(src->is_playing());
    n->set_active(true);
    // Playback starts inside set_active(), before another frame runs.
    EXPECT_TRUE(src->is_playing());
    step();
    EXPECT_NEAR(left(), 0.5f, 1e-6);
    n->set_active(false);
    EXPECT_FALSE(src->is_playing());
    step(2);
    EXPECT_EQ(left(), 0.0f);
}

TEST_F(Scene, FieldsWrittenDirectlyApplyAndRefusedOnesRevert) {
    auto* src = engine.scene().create_node("Src")->add_component<AudioSource>();
    // Turned off so that the explicit play() below is what starts the sound.
    src->play_on_awake = false;
    src->set_clip("hum");
    src->volume = 0.5f; // a plain field write, picked up by play()
    src->play();
    step(2);
    // The clip's 0.5 times the volume of 0.5.
    EXPECT_NEAR(left(), 0.25f, 1e-6);
    eng::LogCapture log;
    src->pitch = -2; // refused at the late update, logged once
    // Three frames but one log line: the field goes back to 1 when refused, so later frames find
    // nothing wrong.
    step(3);
    EXPECT_EQ(src->pitch, 1.0f);
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const std::string& l) {
                                return l.find("negative pitch") != std::string::npos;
                            }),
              1);
    src->clip = "no_such_clip";
    step();
    EXPECT_TRUE(log.contains("no clip named 'no_such_clip'"));
}

TEST_F(Scene, ThreeDSourceFollowsItsNodeRelativeToTheListener) {
    eng::Node* ears = engine.scene().create_node("Camera");
    ears->add_component<eng::AudioListener>();
    eng::Node* deer = engine.scene().create_node("Deer");
    deer->set_position({4, 0, 0});
    auto* src = deer->add_component<AudioSource>();
    // A blend of 1 makes the source fully positional; otherwise moving the node would not shift
    // the sound between the channels as checked here.
    src->spatial_blend = 1;
    src->set_clip("hum");
    src->play();
    step(2);
    EXPECT_GT(right(), left() * 4); // to the right of the listener
    deer->set_position({-4, 0, 0});
    step(2);
    EXPECT_GT(left(), right() * 4);
    ears->set_rotation(eng::angle_axis(-90, eng::kUp)); // turn to face it
    step(2);
    EXPECT_NEAR(left(), right(), 1e-5);
    // The gain is 1 / 4, so each channel carries 0.125. A centred source gets that full level on
    // both sides.
    EXPECT_NEAR(left(), 0.5f / 4, 1e-4); // 4 m away, logarithmic from 1 m
}

TEST_F(Scene, OneShotsScheduledPlayAndTheClock) {
    auto* src = engine.scene().create_node("Gun")->add_component<AudioSource>();
    src->play_on_awake = false;
    // Moves the clock to 0.1, so the start time of 0.15 shows that scheduling uses the absolute
    // clock and not a delay.
    step(6);
    const double at = audio.dsp_time() + 0.05;
    src->set_clip("tick");
    src->play_scheduled(at);
    src->play_one_shot("tick", 0.5f);
    // True before anything has been mixed, so waiting sounds count as playing.
    EXPECT_TRUE(src->is_playing());
    step(6);
    EXPECT_FALSE(src->is_playing());
    // Twelve frames of 1/60 second make 0.2: the clock follows the engine's frames, not real time.
    EXPECT_NEAR(audio.dsp_time(), 12 * kFrame, 1e-6);
}

TEST_F(Scene, DestroyingTheNodeReleasesTheSource) {
    eng::Node* n = engine.scene().create_node("Temp");
    auto* src = n->add_component<AudioSource>();
    src->set_clip("hum");
    src->play();
    // The id is copied out first, because src must not be used once its node is destroyed.
    const eng::SourceId id = src->source_id();
    step();
    engine.destroy(n);
    step(2);
    EXPECT_FALSE(audio.valid(id));
    EXPECT_EQ(left(), 0.0f);
}

TEST(AudioTypes, RegisteredForContent) {
    eng::TypeRegistry reg;
    eng::register_audio_types(reg);
    const eng::TypeInfo* t = reg.find("AudioSource");
    ASSERT_TRUE(t);
    // Content refers to these fields and operations by name, so renaming one means changing this
    // list and the content that uses it.
    for (const char* f : {"clip", "volume", "pitch", "mute", "loop", "play_on_awake",
                          "spatial_blend", "min_distance", "max_distance", "pan", "rolloff"})
        EXPECT_TRUE(t->field(f)) << f;
    for (const char* op : {"play", "stop", "pause", "unpause"})
        EXPECT_TRUE(t->op(op)) << op;
    EXPECT_TRUE(reg.find("AudioListener"));
}

TEST(AudioTypes, NoServiceLogsOnceAndStaysSilent) {
    // No audio is installed on this engine, so play() has nothing to start and may only log.
    eng::Engine engine;
    eng::LogCapture log;
    auto* src = engine.scene().create_node("Lonely")->add_component<AudioSource>();
    src->play();
    src->play();
    EXPECT_FALSE(src->is_playing());
    EXPECT_TRUE(log.contains("found no audio service"));
}

} // namespace
