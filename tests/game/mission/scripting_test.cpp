// Level scripting volumes and the level builder's checks of its table.
#include "engine/anim/animator.h"
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/colliders.h"
#include "engine/render/components.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_service.h"
#include "game/mission/LevelBuilder.h"
#include "game/mission/LevelHandler.h"
#include "game/mission/MonsterTrigger.h"
#include "game/mission/SceneUIManager.h"
#include "game/mission/TriggerHandler.h"
#include "game/mission/register.h"
#include "game/player/FPSPlayer.h"
#include "game/state/constants.h"
#include "game/state/register.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Base for the scripting tests. It gives each test its own engine and a bare "GamePlay" scene in
// code, so a test adds just the nodes it needs and wires the component fields by hand. Time moves
// only when a test calls step.
struct ScriptFixture : ::testing::Test {
    eng::Engine engine;
    eng::Scene* scene = nullptr;
    void SetUp() override {
        // Constants is static state shared by the whole test program, so it is reset before the
        // scene is made; otherwise a level index or kill count from an earlier test would carry
        // over.
        Constants::reset();
        scene = &engine.new_scene("GamePlay");
    }
    // Runs whole frames of 1/60 s. Adding 0.5 before the cast rounds to the nearest frame, since a
    // product such as 4.9 * 60 may land just under 294 and would lose a frame if truncated. step(1
    // / 60.0) is exactly one frame.
    void step(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i)
            engine.frame(1 / 60.0);
    }
};

TEST_F(ScriptFixture, ResetPlayerPlacesBothPlayerObjectsAtTheLevelsStart) {
    auto* lh = scene->create_node("Level")->add_component<LevelHandler>();
    eng::Node* a = scene->create_node("Start 1");
    eng::Node* b = scene->create_node("Start 2");
    b->set_position({40, 12, -5});
    b->set_euler_angles({0, 90, 0});
    // levelSelected is a zero-based index into this list, so the index 1 set below picks b, not a.
    lh->playerPositions = {a, b};
    lh->fpsPlayer = scene->create_node("FPS Player");
    lh->mainFpsPlayer = scene->create_node("Main Player");
    EXPECT_EQ(LevelHandler::instance.get(), lh) << "set when created";
    Constants::levelSelected = 1;
    lh->ResetPlayer();
    EXPECT_EQ(lh->fpsPlayer->position(), b->position());
    EXPECT_EQ(lh->mainFpsPlayer->position(), b->position());
    EXPECT_NEAR(lh->fpsPlayer->euler_angles().y, 90, 0.01);

    // Two start points exist, so index 7 is past the end. ResetPlayer must then log and leave both
    // transforms alone; the players still stand at b from the call above, which is what the last
    // check relies on.
    eng::LogCapture log;
    Constants::levelSelected = 7;
    lh->ResetPlayer();
    EXPECT_TRUE(log.contains("no player start point for level index 7"));
    EXPECT_EQ(lh->fpsPlayer->position(), b->position()) << "the player stays where it is";
}

TEST_F(ScriptFixture, AnEscapedPrisonerCountsLikeAKill) {
    auto* lh = scene->create_node("Level")->add_component<LevelHandler>();
    auto* screen = scene->create_node("HUD")->add_component<SceneUIManager>();
    step(1 / 60.0);
    // With two enemies in total, the first escape brings killCounter to 1 and leaves the mission
    // open; the second brings it to 2, equal to the total, and completes it.
    Constants::totalEnemies = 2;
    lh->PrisonerEscape();
    EXPECT_EQ(screen->outcome(), SceneUIManager::Outcome::None);
    lh->PrisonerEscape();
    EXPECT_EQ(Constants::killCounter, 2);
    EXPECT_EQ(screen->outcome(), SceneUIManager::Outcome::Complete);
}

