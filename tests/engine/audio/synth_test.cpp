// Recipe synthesis and the sound library: faults named by field, determinism, seamless loops,
// and the game's own recipes all loading as usable sounds.
#include "engine/audio/sound_library.h"
#include "engine/audio/synth.h"
#include "engine/audio/wav.h"

#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void. On
// failure the caller gets a null clip, with the synthesis error already in the test output.
eng::AudioClip synth_ok(const std::string& json) {
    std::string error;
    eng::AudioClip c = eng::synthesize(json, "test", error);
    EXPECT_TRUE(c) << error;
    return c;
}

// Goes over all channels together, as the samples are interleaved. The result is 0 for a silent
// clip.
float peak(const eng::ClipData& c) {
    float p = 0;
    for (float s : c.samples)
        p = std::max(p, std::fabs(s));
    return p;
}

TEST(Synth, BadRecipesNameTheField) {
    // error is only a piece of the expected message, so a row can leave out the allowed range and
    // still pin down the field.
    struct Case {
        const char* json;
        const char* error;
    };
    // Paths count from 0, so a fault in the second layer is reported as layers[1]. The seed
    // 4294967297 is 2^32 + 1 and would become 1 if it were cut to 32 bits. The beat and length of
    // 1e300 are valid JSON numbers but far too large to turn into a sample position.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {R"({"layers":[{"type":"tone"}]})", "duration: missing"},
        {R"({"duration":1})", "layers: a sound needs at least one layer"},
        {R"({"duration":-1,"layers":[{"type":"tone"}]})", "duration: value -1 outside"},
        {R"({"duration":1,"layers":[{"type":"tone","freq":"high"}]})",
         "layers[0].freq: expected a number"},
        {R"({"duration":1,"layers":[{"type":"tone"},{"type":"buzz"}]})",
         "layers[1].type: unknown value \"buzz\""},
        {R"({"duration":1,"layers":[{"type":"tone","frequency":3}]})",
         "layers[0].frequency: unknown field"},
        {R"({"duration":1,"layers":[{"type":"noise","envelope":{"decay":0}}]})",
         "layers[0].envelope.decay: value 0 outside"},
        {R"({"duration":1,"layers":[{"type":"noise","filters":[{"type":"lowpass"}]}]})",
         "layers[0].filters[0].freq: missing"},
        {R"({"duration":1,"layers":[{"type":"sequence","instrument":{"type":"tone"},"notes":[[0,"H4",1]]}]})",
         "layers[0].notes[0]: unknown note \"H4\""},
        {R"({"duration":1,"layers":[{"type":"voice","syllables":[{"vowel":"y"}]}]})",
         "layers[0].syllables[0].vowel: unknown vowel"},
        {R"({"duration":1,"layers":[{"type":"tone"}],"effects":[{"type":"echo","feedback":1.5}]})",
         "effects[0].feedback"},
        {R"({"duration":1,"seed":4294967297,"layers":[{"type":"tone"}]})",
         "seed: expected a whole number"},
        {R"({"duration":1,"layers":[{"type":"sequence","instrument":{"type":"tone"},"notes":[[1e300,"C4",1]]}]})",
         "layers[0].notes[0]: beat must be"},
        {R"({"duration":1,"layers":[{"type":"sequence","instrument":{"type":"tone"},"notes":[[0,"C4",1e300]]}]})",
         "layers[0].notes[0]: length must be"},
    };
    // Lists that size the synthesis work have maxima (a layer list 200 times the shipped one
    // would run for minutes).
    auto many = [](const char* key, const std::string& item, size_t n, const std::string& around) {
        // Joins n copies of item into a JSON array and puts it, with its key, where '@' stands in
        // around. With key "layers" and n = 2, {"duration":1,@} becomes
        // {"duration":1,"layers":[item,item]}.
        std::string list;
        for (size_t i = 0; i < n; ++i)
            list += (i ? "," : "") + item;
        const size_t at = around.find('@');
        return around.substr(0, at) + "\"" + key + "\":[" + list + "]" + around.substr(at + 1);
    };
    // Kept in named strings because the counts table stores bare c_str() pointers, which must stay
    // valid until its loop has run.
    const std::string layers = many("layers", R"({"type":"tone"})", 1800, R"({"duration":1,@})");
    const std::string notes =
        many("notes", R"([0,"C4",1])", 5000,
             R"({"duration":1,"layers":[{"type":"sequence","instrument":{"type":"tone"},@}]})");
    // The chord holds 17 notes, one over the limit.
    const std::string chord = many(
        "layers",
        R"({"type":"sequence","instrument":{"type":"tone"},"notes":[[0,["C4","D4","E4","F4","G4","A4","B4","C5","D5","E5","F5","G5","A5","B5","C6","D6","E6"],1]]})",
        1, R"({"duration":1,@})");
    // The note list is short, but the work is not: 32 chords of 5 notes repeated 256 times make 32
    // * 5 * 256 = 40960 played notes, so the limit has to apply to the product.
    const std::string played = many(
        "notes", R"([0,["C4","E4","G4","C5","E5"],1])", 32,
        R"({"duration":1,"layers":[{"type":"sequence","instrument":{"type":"tone"},"repeat":256,"every":1,@}]})");
    // Properly closed brackets, so the refusal is for the depth and not for broken JSON.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    // Each limit is tested by its own message. The held note lasts 1000000 beats, which at the
    // default tempo of two beats a second is 500000 seconds.
    const Case counts[] = {
        {layers.c_str(), "layers: 1800 entries, at most 64"},
        {notes.c_str(), "layers[0].notes: 5000 entries, at most 4096"},
        {chord.c_str(), "layers[0].notes[0]: a chord has at most 16 notes"},
        {played.c_str(), "layers[0].repeat: 40960 notes played in all, at most 16384"},
        {R"({"duration":1,"layers":[{"type":"sequence","instrument":{"type":"tone"},"notes":[[0,"C4",1000000]]}]})",
         "layers[0].notes: a note is held 500000 seconds, at most 120"},
        {deep.c_str(), "nested deeper than 256 levels"},
    };
    // The JSON is left out of the failure text here, since some of these inputs run to thousands
    // of entries.
    for (const Case& c : counts) {
        std::string error;
        EXPECT_FALSE(eng::synthesize(c.json, "bad", error));
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
    }
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(eng::synthesize(c.json, "bad", error)) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
    }
}

