/*
 * Plays small JSON clips on one rig and checks the poses, state times, weights and cues that come
 * out. Frames last 1/8 s, so expected values can be worked out by hand; the last test uses 1/60 s
 * and compares two whole runs instead. The test groups are aliases of one fixture, and each test
 * gets its own engine. Tables of cases share that engine's rig, so the loops undo what the row
 * before left wherever it matters.
 */
#include "anim_fixture.h"

#include "engine/core/log.h"

namespace {

using namespace animtest;
using eng::LogCapture;
using eng::PlayMode;
using eng::WrapMode;

// ---------------------------------------------------------------- wrap modes and speed

struct WrapCase {
    WrapMode wrap;
    float speed;
    float start; // normalized time when play starts
    // Game time, a multiple of kStep in every row, so run() covers it in whole frames: 1.25 s is
    // 10 frames.
    double seconds;
    float time; // expected state time afterwards
    // Stays true for ClampForever at its end; only Once finishes by itself.
    bool playing;
    float x; // expected pose (the clip moves x from 0 to 10 over 1 s)
};

using WrapModes = AnimFixture;

TEST_F(WrapModes, AtAndPastTheEndForwardAndBackward) {
    // Time is folded back into the clip. PingPong for 2.25 s goes there and back in 2 s, then
    // reaches 0.25, so x is 2.5. Loop at speed -1 from 1 for 1.25 s gets to -0.25, which wraps to
    // 0.75.
    const WrapCase cases[] = {
        {WrapMode::Once, 1, 0, 0.5, 0.5f, true, 5},
        {WrapMode::Once, 1, 0, 1.0, 0, false, 10}, // ends on its last pose, rewound
        {WrapMode::Once, 1, 0, 1.5, 0, false, 10},
        {WrapMode::Loop, 1, 0, 1.0, 0, true, 0},
        {WrapMode::Loop, 1, 0, 1.25, 0.25f, true, 2.5f},
        {WrapMode::Loop, 2, 0, 0.75, 0.5f, true, 5},
        {WrapMode::PingPong, 1, 0, 1.25, 0.75f, true, 7.5f},
        {WrapMode::PingPong, 1, 0, 2.25, 0.25f, true, 2.5f},
        {WrapMode::ClampForever, 1, 0, 1.5, 1, true, 10},
        // negative speed plays backwards from where the clip stands
        {WrapMode::Once, -1, 1, 0.25, 0.75f, true, 7.5f},
        {WrapMode::Once, -1, 1, 1.5, 0, false, 0},
        {WrapMode::Once, -1, 0, 0.25, 0, false, 0}, // already at its start: ends at once
        {WrapMode::Loop, -1, 1, 1.25, 0.75f, true, 7.5f},
        {WrapMode::PingPong, -1, 1, 1.5, 0.5f, true, 5},
        {WrapMode::ClampForever, -2, 1, 1.0, 0, true, 0},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(std::string(eng::wrap_mode_name(c.wrap)) + " speed " +
                     std::to_string(c.speed) + " for " + std::to_string(c.seconds) + " s");
        // Removing and adding the clip gives a new state, so speed, wrap mode and time from the
        // previous row do not carry over.
        anim->remove_clip("Move");
        rig->set_local_position({0, 0, 0});
        add_move();
        auto& s = anim->state("Move");
        s.set_wrap_mode(c.wrap);
        s.set_speed(c.speed);
        // Set before play, which starts from the time the state already has. The backward rows
        // depend on this to begin at the end of the clip.
        s.set_normalized_time(c.start);
        anim->play("Move");
        run(c.seconds);
        // Time and pose are checked apart because they differ after Once: the state is rewound to
        // 0 while x stays at 10.
        EXPECT_FLOAT_EQ(s.time(), c.time);
        EXPECT_EQ(anim->is_playing("Move"), c.playing);
        EXPECT_EQ(anim->is_playing(), c.playing);
        EXPECT_NEAR(x(), c.x, 1e-4f);
    }
}

TEST_F(WrapModes, TimeAndNormalizedTimeWritesAreClamped) {
    add(R"({"name": "Two", "tracks": [{"property": "position", "keys": [[0, [0,0,0]], [2, [1,0,0]]]}]})");
    auto& s = anim->state("Two");
    struct Case {
        bool normalized;
        float write;
        float time;
        float norm;
    };
    // The rows write to one state in order, with no reset between them. The clip lasts 2 s, so
    // writing 0.5 s reads back as 0.25 normalized. The NAN row keeps the 0 left by the row above
    // it, so its place in the table matters.
    const Case cases[] = {
        {true, 0.5f, 1, 0.5f},
        {true, 1, 2, 1},
        {true, 3, 2, 1},
        {true, -1, 0, 0},
        {false, 0.5f, 0.5f, 0.25f},
        {false, 5, 2, 1},
        {false, -2, 0, 0},
        {true, NAN, 0, 0}, // refused: keeps the previous value
    };
    for (const Case& c : cases) {
        if (c.normalized)
            s.set_normalized_time(c.write);
        else
            s.set_time(c.write);
        EXPECT_FLOAT_EQ(s.time(), c.time) << c.write;
        EXPECT_FLOAT_EQ(s.normalized_time(), c.norm) << c.write;
    }
    EXPECT_FLOAT_EQ(anim->clip_length("Two"), 2.0f);
}

// ---------------------------------------------------------------- cross-fades, stopping, layers

using Blending = AnimFixture;

// The fade takes 0.5 s, four frames, so B gains 0.125 / 0.5 = 0.25 of weight a frame and A loses
// the same. With A holding 0 and B holding 10, x is 10 times B's weight.
TEST_F(Blending, CrossFadeMovesWeightsLinearlyAndStopsTheFadedClip) {
    add_hold("A", 0);
    add_hold("B", 10);
    anim->play("A");
    step();
    anim->cross_fade("B", 0.5f);
    const float weights_b[] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (float wb : weights_b) {
        step();
        EXPECT_FLOAT_EQ(anim->state("B").weight(), wb);
        EXPECT_NEAR(x(), 10 * wb, 1e-4f); // the two weights always sum to one
        // At full weight A has been stopped, and the checks after the loop cover that instead.
        if (wb < 1) {
            EXPECT_FLOAT_EQ(anim->state("A").weight(), 1 - wb);
        }
    }
    EXPECT_FALSE(anim->is_playing("A"));
    EXPECT_TRUE(anim->is_playing("B"));
    EXPECT_FLOAT_EQ(anim->state("A").time(), 0); // stopping rewinds
}

TEST_F(Blending, CrossFadeFromRestStartsFromTheCurrentPose) {
    add_hold("B", 10);
    rig->set_local_position({4, 0, 0});
    // No other clip plays, so the weight B lacks goes to the pose the node had: 0.5 * 4 + 0.5 * 10
    // = 7.
    anim->cross_fade("B", 0.25f);
    step(); // weight 0.5: halfway between where the node was and the clip
    EXPECT_NEAR(x(), 7, 1e-4f);
    step();
    EXPECT_NEAR(x(), 10, 1e-4f);
}

TEST_F(Blending, PlayModesChooseWhichOtherClipsStop) {
    struct Case {
        PlayMode mode;
        bool fade;
        bool a_plays; // same layer as B
        bool c_plays; // layer 1
    };
    const Case cases[] = {
        {PlayMode::StopSameLayer, false, false, true}, {PlayMode::StopAll, false, false, false},
        {PlayMode::KeepOthers, false, true, true},     {PlayMode::StopSameLayer, true, false, true},
        {PlayMode::StopAll, true, false, false},
    };
    add_hold("A", 0);
    add_hold("B", 1);
    add_hold("C", 2, "Arm");
    // C moves this child and not the rig, so it shares no channel with A or B and only the play
    // mode decides whether it stops.
    rig->engine().scene().create_node("Arm", rig);
    anim->state("C").set_layer(1);
    for (const Case& c : cases) {
        // Mode times two plus the fade flag gives each row its own number in a failure message.
        SCOPED_TRACE(static_cast<int>(c.mode) * 2 + c.fade);
        anim->stop();
        // KeepOthers lets A and C run together before B starts, whatever their layers.
        anim->play("A", PlayMode::KeepOthers);
        anim->play("C", PlayMode::KeepOthers);
        if (c.fade)
            anim->cross_fade("B", 0.25f, c.mode);
        else
            anim->play("B", c.mode);
        // Two frames are 0.25 s, the whole length of the fade. Clips that a fade replaces stop
        // only when it ends, so an earlier check would still find them playing.
        step(2); // a fade has finished
        EXPECT_TRUE(anim->is_playing("B"));
        EXPECT_EQ(anim->is_playing("A"), c.a_plays);
        EXPECT_EQ(anim->is_playing("C"), c.c_plays);
    }
}

TEST_F(Blending, HigherLayersOverrideLowerOnesPerChannel) {
    add_hold("Base", 0);
    add(R"({"name": "Grow", "wrap": "loop", "tracks": [{"property": "scale", "keys": [[0, [2,2,2]], [1, [2,2,2]]]}]})");
    add_hold("Over", 10);
    anim->state("Over").set_layer(1);
    struct Case {
        float over_weight;
        float base_weight;
        float x;
    };
    // Layers are filled from the top down, and each takes its share of what is left. Over at 0.25
    // gives 0.25 * 10, and Base gets the remaining 0.75 at 0, so x is 2.5. A negative x marks the
    // row whose pose is checked after the loop.
    const Case cases[] = {
        {1, 1, 10},       // the upper layer takes everything it animates
        {0.25f, 1, 2.5f}, // and leaves the rest to the lower one
        {0, 1, 0},
        {0.5f, 0.25f, -1}, // left below 1: the rest keeps the node's value (checked below)
    };
    for (const Case& c : cases) {
        // Weight that no clip claims falls back to the node's own value, so the x left by the
        // previous row would leak into the last one.
        rig->set_local_position({0, 0, 0});
        anim->play("Base", PlayMode::KeepOthers);
        anim->play("Grow", PlayMode::KeepOthers);
        anim->play("Over", PlayMode::KeepOthers);
        anim->state("Over").set_weight(c.over_weight);
        anim->state("Base").set_weight(c.base_weight);
        // Poses the rig from the current weights without running a frame, so no time passes
        // between the rows.
        anim->sample();
        if (c.x >= 0) {
            EXPECT_NEAR(x(), c.x, 1e-4f) << c.over_weight;
        }
        EXPECT_NEAR(rig->local_scale().x, 2, 1e-5f); // not animated by Over: untouched by it
    }
    // Over 0.5 * 10 + Base 0.25 * 0 + the node's own 0.25 * 0.
    EXPECT_NEAR(x(), 5, 1e-4f);
}

TEST_F(Blending, ClipsOfOneLayerShareByWeight) {
    add_hold("A", 0);
    add_hold("B", 10);
    anim->play("A", PlayMode::KeepOthers);
    // Enabling the state starts B without a play call, so no play mode gets to stop A.
    anim->state("B").set_enabled(true); // plays at its weight, leaving A alone
    anim->sample();
    EXPECT_NEAR(x(), 5, 1e-4f); // weights 1 + 1 are normalised
    // Weights 1 and 3 sum to 4, so x is (1 * 0 + 3 * 10) / 4 = 7.5.
    anim->state("B").set_weight(3);
    anim->sample();
    EXPECT_NEAR(x(), 7.5f, 1e-4f);
}

// ---------------------------------------------------------------- cues

struct CueCase {
    const char* label;
    WrapMode wrap;
    float speed; // the clip is 1 s long; at speed 8 one frame covers it exactly
    float start;
    int frames;
    // Cue arguments in the order they must arrive, so both order and repeats count.
    std::vector<std::string> want;
};

using Cues = AnimFixture;

TEST_F(Cues, FireOncePerPassAlsoWhenAFrameJumpsOverThem) {
    // At speed 20 one frame covers 2.5 s of clip: two full laps with three cues each, then "0" and
    // "0.5" of the third. A cue that a frame lands on fires in that frame and not again in the
    // next. PingPong fires the cue at its turning point once, not once per direction.
    const CueCase cases[] = {
        {"once, small steps", WrapMode::Once, 1, 0, 12, {"0", "0.5", "1"}},
        {"once, one frame", WrapMode::Once, 8, 0, 3, {"0", "0.5", "1"}},
        {"once, backwards", WrapMode::Once, -8, 1, 2, {"1", "0.5", "0"}},
        {"clamp, held at the end", WrapMode::ClampForever, 4, 0, 6, {"0", "0.5", "1"}},
        {"loop, a lap a frame", WrapMode::Loop, 8, 0, 2, {"0", "0.5", "1", "0", "0.5", "1"}},
        {"loop, laps inside a frame",
         WrapMode::Loop,
         20,
         0,
         1,
         {"0", "0.5", "1", "0", "0.5", "1", "0", "0.5"}},
        {"loop, landing on a cue", WrapMode::Loop, 4, 0, 3, {"0", "0.5", "1", "0", "0.5"}},
        {"ping-pong", WrapMode::PingPong, 8, 0, 2, {"0", "0.5", "1", "0.5", "0"}},
        {"ping-pong, from a cue", WrapMode::PingPong, 2, 0.5f, 4, {"0.5", "1", "0.5"}},
    };
    auto* rec = rig->add_component<Recorder>();
    for (const CueCase& c : cases) {
        SCOPED_TRACE(c.label);
        anim->remove_clip("Cued");
        // The cues are listed out of time order on purpose, as they must still fire by time. There
        // are no tracks, so the last cue is what makes the clip 1 s long.
        add(R"({"name": "Cued", "cues": [{"t": 1, "call": "Hit", "arg": "1"}, {"t": 0, "call": "Hit", "arg": "0"},
                                            {"t": 0.5, "call": "Hit", "arg": "0.5"}]})");
        auto& s = anim->state("Cued");
        s.set_wrap_mode(c.wrap);
        s.set_speed(c.speed);
        s.set_normalized_time(c.start);
        // One recorder serves all the rows, so it is emptied right before play.
        rec->got.clear();
        anim->play("Cued");
        step(c.frames);
        EXPECT_EQ(rec->got, c.want);
    }
}