// Adds a player with a TriggerHandler wired to a progress bar, a hack panel and one door. Tests
// either set a perform... flag directly or pass a collider to the on_trigger_ methods themselves;
// no body is moved through a volume.
struct HackFixture : ScriptFixture {
    TriggerHandler* th = nullptr;
    eng::Slider* bar = nullptr;
    eng::Node* door = nullptr;
    eng::Node* panel = nullptr;
    // Some table tests call SetUp again inside their loop. It resets Constants, opens a new scene
    // and repoints th, bar, panel and door, so pointers taken before such a call must not be used
    // after it.
    void SetUp() override {
        ScriptFixture::SetUp();
        eng::Node* player = scene->create_node("FPS Player");
        th = player->add_component<TriggerHandler>();
        bar = scene->create_node("Bar")->add_component<eng::Slider>();
        th->slider = bar;
        panel = scene->create_node("Hack Panel");
        th->hackProgressPanel = panel;
        door = scene->create_node("Fence");
        // The animator starts disabled, so finding it enabled later is the sign that the door was
        // opened.
        door->add_component<eng::Animator>()->set_enabled(false);
        th->fence = door;
    }
    // Makes a trigger box whose node carries the tag, which is what TriggerHandler goes by. The
    // node's name is the tag plus " Volume", a form the unknown-tag test looks for in its log
    // message.
    eng::BoxCollider* volume(const char* tag) {
        eng::Node* v = scene->create_node(std::string(tag) + " Volume");
        v->set_tag(tag);
        auto* box = v->add_component<eng::BoxCollider>();
        box->is_trigger = true;
        return box;
    }
};

TEST_F(HackFixture, AHackFillsTheBarInFiveSecondsThenOpensItsDoor) {
    th->performFenceHack = true;
    // One hack adds 0.2 per second: 4.9 s gives 0.98, just short of full. The further 0.2 s would
    // make 1.02, which is clamped, so the comparison with 1.0 can be exact.
    step(4.9);
    EXPECT_LT(bar->value(), 1.0f);
    EXPECT_FALSE(door->get_component<eng::Animator>()->enabled());
    step(0.2);
    EXPECT_EQ(bar->value(), 1.0f);
    EXPECT_FALSE(th->performFenceHack);
    EXPECT_FALSE(panel->active_self());
    EXPECT_TRUE(door->get_component<eng::Animator>()->enabled());
}

TEST_F(HackFixture, TwoHacksShareTheBarAndFillItTwiceAsFast) {
    th->performEnterDoorHack = true;
    th->performSubDoorHack = true;
    // Two hacks add 0.4 per second, so 2.6 s makes 1.04, clamped to 1. A single hack would have
    // reached only 0.52 by then.
    step(2.6);
    EXPECT_EQ(bar->value(), 1.0f);
}

TEST_F(HackFixture, LeavingTheVolumeAbandonsTheHack) {
    th->performFenceHack = true;
    // Two seconds leave the bar at 0.4, so the zero checked below comes from the exit and not from
    // a bar that never moved.
    step(2.0);
    th->on_trigger_exit(*volume("FenceTrigger"));
    EXPECT_FALSE(th->performFenceHack);
    EXPECT_EQ(bar->value(), 0.0f);
    EXPECT_FALSE(panel->active_self());
}

TEST_F(HackFixture, TheComputerHackWinsTheMission) {
    auto* screen = scene->create_node("HUD")->add_component<SceneUIManager>();
    step(1 / 60.0);
    // The flag is set without any volume, which shows that the win comes from the bar filling
    // while performComputerHack is on, not from entering or leaving a trigger.
    th->performComputerHack = true;
    step(5.1);
    EXPECT_EQ(screen->outcome(), SceneUIManager::Outcome::Complete);
}

TEST_F(HackFixture, StayingInAMineVolumeWithAFullBarDefusesIt) {
    eng::BoxCollider* mine = volume("DeactivateMine");
    eng::Node* charge = scene->create_node("Charge", mine->node());
    eng::Node* light = scene->create_node("Light", mine->node());
    eng::Node* sign = scene->create_node("Sign", mine->node());
    // performMineHack is never set here, and no frame runs: defusing is decided inside
    // on_trigger_stay from the bar's value alone. The first call sees 0, the second sees the 1 set
    // by hand.
    th->on_trigger_stay(*mine);
    EXPECT_TRUE(charge->active_self()) << "a bar that is not full defuses nothing";
    bar->set_value(1);
    th->on_trigger_stay(*mine);
    EXPECT_FALSE(charge->active_self());
    EXPECT_FALSE(light->active_self());
    // Defusing hides the Charge and Light children but not their siblings, so the sign remains
    // visible. The collider is switched off and the bar emptied, ready for the next hack.
    EXPECT_TRUE(sign->active_self());
    EXPECT_FALSE(mine->enabled());
    EXPECT_EQ(bar->value(), 0.0f);
}