TEST(Synth, ToneHasItsPitchAndLength) {
    auto c = synth_ok(R"({"duration":0.5,"layers":[{"type":"tone","wave":"sine","note":"A4"}]})");
    ASSERT_TRUE(c);
    // Half a second at 48 kHz.
    EXPECT_EQ(c->frames(), 24000u);
    int crossings = 0; // upward zero crossings over 0.5 s of 440 Hz
    // Starts at 1 because each sample is compared with the one before it.
    for (size_t i = 1; i < c->frames(); ++i)
        crossings += c->samples[i - 1] < 0 && c->samples[i] >= 0;
    // 440 Hz for 0.5 s is 220 cycles. One either way is allowed because the rise at the very first
    // sample has no negative sample before it.
    EXPECT_NEAR(crossings, 220, 1);
}

TEST(Synth, SameRecipeSameSamplesAndTheSeedMatters) {
    const std::string a = R"({"duration":0.3,"seed":4,"layers":[{"type":"noise","color":"pink"}]})";
    const std::string b = R"({"duration":0.3,"seed":5,"layers":[{"type":"noise","color":"pink"}]})";
    // Samples are compared exactly, so noise may depend on nothing but the recipe. The two recipes
    // differ in their seed alone.
    EXPECT_EQ(synth_ok(a)->samples, synth_ok(a)->samples);
    EXPECT_NE(synth_ok(a)->samples, synth_ok(b)->samples);
}

TEST(Synth, LoopFoldsTheTailOntoTheStart) {
    // A note on the last beat rings past the end; in a loop that ring continues at the start.
    const std::string note =
        R"("type":"sequence","instrument":{"type":"tone","envelope":{"type":"exp","decay":1.0}},
                                 "notes":[[3,"A3",1]])";
    // At tempo 120 a beat lasts 0.5 s, so beat 3 starts at 1.5 s and the held note ends right at
    // the 2 s duration. What rings after that is cut in the plain clip and added to the start in
    // the looped one.
    auto looped = synth_ok(R"({"duration":2,"tempo":120,"loop":true,"layers":[{)" + note + "}]}");
    auto plain = synth_ok(R"({"duration":2,"tempo":120,"layers":[{)" + note + "}]}");
    float loop_start = 0, plain_start = 0;
    // The first 2400 samples are 50 ms of a mono clip, long before the note itself at 1.5 s, so
    // sound here can only be a folded tail.
    for (size_t i = 0; i < 2400; ++i) {
        loop_start = std::max(loop_start, std::fabs(looped->samples[i]));
        plain_start = std::max(plain_start, std::fabs(plain->samples[i]));
    }
    // Exactly zero, because nothing in the plain recipe plays before beat 3.
    EXPECT_EQ(plain_start, 0.0f);
    EXPECT_GT(loop_start, 0.01f); // -30 dB after half its decay time
    // Seamless: the jump from the last sample to the first is no bigger than a normal step.
    const auto& s = looped->samples;
    // The largest step inside the clip is the yardstick for the step across the loop point; a
    // click there would be larger than the waveform's own movement.
    float max_step = 0;
    for (size_t i = 1; i < s.size(); ++i)
        max_step = std::max(max_step, std::fabs(s[i] - s[i - 1]));
    EXPECT_LE(std::fabs(s.front() - s.back()), max_step + 1e-6f);
}