TEST_F(Cues, RewindStartsANewPassAndFadingOutClipsStayQuiet) {
    auto* rec = rig->add_component<Recorder>();
    add(R"({"name": "Step", "wrap": "loop", "cues": [{"t": 0.25, "call": "Ping"}, {"t": 1, "call": "Hit", "arg": "end"}]})");
    add_hold("Other", 0);
    anim->play("Step");
    step(2); // 0.25
    EXPECT_EQ(rec->got, (std::vector<std::string>{"ping"}));
    // Without the rewind the next two frames would go from 0.25 to 0.5 and miss the cue. Back at
    // 0, they reach 0.25 again and it fires a second time.
    anim->rewind("Step");
    step(2);
    EXPECT_EQ(rec->got, (std::vector<std::string>{"ping", "ping"}));
    anim->cross_fade("Other", 1.0f);
    // Step reaches 1.0 after six of these frames, with the fade at 0.75, so it is still playing
    // when its "end" cue comes due.
    step(8); // Step passes 1.0 while fading out
    EXPECT_EQ(rec->got.size(), 2u);
    EXPECT_FALSE(anim->is_playing("Step"));
}

TEST_F(Cues, ACueMayDestroyThePlayerSafely) {
    static std::vector<std::string> got; // outlives the node
    // Static storage keeps its contents if the test runs again in the same process.
    got.clear();
    struct Killer : eng::Component {
        void Die() {
            got.push_back("die");
            // The node lives on until the end of the frame, so the Ping cue due in the same frame
            // still finds its receiver.
            engine().destroy(node());
        }
        void Ping() { got.push_back("ping"); }
    };
    engine.types().add<Killer>("Killer").op("Die", &Killer::Die).op("Ping", &Killer::Ping);
    rig->add_component<Killer>();
    add(R"({"name": "End", "cues": [{"t": 0.05, "call": "Die"}, {"t": 0.1, "call": "Ping"}]})");
    anim->play("End");
    step(); // both due in one frame; the node goes at the end of it
    EXPECT_EQ(got, (std::vector<std::string>{"die", "ping"}));
    // More frames run with the player gone, which would show a pointer to it left in the system.
    // The rig had the only player, so the count drops to zero.
    step(3);
    EXPECT_EQ(engine.scene().find("Rig"), nullptr);
    EXPECT_EQ(system->player_count(), 0u);
}