TEST_F(HackFixture, WalkingIntoAVolumeStartsItsHackAndLeavingAbandonsIt) {
    eng::Node* hint = scene->create_node("Hint Panel");
    hint->set_active(false);
    th->inGameHintPanel = hint;
    struct Case {
        const char* tag;
        // A pointer to member lets one loop read a different flag of the same handler for each
        // tag.
        bool TriggerHandler::*flag; // null: no hack
        bool hack_panel, hint_panel;
    };
    const Case cases[] = {
        {"FenceTrigger", &TriggerHandler::performFenceHack, true, false},
        {"EnterDoorTrigger", &TriggerHandler::performEnterDoorHack, true, false},
        {"ExitDoorTrigger", &TriggerHandler::performExitDoorHack, true, false},
        {"SubDoorTrigger", &TriggerHandler::performSubDoorHack, true, false},
        {"ComputerHackTrigger", &TriggerHandler::performComputerHack, true, false},
        {"DeactivateMine", &TriggerHandler::performMineHack, true, false},
        {"Escape", nullptr, false, true},
        {"Usable", nullptr, false, false},
    };
    step(1 / 60.0);
    // The cases share one scene and one handler, so each exit must undo its enter completely. A
    // flag left on by one case would show in the next as a bar of 0.4 instead of 0.2 after one
    // second.
    for (const Case& c : cases) {
        // The panel node is created active, so it is hidden before each enter; only then does
        // finding it active prove that the enter showed it.
        panel->set_active(false);
        eng::BoxCollider* v = volume(c.tag);
        th->on_trigger_enter(*v);
        if (c.flag) {
            EXPECT_TRUE(th->*c.flag) << c.tag;
        }
        EXPECT_EQ(panel->active_self(), c.hack_panel) << c.tag;
        EXPECT_EQ(hint->active_self(), c.hint_panel) << c.tag;
        step(1.0);
        // One second of one hack is 0.2. The tolerance absorbs the rounding of sixty small float
        // additions. Escape and Usable start no hack, so their bar must stay at 0.
        EXPECT_NEAR(bar->value(), c.flag ? 0.2f : 0.0f, 1e-4) << c.tag;
        th->on_trigger_exit(*v);
        if (c.flag) {
            EXPECT_FALSE(th->*c.flag) << c.tag;
        }
        EXPECT_FALSE(panel->active_self()) << c.tag;
        EXPECT_FALSE(hint->active_self()) << c.tag;
        EXPECT_EQ(bar->value(), 0.0f) << c.tag;
        EXPECT_TRUE(v->node()->active_self()) << c.tag << ": an unfinished hack leaves its volume";
    }
}