TEST(Synth, NormalizeSetsThePeakAndStereoPans) {
    auto c = synth_ok(R"({"duration":0.2,"channels":2,"normalize":0.5,
                          "layers":[{"type":"tone","pan":1,"gain":3}]})");
    EXPECT_EQ(c->channels, 2);
    // The layer's gain of 3 would exceed full scale, so a peak of 0.5 shows that normalizing comes
    // after the gain.
    EXPECT_NEAR(peak(*c), 0.5f, 1e-4);
    float left = 0;
    // Even samples are the left channel. With the pan fully right it must be exactly silent, not
    // just quiet.
    for (size_t i = 0; i < c->frames(); ++i)
        left = std::max(left, std::fabs(c->samples[2 * i]));
    EXPECT_EQ(left, 0.0f);
}

using test_support::TempDir;

TEST(SoundLibrary, ABadRecipeIsReportedWithFileAndFieldAndSkipped) {
    TempDir dir;
    dir.write("good.json", R"({"duration":0.1,"layers":[{"type":"tone"}]})");
    dir.write("bad.json", R"({"duration":0.1,"layers":[{"type":"tone","wave":"zigzag"}]})");
    // Not a .json file, so it must be neither loaded nor reported as an error.
    dir.write("notes.txt", "not a recipe");
    eng::SoundLibrary lib;
    eng::LogCapture log;
    // The return value counts clips that loaded. The bad recipe is left out of it, and the good
    // one still loads.
    EXPECT_EQ(lib.load_folder(dir.path().string()), 1);
    EXPECT_TRUE(lib.find("good"));
    EXPECT_FALSE(lib.find("bad"));
    ASSERT_EQ(lib.errors().size(), 1u);
    EXPECT_NE(lib.errors()[0].find("bad.json: layers[0].wave: unknown value \"zigzag\""),
              std::string::npos)
        << lib.errors()[0];
    EXPECT_TRUE(log.contains("bad.json"));
    // A folder that does not exist gives 0 clips; it does not throw.
    EXPECT_EQ(lib.load_folder((dir.path() / "missing").string()), 0);
}

// A background load hands out exactly what a blocking load makes: a clip asked for while the
// workers still render, one of a bad recipe (reported when asked), and the rest at the end.
TEST(SoundLibrary, BackgroundLoadGivesWhatABlockingLoadGives) {
    TempDir dir;
    // The costliest recipe here: the longest one, in stereo, with two layers and a reverb. Asking
    // for it right after the start makes it likely that wait() meets a render still running.
    dir.write("long.json", R"({"duration":1.5,"channels":2,"layers":[{"type":"tone","wave":"saw"},
                              {"type":"noise","gain":0.2}],"effects":[{"type":"reverb","mix":0.3}]})");
    dir.write("short.json", R"({"duration":0.05,"layers":[{"type":"tone"}]})");
    dir.write("click.json", R"({"duration":0.02,"layers":[{"type":"noise"}]})");
    dir.write("bad.json", R"({"duration":0.1,"layers":[{"type":"tone","wave":"zigzag"}]})");
    eng::SoundLibrary blocking;
    // Three here but four from start_folder() below: the blocking load knows which recipes failed,
    // while the background load returns before rendering and counts each recipe it starts.
    ASSERT_EQ(blocking.load_folder(dir.path().string()), 3);

    eng::SoundLibrary lib;
    // Created after the blocking load, so the bad.json line found below can only come from the
    // background one.
    eng::LogCapture log;
    EXPECT_EQ(lib.start_folder(dir.path().string()), 4);
    EXPECT_TRUE(lib.loading());
    const eng::AudioClip long_clip = lib.wait("long");
    ASSERT_TRUE(long_clip);
    EXPECT_EQ(long_clip->samples, blocking.find("long")->samples);
    // A clip that wait() handed out counts as taken in and is no longer pending.
    EXPECT_FALSE(lib.pending("long"));
    EXPECT_FALSE(lib.wait("bad"));
    EXPECT_TRUE(log.contains("bad.json: layers[0].wave"));
    // A name without a recipe has nothing to wait for and gives null instead of blocking.
    EXPECT_FALSE(lib.wait("no_such_sound"));
    lib.finish();
    EXPECT_FALSE(lib.loading());
    ASSERT_EQ(lib.clips().size(), blocking.clips().size());
    for (const auto& [name, clip] : blocking.clips()) {
        ASSERT_TRUE(lib.find(name)) << name;
        EXPECT_EQ(lib.find(name)->samples, clip->samples) << name;
    }
    // The bad recipe was already reported when it was asked for, and finish() must not list it a
    // second time.
    EXPECT_EQ(lib.errors(), blocking.errors());
}