// ---------------------------------------------------------------- tracks and targets

using Tracks = AnimFixture;

TEST_F(Tracks, ChildPathsRotationActiveAndComponentFields) {
    eng::Node* arm = engine.scene().create_node("Arm", rig);
    eng::Node* hand = engine.scene().create_node("Hand", arm);
    auto* lamp = hand->add_component<Lamp>();
    // Paths start at the player's node, so "Arm/Hand" is a grandchild of the rig. Number tracks
    // interpolate: at 0.25 s the angle is 90 * 0.25 = 22.5 and the scale 1 + 2 * 0.25 = 1.5. The
    // active track holds true until its key at 0.5 s.
    add(R"({"name": "Wave", "tracks": [
        {"path": "Arm", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 90, 0]]]},
        {"path": "Arm/Hand", "property": "active", "keys": [[0, true], [0.5, false]]},
        {"path": "Arm/Hand", "property": "Lamp.intensity", "keys": [[0, 0], [1, 4]]},
        {"path": "Arm/Hand", "property": "scale", "keys": [[0, [1, 1, 1]], [1, [3, 3, 3]]]}]})");
    anim->play("Wave");
    step(2); // 0.25 s
    EXPECT_NEAR(arm->local_euler_angles().y, 22.5f, 1e-3f);
    EXPECT_TRUE(hand->active_self());
    EXPECT_NEAR(lamp->intensity, 1, 1e-5f);
    EXPECT_NEAR(hand->local_scale().x, 1.5f, 1e-5f);
    step(2); // 0.5 s
    EXPECT_FALSE(hand->active_self());
    EXPECT_NEAR(lamp->intensity, 2, 1e-5f); // an inactive node is still posed
}

