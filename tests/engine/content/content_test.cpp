/*
 * Builds a small content folder on disk and checks what the engine makes of it: scenes, prefabs,
 * overrides, references, background loads and the messages given for broken files. The ContentDir
 * fixture registers the component types and writes the files first, then builds a ContentLibrary
 * from them and hands it to the engine. Tests then write further scene and prefab files under the
 * same root and load them through that library, so they rely on those files being read at load
 * time. Tests of settings.json build a second library instead, because settings are judged in the
 * constructor.
 */
#include "engine/content/content.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using eng::Node;

enum class Mode { Idle, Walk, Run };

// Holds the kinds of value the scenes here write: numbers, a flag, text, a vector, a colour, an
// enum, references to nodes and to components, lists and a prefab name. Defaults such as hitPoints
// 0 and mode Idle differ from the 100 and Run in Good.json, so a field that was not read shows up.
struct Walker : eng::Component {
    int hitPoints = 0;
    float speed = 0;
    bool alive = true;
    std::string label;
    eng::Vec3 offset{0};
    eng::Color tint;
    Mode mode = Mode::Idle;
    eng::Handle<Node> target;
    eng::Handle<Walker> buddy;
    std::vector<eng::Handle<Node>> waypoints;
    std::vector<int> scores; // at most 8 in content
    int cells = 0;           // 1..500 in content
    eng::PrefabRef spawn;
    // Not registered as a field, so it reflects on_create calls alone. Tests expect exactly 1,
    // which catches a skipped call as well as a repeated one.
    int created = 0;
    void on_create() override { ++created; }
};

// Makes its node persistent as soon as it is created, as app-wide managers do.
struct GoPersistent : eng::Component {
    void on_create() override { engine().make_persistent(node()); }
};

// The names are the exact JSON keys: "hitpoints" is refused where "hitPoints" loads. max_count and
// range follow the field they limit, so a line inserted between them would move the limit to
// another field. The mode names stand in the order of the enumerators. cells defaults to 0,
// outside 1..500, yet scenes that leave it out still load, so the range binds written values only.
void register_types(eng::TypeRegistry& r) {
    r.add<GoPersistent>("GoPersistent");
    r.add<Walker>("Walker")
        .field("hitPoints", &Walker::hitPoints)
        .field("speed", &Walker::speed)
        .field("alive", &Walker::alive)
        .field("label", &Walker::label)
        .field("offset", &Walker::offset)
        .field("tint", &Walker::tint)
        .field("mode", &Walker::mode, {"Idle", "Walk", "Run"})
        .field("target", &Walker::target)
        .field("buddy", &Walker::buddy)
        .field("waypoints", &Walker::waypoints)
        .field("scores", &Walker::scores)
        .max_count(8)
        .field("cells", &Walker::cells)
        .range(1, 500)
        .field("spawn", &Walker::spawn);
}

// A content folder in a fresh temporary directory.
struct ContentDir : ::testing::Test {
    fs::path root;
    eng::Engine engine{{.deterministic_loads = true}};
    // Declared after engine, so it is destroyed first and the type registry it was built from
    // outlives it.
    std::unique_ptr<eng::ContentLibrary> lib;