TEST_F(HackFixture, AFullBarOpensWhatTheHackWasFor) {
    // What each volume's finished hack does; the computer's wins the mission (Desert level 11).
    struct Case {
        const char* tag;
        // Names the handler's door field this hack should open. Where it is null the test still
        // creates a door node but leaves it unassigned, and expects its animator to stay off.
        eng::Handle<eng::Node> TriggerHandler::*door; // null: no door
        bool wins;
        bool volume_goes; // leaving with a full bar hides the volume
    };
    const Case cases[] = {
        {"FenceTrigger", &TriggerHandler::fence, false, true},
        {"EnterDoorTrigger", &TriggerHandler::enterDoor, false, true},
        {"ExitDoorTrigger", &TriggerHandler::exitDoor, false, true},
        {"SubDoorTrigger", &TriggerHandler::subDoor, false, true},
        {"ComputerHackTrigger", nullptr, true, true},
        {"DeactivateMine", nullptr, false, false},
    };
    for (const Case& c : cases) {
        // A full bar, a won mission or a hidden volume would spoil the next case, so each one
        // rebuilds the scene. Mode and level are set after this call because it resets Constants.
        SetUp();
        Constants::modeSelected = mode::Desert;
        Constants::levelSelected = 11;
        auto* screen = scene->create_node("HUD")->add_component<SceneUIManager>();
        eng::Node* d = scene->create_node("Door");
        d->add_component<eng::Animator>()->set_enabled(false);
        if (c.door) th->*c.door = d;
        eng::BoxCollider* v = volume(c.tag);
        step(1 / 60.0);
        th->on_trigger_enter(*v);
        // The bar stands at 0.98 here, so the outcome must still be None; the next 0.2 s takes it
        // over the edge. Checking both sides pins the effect to the moment the bar fills.
        step(4.9);
        EXPECT_EQ(screen->outcome(), SceneUIManager::Outcome::None) << c.tag;
        step(0.2);
        EXPECT_EQ(bar->value(), 1.0f) << c.tag;
        EXPECT_FALSE(panel->active_self()) << c.tag;
        EXPECT_EQ(d->get_component<eng::Animator>()->enabled(), c.door != nullptr) << c.tag;
        EXPECT_EQ(Constants::computerHack, c.wins) << c.tag;
        EXPECT_EQ(screen->outcome(),
                  c.wins ? SceneUIManager::Outcome::Complete : SceneUIManager::Outcome::None)
            << c.tag;
        // Leaving is tested with the bar at 1. The same exit with a part-filled bar leaves the
        // volume active, as the previous test checks, so the handler has to look at the bar before
        // it empties it. The mine's volume node stays active in both cases.
        th->on_trigger_exit(*v);
        EXPECT_EQ(v->node()->active_self(), !c.volume_goes) << c.tag;
    }
}

TEST_F(HackFixture, BarArithmetic) {
    // 0.2 of the bar per second of game time for each hack in progress, clamped at full.
    struct Case {
        int hacks;
        double seconds;
        float bar;
    };
    // Expected value is hacks * seconds * 0.2, capped at 1: three hacks for 1 s give 0.6, two for
    // 1.25 s give 0.5, while one for 7 s would give 1.4 and two for 4 s 1.6, both held at 1.
    const Case cases[] = {{1, 1.0, 0.2f}, {1, 2.5, 0.5f}, {2, 1.25, 0.5f},
                          {3, 1.0, 0.6f}, {1, 7.0, 1.0f}, {2, 4.0, 1.0f}};
    for (const Case& c : cases) {
        SetUp();
        bool TriggerHandler::*flags[] = {&TriggerHandler::performFenceHack,
                                         &TriggerHandler::performExitDoorHack,
                                         &TriggerHandler::performMineHack};
        // Runs before any flag is set, so this frame adds nothing to the bar and the timed part
        // starts from 0.
        step(1 / 60.0);
        // Turns on the first c.hacks entries of flags, which is why no case may ask for more than
        // three.
        for (int i = 0; i < c.hacks; ++i)
            th->*flags[i] = true;
        step(c.seconds);
        EXPECT_NEAR(bar->value(), c.bar, 1e-3) << c.hacks << " hacks, " << c.seconds << " s";
    }
}

TEST_F(HackFixture, AVolumeWithAnUnknownTagIsAnErrorNamingTheFileAndTheNode) {
    volume("FenseTrigger");
    volume("FenceTrigger");
    eng::Node* plain = scene->create_node("Wall");
    plain->set_tag("Fence");
    plain->add_component<eng::BoxCollider>(); // solid: not a volume
    // Opened before the frame that follows, because the tags are checked while that frame runs.
    eng::LogCapture log;
    step(1 / 60.0);
    EXPECT_TRUE(log.contains("scenes/GamePlay.json: trigger volume 'FenseTrigger Volume' has the "
                             "tag 'FenseTrigger'"));
    const auto& lines = log.lines();
    // Counting the matching lines shows that neither the correctly tagged volume nor the wall was
    // reported. The wall's tag "Fence" is not a volume tag in these tests, but its collider is not
    // a trigger, so the check passes it by.
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& l) { return l.find("trigger volume") != l.npos; }),
        1)
        << "known tags and solid colliders pass";
}

