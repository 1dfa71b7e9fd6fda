/*
 * Feeds JSON text to the clip parser and the library, then checks what is refused, the computed
 * length, the sampled values and which clips are kept. A refused clip is missing from the result
 * and its reason goes to the log, so a LogCapture has to be alive before the call under test.
 * Clips built in code go through finish_clip() instead, which hands its error back to the caller.
 * The library tests cover the same clips loaded from folders and from inline text.
 */
#include "anim_fixture.h"

#include "engine/anim/clip_library.h"
#include "engine/core/log.h"

#include <filesystem>
#include <glm/gtc/epsilon.hpp>

namespace {

using namespace animtest;
using eng::KeyEase;
using eng::LogCapture;

// ---------------------------------------------------------------- parsing refusals

struct BadClip {
    const char* label;
    // One clip object, not a whole document; the test wraps it in a "clips" array.
    const char* json;
    const char* fragment; // expected in the logged refusal
};

TEST(ClipParse, RefusesBadClipsNamingFileAndClip) {
    // Each row is valid JSON, so the refusal comes from checking the clip and not from reading the
    // text. The value 1e300 fits a double but not a float, whose limit is about 3.4e38, so it
    // becomes infinite only when narrowed.
    const BadClip cases[] = {
        {"float overflow",
         R"({"name": "C", "tracks": [{"property": "position", "keys": [[0, [1e300, 0, 0]]]}]})",
         "NaN or infinite"},
        {"keys out of order",
         R"({"name": "C", "tracks": [{"property": "position", "keys": [[1, [0,0,0]], [0.5, [0,0,0]]]}]})",
         "out of time order"},
        {"negative time",
         R"({"name": "C", "tracks": [{"property": "position", "keys": [[-0.5, [0,0,0]]]}]})",
         "negative time"},
        {"unknown property",
         R"({"name": "C", "tracks": [{"property": "colour", "keys": [[0, 1]]}]})",
         "unknown property 'colour'"},
        {"unknown wrap", R"({"name": "C", "wrap": "bounce"})", "unknown wrap 'bounce'"},
        {"unknown ease",
         R"({"name": "C", "tracks": [{"property": "Lamp.intensity", "keys": [{"t": 0, "v": 1, "ease": "cubic"}]}]})",
         "unknown ease 'cubic'"},
        {"vector of two",
         R"({"name": "C", "tracks": [{"property": "position", "keys": [[0, [0, 1]]]}]})",
         "expected [x, y, z]"},
        {"no keys", R"({"name": "C", "tracks": [{"property": "position", "keys": []}]})",
         "non-empty \"keys\""},
        {"cue without call", R"({"name": "C", "cues": [{"t": 0.2}]})", "a cue is"},
    };
    for (const BadClip& c : cases) {
        LogCapture log;
        // The bad clip comes first, so Good is returned only if parsing carries on after a
        // refusal. Good has a cue and no tracks, which is enough for a valid clip.
        const std::string doc = std::string(R"({"clips": [)") + c.json +
                                R"(, {"name": "Good", "cues": [{"t": 1, "call": "Ping"}]}]})";
        auto clips = eng::parse_clips(doc, "weapons/m4.json");
        // Stops the test on a wrong count, because clips[0] is read next.
        ASSERT_EQ(clips.size(), 1u) << c.label;
        EXPECT_EQ(clips[0]->name, "Good") << c.label; // the rest of the file still loads
        EXPECT_TRUE(log.contains("weapons/m4.json: clip 'C' refused")) << c.label;
        EXPECT_TRUE(log.contains(c.fragment)) << c.label;
    }
}

// JSON has no NaN; the ways one is written (literals, numbers past a double) make the file
// unreadable, and the refusal still names the clip to fix.
TEST(ClipParse, NanAndInfiniteNumbersAreRefusedNamingTheClip) {
    // Unlike 1e300 in the table above, 1e999 is beyond even a double, so the reader fails before
    // any clip can be checked.
    const char* values[] = {"NaN", "Infinity", "-1e999", "1e999"};
    for (const char* v : values) {
        LogCapture log;
        // Good stands before the faulty clip and is still lost: a syntax error costs the whole
        // file, while a refused clip costs only itself.
        const std::string doc =
            std::string(R"({"clips": [{"name": "Good", "cues": [{"t": 1, "call": "Ping"}]},
            {"name": "Recoil", "tracks": [{"property": "position", "keys": [[0, [0, )") +
            v + ", 0]]]}]}]}";
        EXPECT_TRUE(eng::parse_clips(doc, "weapons/m4.json").empty()) << v;
        EXPECT_TRUE(log.contains("weapons/m4.json: not valid JSON in clip 'Recoil'")) << v;
    }
    // A clip made in code can hold a real NaN, which no JSON text can deliver, so finish_clip()
    // needs its own check. It names the place by track and key index, both counted from 0.
    eng::AnimationClip c;
    c.name = "Code";
    c.tracks.push_back(
        {.property = eng::TrackProperty::Position, .keys = {{.time = 0, .vec = {NAN, 0, 0}}}});
    std::string error;
    EXPECT_FALSE(eng::finish_clip(c, error));
    EXPECT_NE(error.find("track 0 key 0: value is NaN"), std::string::npos) << error;
}

TEST(ClipParse, DocumentThatIsNotJsonIsLoggedAndGivesNothing) {
    LogCapture log;
    EXPECT_TRUE(eng::parse_clips("{ \"name\": ", "broken.json").empty());
    EXPECT_TRUE(log.contains("broken.json: not valid JSON"));
    // This is valid JSON, and a top-level array is taken as a list of clips. The first entry has
    // no name to report, so the log uses its index, '#0'.
    EXPECT_TRUE(eng::parse_clips("[1, 2]", "numbers.json").empty());
    EXPECT_TRUE(log.contains("numbers.json: clip '#0' refused"));
}

TEST(ClipParse, LengthIsTheLastKeyOrCueAndZeroLengthIsWarned) {
    // The times end at 0.75 on the first track, 1.5 on the second and 0.25 for the cue, so the
    // length is 1.5. A track with a single key counts too.
    auto c = AnimFixture::clip(R"({"name": "L", "tracks": [
        {"property": "position", "keys": [[0, [0,0,0]], [0.75, [1,0,0]]]},
        {"property": "scale", "keys": [[1.5, [1,1,1]]]}], "cues": [{"t": 0.25, "call": "Ping"}]})");
    EXPECT_FLOAT_EQ(c->length, 1.5f);
    LogCapture log;
    // A single key at time 0 gives length 0. The clip is still returned, since a pose is usable,
    // and only a warning is logged.
    auto z = AnimFixture::clip(
        R"({"name": "Pose", "tracks": [{"property": "position", "keys": [[0, [1,2,3]]]}]})");
    EXPECT_FLOAT_EQ(z->length, 0.0f);
    EXPECT_TRUE(log.contains("clip 'Pose' has zero length"));
}

// ---------------------------------------------------------------- sampling

TEST(ClipSample, EasesAndRotationSlerp) {
    // Three tracks share one property and differ only in easing, so the index picks the case: 0
    // linear, 1 smooth, 2 step, 3 rotation, 4 active. Keys appear both as objects and as [time,
    // value, ease] arrays.
    auto c = AnimFixture::clip(R"({"name": "S", "tracks": [
        {"property": "Lamp.intensity", "keys": [{"t": 0, "v": 0}, {"t": 1, "v": 1}]},
        {"property": "Lamp.intensity", "keys": [{"t": 0, "v": 0, "ease": "smooth"}, {"t": 1, "v": 1}]},
        {"property": "Lamp.intensity", "keys": [[0, 0, "step"], [1, 1]]},
        {"property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 90, 0]]]},
        {"property": "active", "keys": [[0, false], [1, true]]}]})");
    struct Case {
        size_t track;
        float t;
        float want;
    };
    // For smooth at 0.25 the sum is 3 * 0.0625 - 2 * 0.015625 = 0.15625. The active track holds
    // booleans, which are read back through the same scalar as 0 or 1.
    const Case cases[] = {
        {0, 0.25f, 0.25f},    {0, -1, 0},      {0, 2, 1}, // linear, clamped outside the keys
        {1, 0.25f, 0.15625f}, {1, 0.5f, 0.5f},            // smooth: 3u^2 - 2u^3
        {2, 0.99f, 0},        {2, 1, 1},                  // step holds until the next key
        {4, 0.99f, 0},        {4, 1, 1},                  // active is always stepped
    };
    for (const Case& k : cases)
        EXPECT_NEAR(c->tracks[k.track].sample(k.t).scalar, k.want, 1e-5f)
            << k.track << " @ " << k.t;
    const eng::Quat mid = c->tracks[3].sample(0.5f).rot;
    EXPECT_NEAR(eng::euler_from_quat(mid).y, 45.0f, 1e-3f);
    // Keys more than 180 degrees apart still take the short way round.
    auto w = AnimFixture::clip(R"({"name": "W", "tracks": [{"property": "rotation",
        "keys": [[0, [0, 350, 0]], [1, [0, 10, 0]]]}]})");
    // From 350 to 10 degrees the short way is 20 degrees through 0, so the middle is 0. Blending
    // the angles as plain numbers would give 180.
    EXPECT_NEAR(eng::euler_from_quat(w->tracks[0].sample(0.5f).rot).y, 0.0f, 1e-3f);
}

// ---------------------------------------------------------------- library

TEST(ClipLibrary, LoadsAFolderInNameOrderKeepingTheFirstOfADuplicateName) {
    eng::ClipLibrary lib;
    LogCapture log;
    const int added = lib.load_folder(std::string(SNIPER_TEST_DATA_DIR) + "/library");
    EXPECT_EQ(added, 3); // DoorOpen, Blink, Fine; the duplicate and the broken clip are left out
    // The names come back sorted, not in the order they were loaded.
    EXPECT_EQ(lib.names(), (std::vector<std::string>{"Blink", "DoorOpen", "Fine"}));
    // The source shows which file won the duplicate name. Reading files in name order makes that
    // the same on each machine, whatever order the file system lists them in.
    EXPECT_NE(lib.find("DoorOpen")->source.find("a_door.json"), std::string::npos);
    EXPECT_EQ(lib.find("DoorOpen")->wrap, eng::WrapMode::ClampForever);
    EXPECT_TRUE(log.contains("clip 'DoorOpen' from"));
    EXPECT_TRUE(log.contains("c_bad.json: clip 'Broken' refused"));
    EXPECT_EQ(lib.find("Nope"), nullptr);

    // A missing folder is no hard error: it adds 0 clips and leaves a log line.
    LogCapture missing;
    EXPECT_EQ(lib.load_folder(std::string(SNIPER_TEST_DATA_DIR) + "/no-such-folder"), 0);
    EXPECT_TRUE(missing.contains("does not exist"));
}

TEST(ClipLibrary, ShippedClipFilesLoadCleanly) {
    const std::string folder = std::string(SNIPER_CONTENT_DIR) + "/anims";
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no shipped clips";
    LogCapture log;
    eng::ClipLibrary lib;
    lib.load_folder(folder);
    // Any logged line fails the test with its own text, so a mere warning, such as one for zero
    // length, counts as well.
    for (const std::string& line : log.lines())
        ADD_FAILURE() << line;
    // Without this, a folder that exists but holds no clips would pass.
    EXPECT_GT(lib.size(), 0u);
}

TEST(ClipLibrary, InlineTextIsParsedOnceAndShared) {
    eng::ClipLibrary lib;
    const std::string text = R"({"name": "Inline", "cues": [{"t": 0.5, "call": "Ping"}]})";
    const auto& a = lib.inline_clips(text, "node A");
    // The text decides what is shared and the node label does not: the same text under another
    // label gives the same clip object, which the pointer comparison below checks.
    const auto& b = lib.inline_clips(text, "node B");
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0], b[0]);
}

} // namespace