    void SetUp() override {
        // The process id and the test name keep test processes that run side by side out of each
        // other's folders.
        root = fs::temp_directory_path() /
               ("sniper-content-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left. The folders must
        // then be made by hand, because an ofstream does not create missing directories.
        fs::remove_all(root);
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "prefabs");
        register_types(engine.types());
        // Bad is listed although scenes/Bad.json does not exist yet. The library must still be ok,
        // and tests that need the scene write the file later.
        write("settings.json",
              R"({"scenes": [{"name": "Good", "index": 0}, {"name": "Bad", "index": 1}]})");
        // The target "Head" is a path inside the prefab, so it has to resolve to the Head of each
        // instance wherever that instance is placed.
        write("prefabs/Deer.json",
              R"({"name": "Deer", "components": [{"type": "Walker", "hitPoints": 50,
              "target": "Head"}], "children": [{"name": "Head", "components": [{"type": "Walker"}]}]})");
        // Hunter refers to "Deer 1/Head", which comes later in the file, so references can be
        // resolved only after the nodes have been built. The Deer override writes speed alone and
        // must leave the prefab's hitPoints of 50 in place.
        write("scenes/Good.json", R"({"nodes": [
            {"name": "Path", "children": [{"name": "P0"}, {"name": "P1", "position": [0, 0, 5]}]},
            {"name": "Hunter", "tag": "Player", "layer": 11, "position": [1, 2, 3], "rotation": [0, 90, 0],
             "components": [{"type": "Walker", "hitPoints": 100, "speed": 2.5, "alive": true, "label": "x",
                             "offset": [1, 0, 0], "tint": "#ff000080", "mode": "Run",
                             "target": "Path/P1", "buddy": "Deer 1/Head", "waypoints": ["Path/P0", "Path/P1"],
                             "scores": [1, 2, 3], "spawn": "Deer"}]},
            {"prefab": "Deer", "name": "Deer 1", "position": [40, 0, 0],
             "overrides": {"": {"Walker": {"speed": 3}}, "Head": {"active": false}}}]})");
        // Comes after the types are registered and the files written, since the constructor
        // already reports errors in settings.json through ok() and error().
        lib = std::make_unique<eng::ContentLibrary>(root, engine.types());
        ASSERT_TRUE(lib->ok()) << lib->error();
        engine.set_content(lib.get());
    }
    void TearDown() override { fs::remove_all(root); }
    // The stream is a temporary, so the file is flushed and closed when the statement ends and a
    // load on the next line reads the full text. An existing file is replaced. A failed open is
    // not reported here.
    void write(const std::string& rel, const std::string& text) {
        std::ofstream(root / rel) << text;
    }
};

// Loads Good.json once and follows its values into the built nodes: plain fields and references on
// Hunter, then prefab values mixed with overrides on Deer 1.
TEST_F(ContentDir, SceneBuildsWithFieldsPrefabsOverridesAndResolvedReferences) {
    ASSERT_TRUE(engine.load_scene_now("Good"));
    Node* hunter = engine.find("Hunter");
    ASSERT_NE(hunter, nullptr);
    EXPECT_EQ(hunter->tag(), "Player");
    EXPECT_EQ(hunter->layer(), 11);
    EXPECT_NEAR(hunter->euler_angles().y, 90, 1e-3);
    auto* w = hunter->get_component<Walker>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->hitPoints, 100);
    EXPECT_FLOAT_EQ(w->speed, 2.5f);
    EXPECT_EQ(w->mode, Mode::Run);
    // The last two hex digits of "#ff000080" are the alpha: 0x80 is 128, and 128 / 255 is about
    // 0.502.
    EXPECT_NEAR(w->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(w->target.get(), engine.scene().find_path("Path/P1"));
    ASSERT_EQ(w->waypoints.size(), 2u);
    EXPECT_EQ(w->waypoints[0].get(), engine.scene().find_path("Path/P0"));
    EXPECT_EQ(w->scores, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(w->spawn.name, "Deer");
    EXPECT_EQ(w->created, 1);

    Node* deer = engine.find("Deer 1");
    ASSERT_NE(deer, nullptr);
    auto* dw = deer->get_component<Walker>();
    // Comes from Deer.json, while the speed of 3 below comes from the scene's override.
    EXPECT_EQ(dw->hitPoints, 50);
    EXPECT_FLOAT_EQ(dw->speed, 3);
    EXPECT_EQ(dw->target.get(), deer->find_child("Head")); // prefab paths are relative to it
    EXPECT_FALSE(deer->find_child("Head")->active_self());
    // A component reference to an inactive node's component still resolves.
    EXPECT_EQ(w->buddy.get(), deer->find_child("Head")->get_component<Walker>());
}

// Manager leaves the scene from inside its own on_create, so the list of roots shrinks while it is
// being walked. An index that stepped from 0 to 1 would then land on Second, and First would keep
// created at 0.
TEST_F(ContentDir, ARootGoingPersistentWhileTheSceneComesAliveSkipsNoOtherRoot) {
    write("scenes/Bad.json",
          R"({"nodes": [{"name": "Manager", "components": [{"type": "GoPersistent"}]},
        {"name": "First", "components": [{"type": "Walker"}]},
        {"name": "Second", "components": [{"type": "Walker"}]}]})");
    ASSERT_TRUE(engine.load_scene_now("Bad"));
    EXPECT_EQ(engine.find("Manager")->scene(), &engine.persistent_scene());
    EXPECT_EQ(engine.find("First")->get_component<Walker>()->created, 1);
    EXPECT_EQ(engine.find("Second")->get_component<Walker>()->created, 1);
}