// Polling takes everything in once all is rendered; a library dropped while its workers
// render (a quick exit) waits for the running recipes and drops the rest.
TEST(SoundLibrary, PollTakesAllInAndDroppingMidLoadIsClean) {
    // Declared outside both blocks, so the folder outlives the two libraries whose workers read
    // from it.
    TempDir dir;
    // Twelve tones from 200 to 750 Hz, so there is more work than a few workers finish at once.
    for (int i = 0; i < 12; ++i)
        dir.write("tone" + std::to_string(i) + ".json",
                  R"({"duration":0.3,"layers":[{"type":"tone","freq":)" +
                      std::to_string(200 + 50 * i) + "}]}");
    {
        eng::SoundLibrary lib;
        lib.start_folder(dir.path().string());
        // poll() does not block; it returns true once everything is rendered and taken in, so this
        // loop spins until then.
        while (!lib.poll()) {
        }
        EXPECT_FALSE(lib.loading());
        EXPECT_EQ(lib.clips().size(), 12u);
        EXPECT_TRUE(lib.errors().empty());
    }
    {
        eng::SoundLibrary dropped;
        // The library goes out of scope right after starting. Its destructor has to deal with the
        // workers itself, as nobody calls finish() or poll().
        dropped.start_folder(dir.path().string());
    }
}

// The game's sounds: every recipe loads, and each one the game asks for exists and is audible.
TEST(SoundLibrary, GameRecipesAllLoad) {
    eng::SoundLibrary lib;
    lib.load_folder(std::string(SNIPER_CONTENT_DIR) + "/sounds");
    // The message after << is only evaluated when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(lib.errors().empty()) << lib.errors().front();
    for (const char* name : {"rifle_shot",
                             "auto_rifle_shot",
                             "pistol_shot",
                             "shotgun_blast",
                             "dry_fire_click",
                             "mag_out",
                             "mag_in",
                             "bolt_cycle",
                             "shell_insert",
                             "shell_drop",
                             "player_pain",
                             "death_grunt",
                             "explosion",
                             "deer_call",
                             "wolf_howl",
                             "bear_growl",
                             "boar_grunt",
                             "ui_click",
                             "music_menu",
                             "music_mission",
                             "sting_win",
                             "sting_lose",
                             "voice_target_down",
                             "voice_enemy_spotted",
                             "voice_move",
                             "voice_mission_complete",
                             "voice_good_shot",
                             "voice_take_cover"}) {
        eng::AudioClip c = lib.find(name);
        // ASSERT, because the checks below dereference the clip. A missing sound therefore ends
        // the test at the first such name.
        ASSERT_TRUE(c) << name;
        // The lower bound catches sounds that load but are close to silent; the upper one catches
        // samples that would clip at full volume.
        EXPECT_GT(peak(*c), 0.1f) << name;
        EXPECT_LE(peak(*c), 1.0f) << name;
    }
    for (const char* loop : {"music_menu", "music_mission"})
        EXPECT_GE(lib.find(loop)->length_seconds(), 4.0) << loop;
}

// Writes every game sound as a WAV for listening: --gtest_also_run_disabled_tests, then look
// in the folder it prints (SNIPER_WAV_DIR overrides it).
TEST(SoundLibrary, DISABLED_WriteWavs) {
    // The DISABLED_ prefix keeps this out of normal runs, as it writes to disk and checks little
    // beyond that.
    eng::SoundLibrary lib;
    lib.load_folder(std::string(SNIPER_CONTENT_DIR) + "/sounds");
    // Null when the variable is not set, which selects the temp folder instead.
    const char* env = std::getenv("SNIPER_WAV_DIR");
    const fs::path dir = env ? fs::path(env) : fs::temp_directory_path() / "sniper-sounds";
    fs::create_directories(dir);
    for (const auto& [name, clip] : lib.clips()) {
        // EXPECT, so one failed write is reported and the remaining sounds are still written.
        EXPECT_TRUE(eng::write_wav((dir / (name + ".wav")).string(), *clip));
        // Sums the squares for the RMS level over all channels. A double is used because a long
        // clip adds up hundreds of thousands of small terms, which a float would round away.
        double sum = 0;
        for (float s : clip->samples)
            sum += double(s) * s;
        std::printf("%-26s %5.2f s  peak %.2f  rms %.3f\n", name.c_str(), clip->length_seconds(),
                    peak(*clip), std::sqrt(sum / double(clip->samples.size())));
    }
    std::printf("wrote %zu sounds to %s\n", lib.clips().size(), dir.string().c_str());
}

} // namespace