TEST_F(Tracks, MissingTargetsAreLoggedOnceAndSkipped) {
    LogCapture log;
    // The first track names a node that does not exist and the second a Lamp the rig does not
    // have. The clip runs for four frames, so a message logged per frame would be counted four
    // times.
    add(R"({"name": "Partial", "wrap": "loop", "tracks": [
        {"path": "Nowhere/Hand", "property": "position", "keys": [[0, [0,0,0]], [1, [1,0,0]]]},
        {"path": "", "property": "Lamp.intensity", "keys": [[0, 1]]},
        {"path": "", "property": "position", "keys": [[0, [0,0,0]], [1, [10,0,0]]]}]})");
    anim->play("Partial");
    step(4);
    EXPECT_NEAR(x(), 5, 1e-4f); // the good track still plays
    int path_lines = 0, field_lines = 0;
    for (const std::string& l : log.lines()) {
        path_lines += l.find("'Nowhere/Hand' not found") != std::string::npos;
        field_lines += l.find("Lamp.intensity: no such float field") != std::string::npos;
    }
    EXPECT_EQ(path_lines, 1);
    EXPECT_EQ(field_lines, 1);
}

TEST_F(Tracks, MissingClipNamesAreHarmlessAndLoggedOnce) {
    LogCapture log;
    EXPECT_FALSE(anim->play("Nope"));
    EXPECT_FALSE(anim->cross_fade("Nope", 0.2f));
    anim->stop("Nope");
    anim->rewind("Nope");
    // state() returns a reference even for an unknown name, so callers can chain on it;
    // find_state() is the call that reports a missing clip, with null.
    anim->state("Nope").set_speed(3); // a stand-in; goes nowhere
    EXPECT_FALSE(anim->has_clip("Nope"));
    EXPECT_EQ(anim->find_state("Nope"), nullptr);
    EXPECT_FLOAT_EQ(anim->clip_length("Nope"), 0);
    EXPECT_FALSE(anim->is_playing("Nope"));
    step();
    int lines = 0;
    for (const std::string& l : log.lines())
        lines += l.find("no clip 'Nope'") != std::string::npos;
    // One line for all the calls above together, not one for each.
    EXPECT_EQ(lines, 1);
}