// An instance made at run time gets "(Clone)" added to its name, unlike Deer 1, whose name is set
// by the scene. Its target must be its own Head, and a name that leads out of the prefab folder
// gives null.
TEST_F(ContentDir, PrefabInstantiatesAtRunTimeWithCloneName) {
    ASSERT_TRUE(engine.load_scene_now("Good"));
    Node* d = engine.instantiate(eng::PrefabRef{"Deer"}, {5, 0, 5});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->name(), "Deer(Clone)");
    EXPECT_EQ(d->get_component<Walker>()->target.get(), d->find_child("Head"));
    EXPECT_EQ(d->get_component<Walker>()->created, 1);
    EXPECT_EQ(engine.instantiate(eng::PrefabRef{"../etc/passwd"}, {}), nullptr);
}

TEST_F(ContentDir, PrefabsInSubFoldersLoadAndNamesCannotClimbOut) {
    // Made after the library was built, so the prefab must be found on disk when it is asked for,
    // not in a list taken at construction.
    fs::create_directories(root / "prefabs" / "menu");
    write("prefabs/menu/Button.json",
          R"({"name": "Button", "components": [{"type": "Walker", "hitPoints": 7}]})");
    ASSERT_TRUE(engine.load_scene_now("Good"));
    Node* b = engine.instantiate(eng::PrefabRef{"menu/Button"}, {});
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->get_component<Walker>()->hitPoints, 7);
    eng::LogCapture log;
    // The file system would take "menu/../Deer" and "menu//Button" to files that exist, so a null
    // here shows that the form of the name is refused, not that a file is missing.
    for (const char* bad :
         {"menu/../Deer", "/menu/Button", "menu//Button", "menu/", "menu/.hidden"})
        EXPECT_EQ(engine.instantiate(eng::PrefabRef{bad}, {}), nullptr) << bad;
}

// Steps one background load frame by frame. The first frame brings it to 0.9, the second changes
// nothing while activation is off, and the third, with activation allowed, swaps the scene and
// finishes the load.
TEST_F(ContentDir, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
    ASSERT_TRUE(engine.load_scene_now("Good"));
    auto op = engine.load_scene_async("Good");
    op->allow_activation = false;
    EXPECT_LT(op->progress(), 0.9f);
    engine.frame(1 / 60.0);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    // The reloaded scene has a Hunter too, so only the node's address tells the old scene from the
    // new one.
    Node* before = engine.find("Hunter");
    engine.frame(1 / 60.0);
    EXPECT_EQ(engine.find("Hunter"), before); // not swapped yet
    op->allow_activation = true;
    engine.frame(1 / 60.0);
    EXPECT_TRUE(op->done());
    EXPECT_NE(engine.find("Hunter"), before);
}

TEST_F(ContentDir, AnActivationHoldKeepsBothKindsOfLoadWaiting) {
    ASSERT_TRUE(engine.load_scene_now("Good"));
    bool hold = true;
    // The lambda captures hold by reference, so changing the local variable changes the answer the
    // engine gets. The engine belongs to the fixture and outlives that variable, which is why the
    // callback must be taken out before the test returns.
    engine.set_scene_activation_hold([&] { return hold; });
    Node* before = engine.find("Hunter");
    auto op = engine.load_scene_async("Good");
    for (int i = 0; i < 5; ++i)
        engine.frame(1 / 60.0);
    EXPECT_FALSE(op->done());
    EXPECT_EQ(engine.find("Hunter"), before) << "a built background load waits";
    hold = false;
    engine.frame(1 / 60.0);
    EXPECT_TRUE(op->done());
    before = engine.find("Hunter");
    EXPECT_NE(before, nullptr);

    hold = true;
    // Unlike load_scene_now, this only queues the request. It returns true even while the hold is
    // on, and the change of scene waits for a later frame.
    ASSERT_TRUE(engine.load_scene("Good"));
    for (int i = 0; i < 5; ++i)
        engine.frame(1 / 60.0);
    EXPECT_EQ(engine.find("Hunter"), before) << "an immediate request stays queued";
    EXPECT_TRUE(engine.scene_load_pending());
    // Removing the callback releases the queued load just as an answer of false would, so the next
    // frame swaps the scene.
    engine.set_scene_activation_hold(nullptr);
    engine.frame(1 / 60.0);
    EXPECT_NE(engine.find("Hunter"), before);
}