TEST_F(ScriptFixture, MonsterTriggerHidesItsSoldiersAtStartAndWaitsForThePlayer) {
    eng::Node* v = scene->create_node("Monster Volume");
    auto* mt = v->add_component<MonsterTrigger>();
    eng::Node* npc = scene->create_node("Sleeper");
    mt->npcsToTrigger = {npc};
    auto* box = v->add_component<eng::BoxCollider>();
    step(1 / 60.0);
    EXPECT_FALSE(npc->active_self());
    eng::Node* other = scene->create_node("Rock");
    other->set_tag("Untagged");
    // The rock's collider is handed over directly, just as the player's is below, so the tag is
    // what differs between the two calls. The volume must keep its own box collider after this
    // one.
    mt->on_trigger_enter(*other->add_component<eng::BoxCollider>());
    step(1 / 60.0);
    EXPECT_TRUE(v->get_component<eng::BoxCollider>() == box) << "only the player sets it off";
    eng::Node* player = scene->create_node("FPS Player");
    player->set_tag("Player");
    eng::LogCapture log;
    mt->on_trigger_enter(*player->add_component<eng::BoxCollider>());
    step(1 / 60.0);
    EXPECT_EQ(v->get_component<eng::BoxCollider>(), nullptr) << "a box-collider volume fires once";
    // No attacker templates were set on the trigger, so firing it logs this message; the log line
    // also confirms that the player's entry got past the tag check.
    EXPECT_TRUE(log.contains("no attacker templates"));
}

// --- the level builder ---

struct BuilderFixture : ScriptFixture {
    std::unique_ptr<eng::ContentLibrary> content;
    LevelBuilder* builder = nullptr;
    eng::Node* level = nullptr;
    void SetUp() override {
        ScriptFixture::SetUp();
        // Types are registered before the content library is constructed, since the library is
        // given the same type registry.
        eng::register_ui_types(engine.types());
        eng::register_render_types(engine.types());
        register_state_types(engine.types());
        register_mission_types(engine.types());
        content = std::make_unique<eng::ContentLibrary>(SNIPER_TEST_DATA_DIR, engine.types());
        engine.set_content(content.get());
    }
    // Builds the level node with its builder (on_create runs at once in the live scene).
    void build(const char* file, int level_index, bool with_terrain = true) {
        Constants::levelSelected = level_index;
        level = scene->create_node("Level");
        // The node is kept inactive while components are added and fields filled in. Activating it
        // at the end runs on_create with the file, handler, root and terrain in place; on an
        // active node it would run as soon as the builder was added, with those fields unset.
        level->set_active(false);
        auto* lh = level->add_component<LevelHandler>();
        builder = level->add_component<LevelBuilder>();
        builder->levelsFile = file;
        builder->levelHandler = lh;
        builder->groupsRoot = level;
        if (with_terrain) {
            auto* t = scene->create_node("Terrain")->add_component<eng::Terrain>();
            t->cells = 8;
            t->size = 400;
            t->height = 1;
            builder->terrain = t;
        }
        level->set_active(true);
    }
};

TEST_F(BuilderFixture, AGoodTableMakesAStartPointPerLevel) {
    build("levels/good.json", 1);
    EXPECT_TRUE(builder->ok()) << builder->error();
    // ASSERT rather than EXPECT, because the lines below index entry 1 and must not run on a
    // shorter list.
    ASSERT_EQ(builder->levels().size(), 2u);
    EXPECT_EQ(builder->levels()[1].kills, 3);
    EXPECT_EQ(builder->levels()[1].light, "dusk");
    EXPECT_EQ(builder->levels()[1].animals[0].path.size(), 2u);
    // Both levels get a start point although only index 1 is selected, so playerPositions can be
    // indexed by levelSelected directly.
    EXPECT_EQ(level->get_component<LevelHandler>()->playerPositions.size(), 2u);
}