TEST_F(Tracks, ZeroLengthClipPosesOnceAndEnds) {
    auto* rec = rig->add_component<Recorder>();
    // A single key at 0 gives a clip of length zero, where wrapping or normalizing the time could
    // divide by zero.
    add(R"({"name": "Pose", "tracks": [{"property": "position", "keys": [[0, [3,0,0]]]}],
            "cues": [{"t": 0, "call": "Ping"}]})");
    anim->play("Pose");
    step(3);
    EXPECT_NEAR(x(), 3, 1e-5f);
    EXPECT_FALSE(anim->is_playing());
    EXPECT_EQ(rec->got.size(), 1u);
    anim->state("Pose").set_wrap_mode(WrapMode::Loop);
    anim->play("Pose");
    step(3);
    EXPECT_TRUE(anim->is_playing());
    EXPECT_EQ(rec->got.size(), 2u); // once per play, not once per frame
    // Must be 0 and not the NaN that 0 / 0 would give.
    EXPECT_FLOAT_EQ(anim->state("Pose").normalized_time(), 0);
}

// ---------------------------------------------------------------- player in the engine

using Player = AnimFixture;

TEST_F(Player, AdvancesOnScaledTimeOnlyWhileActiveAndEnabled) {
    add_move("Move", "loop");
    anim->play("Move");
    step(2);
    EXPECT_FLOAT_EQ(anim->state("Move").time(), 0.25f);
    engine.set_time_scale(0);
    step(4);
    EXPECT_FLOAT_EQ(anim->state("Move").time(), 0.25f);
    engine.set_time_scale(0.5f);
    // Two frames at half speed add 2 * 0.125 * 0.5 = 0.125 s, from 0.25 to 0.375.
    step(2);
    EXPECT_FLOAT_EQ(anim->state("Move").time(), 0.375f);
    engine.set_time_scale(1);
    anim->set_enabled(false);
    step(2);
    EXPECT_FLOAT_EQ(anim->state("Move").time(), 0.375f);
    anim->set_enabled(true);
    rig->set_active(false);
    step(2);
    EXPECT_FLOAT_EQ(anim->state("Move").time(), 0.375f);
    // Nothing calls play again: the clip goes on from 0.375 and one frame brings it to 0.5.
    rig->set_active(true);
    step(1);
    EXPECT_FLOAT_EQ(anim->state("Move").time(), 0.5f);
}