// One scene that must fail to load. The fragments are matched as substrings, so the wording around
// them may change without breaking the test.
struct BrokenCase {
    const char* label;
    const char* scene;                  // contents of scenes/Bad.json
    const char* prefab;                 // contents of prefabs/Loop.json, or null
    std::vector<std::string> fragments; // each must appear in the one error message
};

TEST_F(ContentDir, BrokenScenesFailWithOneMessageAndTheRunningSceneKeepsRunning) {
    // Several numbers are picked so that a careless cast would give a believable value: 4294967297
    // is 2^32 + 1 and would wrap to 1 in 32 bits, a legal hitPoints and a legal layer. 1e40 and
    // 1e300 lie beyond the largest float, about 3.4e38. Nested nodes are reported by their path,
    // such as 'A/B'.
    const std::vector<BrokenCase> cases = {
        {"not json", "{ nodes: [", nullptr, {"Bad.json", "parse"}},
        {"unknown component",
         R"({"nodes": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         nullptr,
         {"Bad.json", "node 'A'", "unknown component 'Nope'"}},
        {"unknown field",
         R"({"nodes": [{"name": "A", "children": [{"name": "B",
            "components": [{"type": "Walker", "hitpoints": 3}]}]}]})",
         nullptr,
         {"Bad.json", "node 'A/B'", "field 'hitpoints'", "unknown field"}},
        {"wrong type",
         R"({"nodes": [{"name": "A", "components": [{"type": "Walker", "speed": "fast"}]}]})",
         nullptr,
         {"Bad.json", "node 'A'", "field 'speed'", "expected a number"}},
        {"bad enum",
         R"({"nodes": [{"name": "A", "components": [{"type": "Walker", "mode": "Fly"}]}]})",
         nullptr,
         {"node 'A'", "field 'mode'", "Fly"}},
        {"dangling reference",
         R"({"nodes": [{"name": "A", "components": [{"type": "Walker", "target": "Nowhere/X"}]}]})",
         nullptr,
         {"Bad.json", "node 'A'", "field 'target'", "Nowhere/X"}},
        {"reference to a node without the component",
         R"({"nodes": [{"name": "A", "components": [{"type": "Walker", "buddy": "B"}]}, {"name": "B"}]})",
         nullptr,
         {"node 'A'", "field 'buddy'", "has no"}},
        {"cyclic prefab",
         R"({"nodes": [{"prefab": "Loop"}]})",
         R"({"name": "Loop", "children": [{"prefab": "Loop"}]})",
         {"Loop.json", "cyclic prefab"}},
        {"unknown node key",
         R"({"nodes": [{"name": "A", "posision": [0, 0, 0]}]})",
         nullptr,
         {"node 'A'", "posision"}},
        // Numbers that do not fit the field are refused, never narrowed or cast.
        {"integer past an int",
         R"({"nodes": [{"name": "A", "components": [{"type": "Walker", "hitPoints": 4294967297}]}]})",
         nullptr,
         {"node 'A'", "field 'hitPoints'", "expected an integer, got 4294967297"}},
        {"integer written as 1e12",
         R"({"nodes": [{"name": "A", "components": [{"type": "Walker", "hitPoints": 1e12}]}]})",
         nullptr,
         {"node 'A'", "field 'hitPoints'", "expected an integer"}},
        {"float past a float",
         R"({"nodes": [{"name": "A", "components": [{"type": "Walker", "speed": 1e300}]}]})",
         nullptr,
         {"node 'A'", "field 'speed'", "expected a number"}},
        {"vector element past a float",
         R"({"nodes": [{"name": "A", "position": [0, 1e40, 0]}]})",
         nullptr,
         {"node 'A'", "'position'"}},
        {"quaternion of zeros",
         R"({"nodes": [{"name": "A", "rotation": [0, 0, 0, 0]}]})",
         nullptr,
         {"node 'A'", "'rotation'"}},
        {"layer past an int",
         R"({"nodes": [{"name": "A", "layer": 4294967297}]})",
         nullptr,
         {"node 'A'", "'layer' must be 0..31"}},
        // Counts have maxima.
        {"count over its maximum",
         R"({"nodes": [{"name": "A", "components": [{"type": "Walker", "cells": 60000}]}]})",
         nullptr,
         {"node 'A'", "field 'cells'", "value 60000 outside 1..500"}},
        {"list over its maximum",
         R"({"nodes": [{"name": "A", "components": [{"type": "Walker", "scores": [1,2,3,4,5,6,7,8,9]}]}]})",
         nullptr,
         {"node 'A'", "field 'scores'", "9 elements, at most 8"}},
        {"bad value in a prefab override",
         R"({"nodes": [{"prefab": "Deer", "overrides": {"": {"Walker": {"hitPoints": "lots"}}}}]})",
         nullptr,
         {"Bad.json", "node 'Deer'", "field 'hitPoints'"}},
    };
    ASSERT_TRUE(engine.load_scene_now("Good"));
    // Kept only to compare addresses. If a failed load rebuilt the running scene, Hunter's Walker
    // would normally be a different object.
    auto* running = engine.find("Hunter")->get_component<Walker>();
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.label);
        write("scenes/Bad.json", c.scene);
        // Loop.json stays on disk for the later rows, which do not refer to it.
        if (c.prefab) write("prefabs/Loop.json", c.prefab);
        const size_t nodes_before = engine.scene().node_count();
        // Declared anew for each row, so a message from an earlier case cannot satisfy this one's
        // fragments.
        std::string error;
        eng::LogCapture log;
        EXPECT_FALSE(engine.load_scene_now("Bad", &error));
        for (const std::string& f : c.fragments)
            EXPECT_NE(error.find(f), std::string::npos) << error;
        EXPECT_EQ(engine.scene().name(), "Good");
        EXPECT_EQ(engine.scene().node_count(), nodes_before);
        // A frame is run after the failure so that a change of scene wrongly left pending would
        // take effect and be noticed below.
        engine.frame(1 / 60.0);
        EXPECT_EQ(engine.find("Hunter")->get_component<Walker>(), running);
    }
}

