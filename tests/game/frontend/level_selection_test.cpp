// The level list: unlocks from the saved counter, the interleaved positions, scrolling,
// highlight, texts and the design event of a pick; stored values the game never writes.
#include "frontend_fixture.h"

#include "engine/anim/animation.h"
#include "engine/core/log.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"
#include "game/frontend/LevelSelectionController.h"
#include "game/state/level_strip.h"

#include <algorithm>

namespace {

using fetest::FrontendTest;

// Fixture that builds the level list panel by hand and wires it to the controller. The helpers
// read the outcome from the nodes themselves (locks, highlight, animation) and not from the
// controller.
struct LevelList : FrontendTest {
    LevelSelectionController* list = nullptr;
    eng::ScrollView* strip = nullptr;
    std::vector<eng::Node*> buttons;
    eng::Text *reward = nullptr, *number = nullptr, *objective = nullptr, *hard = nullptr;
    eng::Text *special1 = nullptr, *special11 = nullptr;
    eng::Node* locked = nullptr;
    eng::Button* play = nullptr;

    // Call it once per scene: it appends to buttons, so a test that builds again must clear that
    // list first. A smaller count gives the controller fewer buttons than it expects.
    void build(int button_count = 29) {
        eng::Node* panel = node("LevelSelection");
        panel->add_component<eng::Canvas>();
        eng::Node* view = node("Strip", panel);
        view->add_component<eng::RectTransform>()->size_delta = {400, 100};
        strip = view->add_component<eng::ScrollView>();
        eng::Node* content_node = node("Content", view);
        auto* crt = content_node->add_component<eng::RectTransform>();
        crt->set_anchors({0, 0}, {0, 1});
        crt->pivot = {0, 0.5f};
        // Room for 29 buttons at 110 each, 3190 wide in a 400 wide view, so there is a real
        // distance to scroll. The width does not follow button_count.
        crt->size_delta = {29 * 110.0f, 0};
        strip->content = content_node;
        for (int p = 0; p < button_count; ++p) {
            eng::Node* b = node("Level " + std::to_string(p), content_node);
            b->add_component<eng::RectTransform>();
            b->add_component<eng::Image>();
            // Buttons start locked: not interactable, animation off, lock shown and highlight
            // hidden. Whatever a test finds open was opened by the controller.
            b->add_component<eng::Button>()->interactable = false;
            auto* anim = b->add_component<eng::Animation>();
            anim->set_enabled(false);
            node("Lock", b);
            node("h", b)->set_active(false);
            buttons.push_back(b);
        }
        // The reward and objective texts sit in groups of their own because the locked card hides
        // the parent group, not the text.
        eng::Node* rg = node("Reward Group", panel);
        reward = text_node("Reward", rg);
        eng::Node* og = node("Objective Group", panel);
        objective = text_node("Objective", og);
        hard = text_node("Objective Words", panel);
        number = text_node("Level Number", panel);
        special1 = text_node("Special 1", panel);
        special1->set_text("Shoot the deer");
        special11 = text_node("Special 11", panel);
        special11->set_text("Hack the computer");
        locked = node("Locked", panel);
        eng::Node* play_node = node("Level Play", panel);
        play_node->add_component<eng::Image>();
        play = play_node->add_component<eng::Button>();

        // The controller's fields are filled before the frame at the end, in which it reads them
        // and sets up the list.
        list = panel->add_component<LevelSelectionController>();
        for (eng::Node* b : buttons)
            list->levels.push_back(b);
        list->sniperScrollRect = strip;
        list->totalRewardText = reward;
        list->levelNumberText = number;
        list->objectiveText = objective;
        list->objectiveTextHardCode = hard;
        list->specialObjectiveTextLevel1 = special1;
        list->specialObjectiveTextLevel11 = special11;
        list->LockedImage = locked;
        list->playButton = play_node;
        frames(1);
    }
    // Both signs must agree; a button that clicks under a visible lock does not count as open.
    bool open(int p) const {
        return buttons[p]->get_component<eng::Button>()->interactable &&
               !buttons[p]->find_child("Lock")->active_self();
    }
    // Position of the one visible highlight, or -1 for none. A second highlight fails the test on
    // the spot.
    int highlighted() const {
        int found = -1;
        for (size_t p = 0; p < buttons.size(); ++p)
            if (buttons[p]->find_child("h")->active_self()) {
                EXPECT_EQ(found, -1) << "two highlights";
                found = static_cast<int>(p);
            }
        return found;
    }
    // Highest position with a running animation, or -1 for none.
    int pulsing() const {
        int found = -1;
        for (size_t p = 0; p < buttons.size(); ++p)
            if (buttons[p]->get_component<eng::Animation>()->enabled()) found = static_cast<int>(p);
        return found;
    }
};

TEST(LevelPositions, InterleavedUnlockOrder) {
    struct Case {
        const char* mode;
        int level, position;
    };
    // In the shared strip, Desert level n stands at n + n / 2 and Mountain level n at 3n + 2:
    // Desert 17 gives 17 + 8 = 25, Mountain 8 gives 26. Mountain 9 follows directly at 27, and
    // Zombie 3 lands on 11 by the Mountain rule. Levels past these ranges, such as Desert 18 or
    // Mountain 10, and -1 come back unchanged.
    const Case cases[] = {
        {"Desert", 0, 0},    {"Desert", 1, 1},   {"Mountain", 0, 2},   {"Desert", 2, 3},
        {"Mountain", 1, 5},  {"Desert", 4, 6},   {"Desert", 17, 25},   {"Mountain", 8, 26},
        {"Mountain", 9, 27}, {"Desert", 18, 18}, {"Mountain", 10, 10}, {"Zombie", 3, 11},
        {"Desert", -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelSelectionController::position_of(c.mode, c.level), c.position)
            << c.mode << " " << c.level;
}

TEST_F(LevelList, StartOpensTheStoredCountPulsesTheNewestAndScrollsToIt) {
    struct Case {
        int stored; // -100: key missing
        int open, pulse;
        float scroll;
    };
    // The newest open button is at count - 1. The scroll moves in steps and not per level: counts
    // 6 and 8 share 0.13, 9 moves on to 0.26, and from 27 on the strip stands at its end.
    const Case cases[] = {
        {-100, 3, 2, 0},
        {1, 1, 0, 0},
        {5, 5, 4, 0},
        {6, 6, 5, 0.13f},
        {8, 8, 7, 0.13f},
        {9, 9, 8, 0.26f},
        {14, 14, 13, 0.39f},
        {17, 17, 16, 0.52f},
        {20, 20, 19, 0.65f},
        {23, 23, 22, 0.78f},
        {26, 26, 25, 0.9f},
        {27, 27, 26, 1},
        {29, 29, 28, 1},
        // values the game never writes show as the reader's default: the first run's 3
        {-4, 3, 2, 0},
        {0, 3, 2, 0},
        {40, 3, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        engine.new_scene("MainMenu", 0);
        // The old buttons went with the old scene, so their pointers must be dropped before build
        // adds new ones.
        buttons.clear();
        prefs->delete_key(Constants::lastLevelUnlock);
        if (c.stored != -100) prefs->set_int(Constants::lastLevelUnlock, c.stored);
        // A value other than 0, so that the check for 0 below proves the controller wrote it.
        Constants::levelSelected = 5;
        eng::LogCapture log;
        build();
        for (int p = 0; p < 29; ++p)
            EXPECT_EQ(open(p), p < c.open) << "position " << p;
        EXPECT_EQ(pulsing(), c.pulse);
        EXPECT_NEAR(strip->horizontal_normalized_position(), c.scroll, 1e-4);
        // The card shows level 1 of the list's mode, the level Play starts now.
        EXPECT_EQ(highlighted(), 2);
        // The highlight at position 2 is Mountain level 0, and the stored choice must agree with
        // it.
        EXPECT_EQ(Constants::levelSelected, 0);
        EXPECT_FALSE(special11->node()->active_self());
        EXPECT_TRUE(special1->node()->active_self());
        EXPECT_FALSE(locked->active_self());
        // The warning belongs to stored values outside 1..29. A missing key is an ordinary first
        // run and stays silent.
        EXPECT_EQ(log.contains("not a count in 1..29"),
                  c.stored != -100 && (c.stored < 1 || c.stored > 29));
    }
    EXPECT_EQ(prefs->get_int(Constants::lastLevelUnlock),
              40); // shown as the default, never rewritten here
}

TEST(LevelPositions, EachButtonNamesTheLevelItSitsFor) {
    // Checks that entry_at and position_of undo each other for positions 0 to 27. The bonus button
    // at 28 is left out because position_of returns 18 for Desert 18, so the way back does not
    // lead to 28.
    for (int p = 0; p < 28; ++p) {
        const level_strip::Entry e = level_strip::entry_at(p);
        ASSERT_NE(e.mode, nullptr) << p;
        EXPECT_EQ(LevelSelectionController::position_of(e.mode, e.level), p) << p;
    }
    EXPECT_STREQ(level_strip::entry_at(28).mode, "Desert"); // the bonus button
    EXPECT_EQ(level_strip::entry_at(28).level, 18);
    // Positions off either end give a null mode and level -1, so callers must test for that before
    // using the entry.
    EXPECT_EQ(level_strip::entry_at(29).mode, nullptr);
    EXPECT_EQ(level_strip::entry_at(-1).level, -1);
}

TEST_F(LevelList, ALevelAWinOfItsModeOpenedShowsOpenBesideTheCounter) {
    // A level is open if the counter or its own mode's reached index opens it. Counter 4 opens
    // positions 0 to 3; Mountain reached 1 adds Mountain 0 and 1, at positions 2 and 5, which
    // makes {0, 1, 2, 3, 5}. Desert reached 18 also opens the bonus button at 28.
    struct Case {
        int counter;
        const char* key;
        int reached;
        std::vector<int> open;
    };
    const Case cases[] = {
        // Mountain 1 won on a first run: the counter opens Desert 3, the win Mountain 2.
        {4, "mountainLevelReached", 1, {0, 1, 2, 3, 5}},
        {3, "mountainLevelReached", 9, {0, 1, 2, 5, 8, 11, 14, 17, 20, 23, 26, 27}},
        {3, "desertLevelReached", 18, {0,  1,  2,  3,  4,  6,  7,  9,  10, 12,
                                       13, 15, 16, 18, 19, 21, 22, 24, 25, 28}},
        // a stored value the game never writes opens nothing beyond the counter
        {3, "mountainLevelReached", 30, {0, 1, 2}},
        {3, "desertLevelReached", -2, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.reached));
        engine.new_scene("MainMenu", 0);
        buttons.clear();
        prefs->set_int(Constants::lastLevelUnlock, c.counter);
        // Both keys are cleared so that the index stored by one case does not open levels in the
        // next.
        prefs->delete_key("mountainLevelReached");
        prefs->delete_key("desertLevelReached");
        prefs->set_int(c.key, c.reached);
        build();
        for (int p = 0; p < 29; ++p)
            EXPECT_EQ(open(p), std::count(c.open.begin(), c.open.end(), p) == 1)
                << "position " << p;
        EXPECT_EQ(pulsing(), c.counter - 1); // the counter's newest still pulses
    }
}

TEST_F(LevelList, FirstRunCreatesTheCounterWithThree) {
    build();
    // No key was stored beforehand, so reading the missing counter also saves the default of 3.
    EXPECT_EQ(prefs->get_int(Constants::lastLevelUnlock), 3);
    EXPECT_EQ(LevelSelectionController::instance.get(), list);
}

TEST_F(LevelList, SelectingWritesTheModesIndexHighlightsTheButtonAndReports) {
    build();
    struct Case {
        const char* mode;
        int level, highlight;
        const char* event;
        int mountain, desert; // expected afterwards (start 0, 0)
    };
    // The last two columns carry over from case to case: picking a Mountain level leaves the
    // Desert index at 4. Zombie changes neither index and reports its event with the D1 prefix.
    const Case cases[] = {
        {"Desert", 4, 6, "D1__level_4", 0, 4},
        {"Mountain", 9, 27, "M1__level_9", 9, 4},
        {"Zombie", 3, 11, "D1__level_3", 9, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        list->SelectMode(c.mode);
        // Taken after SelectMode, so the one extra click below belongs to SelectLevel alone.
        const int clicks = calls.clicks;
        list->SelectLevel(c.level);
        EXPECT_EQ(Constants::modeSelected, c.mode);
        EXPECT_EQ(Constants::levelSelected, c.level);
        EXPECT_EQ(Constants::mountainLevelSelected, c.mountain);
        EXPECT_EQ(Constants::desertLevelSelected, c.desert);
        EXPECT_EQ(highlighted(), c.highlight);
        EXPECT_EQ(calls.events.back(), c.event);
        EXPECT_EQ(calls.clicks, clicks + 1);
        // Levels count from 0 inside and from 1 on the card: level 4 reads "# 5".
        EXPECT_EQ(number->text(), "   # " + std::to_string(c.level + 1));
    }
}

TEST_F(LevelList, CardsShowTheLevelsOwnTargetAndWhatAWinPays) {
    build();
    // The level table the mission reads: level 1 asks for 2, level 2 for 3.
    std::vector<int> targets;
    std::string error;
    ASSERT_TRUE(LevelSelectionController::parse_targets(
        R"({"levels": [{"kills": 2}, {"kills": 3}, {"kills": "many"}, {"kills": 0}]})", "t.json",
        targets, error));
    // A count that is not a number becomes 0, the same as a stored 0, and 0 stands for an unknown
    // target.
    EXPECT_EQ(targets, (std::vector<int>{2, 3, 0, 0}));
    // A table whose entries name their index (the soldier levels'): each stands at its index.
    ASSERT_TRUE(LevelSelectionController::parse_targets(
        R"({"levels": [{"index": 2, "kills": 4}, {"index": 0, "kills": 2}, {"kills": 7}]})",
        "d.json", targets, error));
    // Index 2 holds 4 and index 0 holds 2; the entry without an index lands in slot 1, between
    // them.
    EXPECT_EQ(targets, (std::vector<int>{2, 7, 4}));
    // A table whose top level is a list is refused, and the error names the file so that the bad
    // table can be found.
    EXPECT_FALSE(LevelSelectionController::parse_targets("[1, 2]", "t.json", targets, error));
    EXPECT_NE(error.find("t.json"), std::string::npos);
    EXPECT_EQ(LevelSelectionController::reward_words(2), "600 + 100 / HEADSHOT");
    // With no known target there is nothing to calculate a reward from, so the card shows a dash.
    EXPECT_EQ(LevelSelectionController::reward_words(0), "-");

    // Whatever the last mission counted, a card shows its own level's numbers.
    Constants::totalEnemies = 5;
    list->SelectMode("Mountain");
    list->SelectLevel(0);
    EXPECT_EQ(objective->text(), "-") << "no content library here: the target is unknown";
}

TEST_F(LevelList, LockedTapShowsTheLockAndLeavesTheChoice) {
    build();
    list->SelectMode("Mountain");
    list->SelectLevel(0);
    // The argument counts from 0, so 6 shows as "# 7". The card describes the locked level while
    // levelSelected keeps the earlier choice; Play is disabled, so the two cannot be mixed up in a
    // start.
    list->LockedLevel(6);
    EXPECT_FALSE(play->interactable) << "a locked level cannot be chosen";
    EXPECT_EQ(number->text(), "   # 7");
    EXPECT_TRUE(locked->active_self());
    EXPECT_FALSE(reward->node()->parent()->active_self());
    EXPECT_FALSE(objective->node()->parent()->active_self());
    EXPECT_FALSE(hard->node()->active_self());
    EXPECT_EQ(Constants::levelSelected, 0);
    // Picking an open level must undo each change the locked card made, including the disabled
    // Play button.
    list->SelectLevel(0);
    EXPECT_TRUE(play->interactable);
    EXPECT_FALSE(locked->active_self());
    EXPECT_TRUE(reward->node()->parent()->active_self());
    EXPECT_TRUE(objective->node()->parent()->active_self());
    EXPECT_TRUE(hard->node()->active_self());
}

TEST_F(LevelList, EachSpecialLineShowsOnItsOwnLevelsOnly) {
    build();
    struct Case {
        const char* mode;
        int level;
        bool special1, special11;
    };
    // The order matters: a line has to go away again as well as appear, so Desert 12 is followed
    // by Mountain 0 and later by another return to it. The mode counts as well as the level:
    // Mountain 14 shows the second line, Desert 14 shows neither.
    const Case cases[] = {{"Desert", 12, false, true},   {"Mountain", 0, true, false},
                          {"Desert", 3, false, false},   {"Desert", 12, false, true},
                          {"Mountain", 14, false, true}, {"Desert", 14, false, false},
                          {"Mountain", 0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.level));
        list->SelectMode(c.mode);
        list->SelectLevel(c.level);
        EXPECT_EQ(special1->node()->active_self(), c.special1);
        EXPECT_EQ(special11->node()->active_self(), c.special11);
        // The authored (translated) words stay; only the line's visibility changes.
        EXPECT_EQ(special1->text(), "Shoot the deer");
        EXPECT_EQ(special11->text(), "Hack the computer");
    }
}

TEST_F(LevelList, MountainLevelCopyOnlyInsideItsRange) {
    build();
    // Mountain indices 0 to 9 are copied. The values just outside, 10 and -1, leave the preset 4
    // alone.
    const int cases[][2] = {{0, 0}, {9, 9}, {10, 4}, {-1, 4}};
    for (const auto& c : cases) {
        // Set again in each round, since the round before may have overwritten it.
        Constants::levelSelected = 4;
        Constants::mountainLevelSelected = c[0];
        list->NumberOfEnemiesMountainsLevel();
        EXPECT_EQ(Constants::levelSelected, c[1]) << c[0];
    }
}

TEST_F(LevelList, ShortButtonListIsReportedNeverReadOutOfRange) {
    // The counter asks for all 29 positions while only 4 buttons exist, so opening them must stop
    // at the end of the list.
    prefs->set_int(Constants::lastLevelUnlock, 29);
    eng::LogCapture log;
    build(4);
    EXPECT_TRUE(log.contains("needs 29"));
    for (int p = 0; p < 4; ++p)
        EXPECT_TRUE(open(p));
    list->SelectMode("Mountain");
    list->SelectLevel(9); // position 27 does not exist
    EXPECT_TRUE(log.contains("no button for Mountain level 9"));
    // The highlight set at start is removed even though there is no button to move it to.
    EXPECT_EQ(highlighted(), -1);
}

TEST_F(LevelList, TappingButtonsThroughTheUi) {
    build();
    // An open button: SelectMode then SelectLevel, as the content binds them.
    auto bind = [&](eng::Node* b, const char* op, eng::UiArgKind kind, int i, const char* s) {
        auto* call = b->add_component<eng::UiCall>();
        call->target = list->node();
        call->component = "LevelSelectionController";
        call->operation = op;
        call->arg_kind = kind;
        call->int_arg = i;
        call->string_arg = s;
    };
    // The mode must be set before the level, because SelectLevel finds its button through the
    // current mode: Mountain 0 is position 2, the button tapped here.
    bind(buttons[2], "SelectMode", eng::UiArgKind::String, 0, "Mountain");
    bind(buttons[2], "SelectLevel", eng::UiArgKind::Int, 0, "");
    // This button gets a working binding too, so the refused tap below is due to the lock and not
    // to a missing call. With the first run's count of 3, positions 0 to 2 are open and this is
    // the first locked one.
    bind(buttons[3], "SelectLevel", eng::UiArgKind::Int, 2, "");
    frames(1);
    EXPECT_TRUE(ui->click("Level 2"));
    EXPECT_EQ(Constants::modeSelected, "Mountain");
    EXPECT_EQ(highlighted(), 2);
    EXPECT_FALSE(ui->click("Level 3")); // locked: the button does not click
    EXPECT_EQ(highlighted(), 2);
}

} // namespace