TEST_F(Player, ContentFieldsResolveLibraryAliasesInlineClipsAndAutoPlay) {
    system->library().load_folder(std::string(SNIPER_TEST_DATA_DIR) + "/library");
    eng::Node* door = engine.scene().create_node("Door");
    engine.scene().create_node("Hinge", door);
    door->set_active(false); // fields are read at creation, which waits for activation
    auto* a = door->add_component<eng::Animation>();
    // A plain entry is a library clip under its own name, while "Flash=Blink" adds Blink under the
    // name Flash. An entry that is not found is logged and left out, and the others still load.
    // Inline clips come after these in clip_names().
    a->clips = {"DoorOpen", "Flash=Blink", "Missing"};
    a->clips_json = R"({"clips": [{"name": "Knock", "cues": [{"t": 0.1, "call": "Ping"}]}]})";
    a->clip = "DoorOpen";
    // Capturing starts before activation, which is when the fields are read and the missing clip
    // is logged.
    LogCapture log;
    door->set_active(true);
    EXPECT_EQ(a->clip_names(), (std::vector<std::string>{"DoorOpen", "Flash", "Knock"}));
    EXPECT_TRUE(log.contains("clip 'Missing' is not in the clip library"));
    EXPECT_TRUE(a->is_playing("DoorOpen"));
    run(2.5);
    EXPECT_NEAR(door->find_child("Hinge")->local_euler_angles().y, 90, 1e-3f);
    EXPECT_TRUE(a->is_playing("DoorOpen")); // clamp_forever holds the end
    // A clone reads the same fields and shares the parsed clips.
    eng::Node* copy = engine.instantiate(*door);
    auto* b = copy->get_component<eng::Animation>();
    EXPECT_EQ(b->clip_names(), a->clip_names());
    // Compares addresses: both players must point to the same clip object, not to equal copies.
    EXPECT_EQ(&b->state("Knock").clip(), &a->state("Knock").clip());
}