TEST_F(ContentDir, SettingsWithDuplicateBuildIndexAreRefused) {
    write("settings.json", R"({"scenes": [{"name": "A", "index": 0}, {"name": "B", "index": 0}]})");
    // A second library over the same folder reads the rewritten settings. The fixture's own
    // library was built from the earlier text and is not touched.
    eng::ContentLibrary bad(root, engine.types());
    EXPECT_FALSE(bad.ok());
    EXPECT_NE(bad.error().find("duplicate build index 0"), std::string::npos) << bad.error();
}

} // namespace

namespace {

// `depth` nodes, each the only child of the one before: {"name": "N", "children": [...]}.
std::string nested_scene(int depth) {
    std::string s = R"({"nodes": [)";
    for (int i = 0; i < depth; ++i)
        s += R"({"name": "N", "children": [)";
    for (int i = 0; i < depth; ++i)
        s += "]}";
    return s + "]}";
}

// Two limits are at work: 256 bracket levels in the text and 64 levels of children in the node
// tree. With 66 nodes the text has only 134 levels, so the children limit has to catch it, while
// 20000 nodes make 40002 levels and meet the text limit first.
TEST_F(ContentDir, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    struct Case {
        const char* label;
        std::string text;
        const char* fragment; // nullptr: loads
    };
    const Case cases[] = {
        {"a root and 64 levels of children load", nested_scene(65), nullptr},
        {"65 levels of children are refused", nested_scene(66),
         "children nested deeper than 64 levels"},
        {"20000 levels are refused before parsing", nested_scene(20000),
         "nested deeper than 256 levels"},
        {"a deep array in a value",
         R"({"nodes": [{"name": "A", "comment": )" + std::string(100000, '[') +
             std::string(100000, ']') + "}]}",
         "nested deeper than 256 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        write("scenes/Bad.json", c.text);
        std::string error;
        // A case without a fragment must load and one with a fragment must fail, so a single
        // comparison covers both.
        EXPECT_EQ(engine.load_scene_now("Bad", &error), c.fragment == nullptr) << error;
        if (c.fragment) {
            EXPECT_NE(error.find("Bad.json"), std::string::npos) << error;
            EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        }
    }
    // The limit counts through prefabs: a prefab 40 deep inside a scene 40 deep is 80 deep.
    std::string prefab = R"({"name": "Tower", "children": [)";
    // Tower itself and 39 nodes below it make 40 levels. Neither the prefab nor the scene passes
    // 64 alone, so a count that restarted at each prefab would let the pair through.
    for (int i = 0; i < 39; ++i)
        prefab += R"({"name": "F", "children": [)";
    for (int i = 0; i < 39; ++i)
        prefab += "]}";
    write("prefabs/Tower.json", prefab + "]}");
    std::string scene = R"({"nodes": [)";
    for (int i = 0; i < 40; ++i)
        scene += R"({"name": "N", "children": [)";
    scene += R"({"prefab": "Tower"})";
    for (int i = 0; i < 40; ++i)
        scene += "]}";
    write("scenes/Bad.json", scene + "]}");
    std::string error;
    // The 40 scene nodes use up part of the limit and the rest runs out among Tower's children, so
    // the message has to name Tower.json.
    EXPECT_FALSE(engine.load_scene_now("Bad", &error));
    EXPECT_NE(error.find("children nested deeper than 64 levels"), std::string::npos) << error;
    EXPECT_NE(error.find("Tower.json"), std::string::npos) << error;
    // A chain of prefabs, each the root of the one before, is limited too.
    for (int i = 0; i < 70; ++i)
        write("prefabs/P" + std::to_string(i) + ".json",
              R"({"prefab": "P)" + std::to_string(i + 1) + R"("})");
    // Ends the chain with a plain node. P0 to P69 hold nothing but a reference to the next prefab,
    // so the chain has no cycle and no children, and neither of those checks can stop it.
    write("prefabs/P70.json", R"({"name": "Last"})");
    write("scenes/Bad.json", R"({"nodes": [{"prefab": "P0"}]})");
    EXPECT_FALSE(engine.load_scene_now("Bad", &error));
    EXPECT_NE(error.find("prefabs nested deeper than 64 levels"), std::string::npos) << error;
}

TEST_F(ContentDir, SettingsOfTheWrongShapeAreRefused) {
    struct Case {
        const char* text;
        const char* fragment;
    };
    // 4294967296 is 2^32 and would wrap to 0 in 32 bits, a valid build index, so it must be
    // refused before narrowing. The text [1] is valid JSON, but its top level is an array.
    for (const Case& c :
         {Case{R"({"scenes": 5})", "scenes must be an array"},
          Case{R"({"scenes": [{"name": "A", "index": 4294967296}]})", "an integer \"index\""},
          Case{R"([1])", "must be an object"}}) {
        write("settings.json", c.text);
        eng::ContentLibrary bad(root, engine.types());
        EXPECT_FALSE(bad.ok()) << c.text;
        EXPECT_NE(bad.error().find(c.fragment), std::string::npos) << bad.error();
    }
}

// The check looks at the form of the path, not at the disk: levels/mountain.json passes although
// no such file is created. A backslash is refused too, even though POSIX allows it in a file name.
TEST_F(ContentDir, ContentFilesStayInsideTheContentFolder) {
    struct Case {
        const char* path;
        bool ok;
    };
    for (const Case& c : {Case{"levels/mountain.json", true}, Case{"a b/c-d_e.json", true},
                          Case{"../../../../etc/passwd", false}, Case{"/etc/passwd", false},
                          Case{"levels/../../x.json", false}, Case{"levels//x.json", false},
                          Case{"./x.json", false}, Case{".hidden", false}, Case{"", false},
                          Case{"levels/", false}, Case{"a\\..\\b", false}}) {
        // Fresh for each path, so neither a result nor a message can carry over from the case
        // before.
        fs::path out;
        std::string error;
        EXPECT_EQ(lib->content_file(c.path, out, error), c.ok) << c.path << ": " << error;
        if (c.ok)
            EXPECT_EQ(out, root / c.path);
        else
            EXPECT_NE(error.find("not a file inside the content folder"), std::string::npos)
                << error;
    }
}

} // namespace