TEST_F(BuilderFixture, BadContentIsOneClearErrorAtSceneLoadNamingTheNode) {
    struct Case {
        const char* file;
        int level;
        bool terrain;
        const char* message;
    };
    // good.json holds two levels, so index 2 is the first one past its end. The path cases cover
    // climbing out with "..", an absolute path, and a ".." path that would resolve to good.json
    // itself: that one is refused too, so the spelling of the path counts, not just where it ends
    // up.
    for (const Case& c :
         {Case{"levels/good.json", 2, true, "no level group for level index 2"},
          Case{"levels/short.json", 0, true, "asks for 3 kills but its group has 1 animals"},
          Case{"levels/good.json", 0, false, "no terrain set"},
          Case{"levels/missing.json", 0, true, "cannot read the level table"},
          // A level table stays inside the content folder.
          Case{"../../../../etc/passwd", 0, true,
               "levelsFile: '../../../../etc/passwd' is not a file inside"},
          Case{"/etc/passwd", 0, true, "is not a file inside the content folder"},
          Case{"levels/../levels/good.json", 0, true, "is not a file inside the content folder"}}) {
        // A new capture for each case, so a message logged by an earlier case cannot satisfy these
        // checks.
        eng::LogCapture log;
        build(c.file, c.level, c.terrain);
        EXPECT_FALSE(builder->ok()) << c.message;
        EXPECT_TRUE(log.contains("LevelBuilder 'Level'")) << c.message;
        EXPECT_TRUE(log.contains(c.message)) << builder->error();
        // The mission goes on without a crash; the level's group is simply not built.
        step(0.1);
        EXPECT_EQ(builder->group(), nullptr);
        // Removes this case's handler and builder before the next build creates another "Level"
        // node.
        engine.destroy(level);
        step(1 / 60.0);
    }
}

TEST(LevelTable, ParseErrorsNameTheEntry) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The numeric cases test that range is checked before narrowing. 4294967297 is 2^32 + 1 and
    // would wrap to a valid 1 in 32 bits; 1e39 is beyond the largest float, about 3.4e38. Misspelt
    // names such as "lihgt" must be errors, since skipping an unknown optional field would hide
    // the typo.
    for (
        const Case& c :
        {Case{"{", "not valid JSON"}, Case{"{}", "field 'levels': missing"},
         Case{R"({"levels":[{"kills":0,"start":[0,0,0],"animals":[]}]})",
              "levels[0]: field 'kills'"},
         Case{R"({"levels":[{"kills":1,"start":[0,0],"animals":[]}]})",
              "field 'start': must be [x, z, yaw]"},
         Case{
             R"({"levels":[{"kills":1,"start":[0,0,0],"animals":[{"kind":"Deer","at":[1,2],"behaviour":"dance"}]}]})",
             "levels[0].animals[0]: field 'behaviour'"},
         Case{
             R"({"levels":[{"kills":1,"start":[0,0,0],"animals":[{"kind":"Deer","at":[1,2],"behaviour":"flee"}]}]})",
             "a fleeing animal needs a \"path\""},
         // Wrong-typed optional fields and numbers that do not fit are refused, never thrown.
         Case{R"({"levels":[{"kills":1,"start":[0,0,0],"light":5,"animals":[]}]})",
              "levels[0]: field 'light': expected one of day, afternoon, dusk, got 5"},
         Case{
             R"({"levels":[{"kills":1,"start":[0,0,0],"animals":[{"kind":"Deer","at":[1,2],"yaw":"north"}]}]})",
             "levels[0].animals[0]: field 'yaw'"},
         Case{
             R"({"levels":[{"kills":1,"start":[0,0,0],"animals":[{"kind":"Deer","at":[1,2],"delay":"soon"}]}]})",
             "levels[0].animals[0]: field 'delay'"},
         Case{R"({"levels":[{"kills":1,"start":[0,0,0],"animals":[{"kind":7,"at":[1,2]}]}]})",
              "levels[0].animals[0]: field 'kind': expected a string"},
         Case{R"({"levels":[{"kills":4294967297,"start":[0,0,0],"animals":[]}]})",
              "field 'kills': expected a whole number in 1..1000, got 4294967297"},
         Case{R"({"levels":[{"kills":1e12,"start":[0,0,0],"animals":[]}]})", "field 'kills'"},
         Case{R"({"levels":[{"kills":1,"start":[0,0,1e300],"animals":[]}]})", "field 'start'"},
         Case{R"({"levels":[{"kills":1,"start":[0,0,0],"fog":[1e39,2e39],"animals":[]}]})",
              "field 'fog'"},
         Case{R"({"levels":{"kills":1}})", "field 'levels': expected an array"},
         Case{R"({"levels":[{"kills":1,"start":[0,0,0],"lihgt":"dusk","animals":[]}]})",
              "levels[0]: field 'lihgt': unknown field"},
         Case{
             R"({"levels":[{"kills":1,"start":[0,0,0],"animals":[{"kind":"Deer","at":[1,2],"yew":3}]}]})",
             "levels[0].animals[0]: field 'yew': unknown field"},
         Case{R"([1, 2])", "t.json: must be an object"}}) {
        std::vector<LevelEntry> out;
        std::string error;
        EXPECT_FALSE(LevelBuilder::parse_levels(c.text, "t.json", out, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // rfind with position 0 can match only at the start, so this requires the message to begin
        // with the file name passed in.
        EXPECT_EQ(error.rfind("t.json", 0), 0u) << error;
    }
}

} // namespace