TEST_F(Player, ContentCanDriveThePlayerThroughOperations) {
    add_move("Move", "loop");
    anim->clip = "Move";
    // Without an argument, play uses the clip named in the `clip` field. send_message returns how
    // many receivers took the message, here the player alone.
    EXPECT_EQ(rig->send_message("play"), 1);
    EXPECT_TRUE(anim->is_playing("Move"));
    rig->send_message("stop_clip", std::string("Move"));
    EXPECT_FALSE(anim->is_playing());
    rig->send_message("play_clip", std::string("Move"));
    EXPECT_TRUE(anim->is_playing("Move"));
    rig->send_message("stop");
    EXPECT_FALSE(anim->is_playing());
}

// The same scene driven the same way gives the same poses and cues, frame for frame.
TEST(AnimDeterminism, SameInputsGiveIdenticalRuns) {
    auto run_once = [] {
        struct Run : AnimFixture {
            // The fixture is a gtest Test with a pure virtual body, so it needs this empty one to
            // be created by hand, twice within one test.
            void TestBody() override {}
        } f;
        auto* rec = f.rig->add_component<Recorder>();
        f.add_move("Walk", "loop");
        f.add(R"({"name": "Turn", "wrap": "ping_pong", "tracks": [{"property": "rotation",
                  "keys": [[0, [0,0,0]], [0.7, [10,80,0], "smooth"], [1.3, [0,170,5]]]}],
                  "cues": [{"t": 0.35, "call": "Hit", "arg": "turn"}]})");
        f.anim->state("Turn").set_layer(1);
        f.anim->state("Turn").set_speed(1.7f);
        f.anim->play("Walk");
        std::vector<float> trace;
        // The changes are spaced so that each fade can finish: 0.4 s is 24 frames, from 20 to 44,
        // and 0.3 s is 18, from 70 to 88. Walk turns backwards between them.
        for (int i = 0; i < 90; ++i) {
            if (i == 20) f.anim->cross_fade("Turn", 0.4f, PlayMode::KeepOthers);
            if (i == 50) f.anim->state("Walk").set_speed(-1.3f);
            if (i == 70) f.anim->cross_fade("Walk", 0.3f, PlayMode::StopAll);
            f.engine.frame(1 / 60.0);
            const eng::Quat q = f.rig->local_rotation();
            trace.insert(trace.end(), {f.x(), q.w, q.x, q.y, q.z});
        }
        return std::make_pair(trace, rec->got);
    };
    const auto a = run_once();
    const auto b = run_once();
    // Exact float comparison with no tolerance, so even a difference in rounding between the runs
    // fails.
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.second, b.second);
    // Two empty cue lists would also be equal. Turn passes its cue at 0.35 / 1.7, about 0.21 s
    // after it starts, so at least one must be recorded.
    EXPECT_FALSE(a.second.empty());
}

} // namespace