namespace {

// Each count a table sets has a maximum just above which it is refused, naming the field.
TEST(LevelTable, CountsAboveTheirMaximumAreRefused) {
    // Writes a JSON array of n deer, each with path_points copies of the point [3,4]. The comma
    // goes before each element but the first, so a count of 0 still gives a valid empty array.
    auto animals = [](size_t n, size_t path_points) {
        std::string a = "[";
        for (size_t i = 0; i < n; ++i) {
            a += std::string(i ? "," : "") + R"({"kind":"Deer","at":[1,2],"path":[)";
            for (size_t p = 0; p < path_points; ++p)
                a += std::string(p ? "," : "") + "[3,4]";
            a += "]}";
        }
        return a + "]";
    };
    // Wraps an animal list in an otherwise valid level; kills is 1, the lowest value the parser
    // accepts, so only the counts under test can cause a refusal.
    auto level = [](const std::string& animal_list) {
        return R"({"kills":1,"start":[0,0,0],"animals":)" + animal_list + "}";
    };
    // Repeats the same level text n times, which allows 1001 levels without writing them out.
    auto table = [](const std::string& one, size_t n) {
        std::string t = R"({"levels":[)";
        for (size_t i = 0; i < n; ++i)
            t += (i ? "," : "") + one;
        return t + "]}";
    };
    struct Case {
        std::string text;
        bool ok;
        const char* message;
    };
    // Animals and path points are tried at the limit, which must pass, and one above it, which
    // must fail; levels are tried only above. The inputs follow the constants but the messages
    // spell out 257, 65 and 1001, so changing a limit means changing its text here.
    const Case cases[] = {
        {table(level(animals(LevelBuilder::kMaxAnimals, 1)), 1), true, ""},
        {table(level(animals(LevelBuilder::kMaxAnimals + 1, 1)), 1), false,
         "levels[0]: field 'animals': 257 entries, at most 256"},
        {table(level(animals(1, LevelBuilder::kMaxPathPoints)), 1), true, ""},
        {table(level(animals(1, LevelBuilder::kMaxPathPoints + 1)), 1), false,
         "levels[0].animals[0]: field 'path': 65 entries, at most 64"},
        {table(level(animals(1, 0)), LevelBuilder::kMaxLevels + 1), false,
         "field 'levels': 1001 entries, at most 1000"},
    };
    for (const Case& c : cases) {
        std::vector<LevelEntry> out;
        std::string error;
        EXPECT_EQ(LevelBuilder::parse_levels(c.text, "t.json", out, error), c.ok) << error;
        // Accepted rows carry an empty message, so the text is compared only where a refusal is
        // expected.
        if (!c.ok) {
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
        }
    }
}

} // namespace
