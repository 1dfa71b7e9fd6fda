/*
 * Exercises the link from text rules to clip playback. A table checks the parser alone. The
 * fixture tests then build an Animator on the shared rig, change its parameters and ask the player
 * on that node what is playing. Rules, clips and entry clip have to be in place before the rig is
 * activated, so make() comes first in each fixture test. Most effects are checked right after the
 * call; step() is used only where a pose or a fade has to advance.
 */
#include "anim_fixture.h"

#include "engine/core/log.h"

namespace {

using namespace animtest;
using eng::AnimatorRule;
using eng::LogCapture;
using eng::PlayMode;

TEST(AnimatorRuleParse, GoodAndBadRules) {
    struct Case {
        const char* text;
        bool ok;
        AnimatorRule want; // when ok
        const char* error; // fragment, when not
    };
    // Fields left out of a wanted rule keep their AnimatorRule defaults, so good rows also check
    // what the parser leaves alone: "Finish=true -> Zoom" must give the default fade and mode.
    // Spaces around the name, the value and the arrow are optional, and a mode word may follow the
    // clip without a fade.
    const Case cases[] = {
        {"Finish=true -> Zoom", true, {.parameter = "Finish", .value = true, .clip = "Zoom"}, ""},
        {" Finish = false ->Idle 0.25 ",
         true,
         {.parameter = "Finish", .value = false, .clip = "Idle", .fade_seconds = 0.25f},
         ""},
        {"Open! -> Gate 0.5 all",
         true,
         {.parameter = "Open",
          .trigger = true,
          .clip = "Gate",
          .fade_seconds = 0.5f,
          .mode = PlayMode::StopAll},
         ""},
        {"Open! -> Gate keep",
         true,
         {.parameter = "Open", .trigger = true, .clip = "Gate", .mode = PlayMode::KeepOthers},
         ""},
        {"Finish=true Zoom", false, {}, "expected"},
        {"Finish -> Zoom", false, {}, "needs '=true'"},
        {"Finish=yes -> Zoom", false, {}, "'=true' or '=false'"},
        {"=true -> Zoom", false, {}, "parameter name"},
        {"Finish=true ->", false, {}, "no clip"},
        {"Finish=true -> Zoom fast", false, {}, "unexpected 'fast'"},
        {"Finish=true -> Zoom -1", false, {}, "unexpected '-1'"},
        {"Finish=true -> Zoom 0.1 0.2", false, {}, "unexpected '0.2'"},
    };
    for (const Case& c : cases) {
        // A fresh rule and error for each row, so nothing parsed earlier can make a later row
        // pass.
        AnimatorRule r;
        std::string error;
        ASSERT_EQ(eng::parse_animator_rule(c.text, r, error), c.ok) << c.text << ": " << error;
        if (c.ok) {
            EXPECT_EQ(r.parameter, c.want.parameter) << c.text;
            EXPECT_EQ(r.value, c.want.value) << c.text;
            EXPECT_EQ(r.trigger, c.want.trigger) << c.text;
            EXPECT_EQ(r.clip, c.want.clip) << c.text;
            EXPECT_FLOAT_EQ(r.fade_seconds, c.want.fade_seconds) << c.text;
            EXPECT_EQ(r.mode, c.want.mode) << c.text;
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
        }
    }
}

// The animator pointer is null until make() has run.
struct AnimatorFixture : AnimFixture {
    eng::Animator* animator = nullptr;
    // An animator made the way content makes it: fields first, then activation.
    void make(std::vector<std::string> rules, std::string entry = "", bool enabled = true) {
        // The rig is inactive while the component is added, so the animator can't start with empty
        // rules.
        rig->set_active(false);
        animator = rig->add_component<eng::Animator>();
        animator->rules = std::move(rules);
        // Declared without a rule in each fixture test, to show that a parameter can exist with
        // nothing to fire.
        animator->parameters = {"Spare"};
        animator->entry_clip = std::move(entry);
        animator->set_enabled(enabled);
        // The number is the x position the clip holds, which lets a test tell from x() which clip
        // drives the node: 10 for Zoom, 0 for Idle.
        add_hold("Idle", 0);
        add_hold("Zoom", 10);
        add_hold("Gate", 20);
        rig->set_active(true);
    }
};

TEST_F(AnimatorFixture, BoolChangesStartTheirClips) {
    make({"Finish=true -> Zoom", "Finish=false -> Idle 0.25", "Open! -> Gate 0 all"});
    // Finish starts out false, yet the "Finish=false" rule has not started Idle: a starting value
    // is not a change.
    EXPECT_FALSE(anim->is_playing());
    animator->set_bool("Finish", true);
    EXPECT_TRUE(animator->get_bool("Finish"));
    EXPECT_TRUE(anim->is_playing("Zoom"));
    step();
    EXPECT_NEAR(x(), 10, 1e-4f);

    // With the player silent, a rule fired by mistake in the next call would show up.
    anim->stop();
    animator->set_bool("Finish", true); // no change: nothing fires
    EXPECT_FALSE(anim->is_playing());

    // Zoom is started by hand so that Idle has something to fade from.
    anim->play("Zoom");
    animator->set_bool("Finish", false);
    EXPECT_TRUE(anim->is_playing("Idle"));
    EXPECT_FLOAT_EQ(anim->state("Idle").weight(), 0); // fading in
    // Two steps outlast the 0.25 second fade, so Zoom has been dropped and x is Idle's 0 alone.
    step(2);
    EXPECT_FALSE(anim->is_playing("Zoom"));
    EXPECT_NEAR(x(), 0, 1e-4f);

    // This rule has no fade and the mode "all", so Idle ends within the call and no step is
    // needed.
    animator->set_trigger("Open");
    EXPECT_TRUE(anim->is_playing("Gate"));
    EXPECT_FALSE(anim->is_playing("Idle"));
}

TEST_F(AnimatorFixture, ContentSetsParametersThroughOperations) {
    make({"Finish=true -> Zoom", "Finish=false -> Idle", "Open! -> Gate"});
    EXPECT_EQ(rig->send_message("set_true", std::string("Finish")), 1);
    EXPECT_TRUE(animator->get_bool("Finish"));
    EXPECT_TRUE(anim->is_playing("Zoom"));
    rig->send_message("set_false", std::string("Finish"));
    EXPECT_FALSE(animator->get_bool("Finish"));
    EXPECT_TRUE(anim->is_playing("Idle"));
    rig->send_message("set_trigger", std::string("Open"));
    EXPECT_TRUE(anim->is_playing("Gate"));
}

TEST_F(AnimatorFixture, DisabledAnimatorActsOnEnableWithEntryClipFirst) {
    // Both rules say "keep", so the entry clip and the two rule clips can play together and be
    // checked side by side.
    make({"Finish=true -> Zoom 0 keep", "Open! -> Gate 0 keep"}, "Idle", /*enabled=*/false);
    // While disabled, the animator only stores the value and the trigger; both take effect on
    // enabling.
    animator->set_bool("Finish", true);
    animator->set_trigger("Open");
    EXPECT_FALSE(anim->is_playing());
    animator->set_enabled(true);
    EXPECT_TRUE(anim->is_playing("Idle"));
    EXPECT_TRUE(anim->is_playing("Zoom"));
    EXPECT_TRUE(anim->is_playing("Gate"));

    // A trigger is used once; reset() clears everything without firing.
    anim->stop();
    animator->set_enabled(false);
    animator->set_enabled(true);
    EXPECT_TRUE(anim->is_playing("Idle"));
    EXPECT_FALSE(anim->is_playing("Gate"));
    animator->set_trigger("Open");
    animator->reset_trigger("Open");
    animator->set_enabled(false);
    animator->reset();
    EXPECT_FALSE(animator->get_bool("Finish"));
    // The enabled animator starts Gate as soon as the trigger is set, so clips left from before
    // are stopped here. Otherwise the last two checks would see them and not the effect of
    // enabling.
    anim->stop();
    animator->set_enabled(true);
    EXPECT_FALSE(anim->is_playing("Zoom"));
    EXPECT_FALSE(anim->is_playing("Gate"));
}

TEST_F(AnimatorFixture, UnknownNamesAndBadRulesAreLoggedAndIgnored) {
    // The capture has to exist before make(), because the bad rule is refused in there.
    LogCapture log;
    make({"Finish=true -> Zoom", "Broken rule"});
    EXPECT_TRUE(log.contains("rule 'Broken rule' refused"));
    EXPECT_EQ(animator->rule_list().size(), 1u);
    EXPECT_TRUE(animator->has_parameter("Spare"));
    animator->set_bool("Spare", true); // declared, no rule: stored only
    EXPECT_TRUE(animator->get_bool("Spare"));
    animator->set_bool("Nope", true);
    animator->set_bool("Nope", true);
    // Finish got its kind from the "=true" rule, so using it as a trigger is refused and Zoom does
    // not start.
    animator->set_trigger("Finish"); // a bool, not a trigger
    EXPECT_FALSE(animator->get_bool("Nope"));
    EXPECT_FALSE(anim->is_playing());
    int lines = 0;
    for (const std::string& l : log.lines())
        lines += l.find("parameter 'Nope'") != std::string::npos;
    // Two writes and one read of the unknown name leave a single line in the log.
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(log.contains("no trigger parameter 'Finish'"));
}

TEST_F(AnimatorFixture, RulesNamingAMissingClipOrNoPlayerAreHarmless) {
    LogCapture log;
    make({"Finish=true -> Vanished"});
    animator->set_bool("Finish", true);
    EXPECT_TRUE(log.contains("no clip 'Vanished'"));
    eng::Node* bare = engine.scene().create_node("Bare");
    auto* lone = bare->add_component<eng::Animator>();
    // Takes a finished rule, so the text parser plays no part here.
    lone->add_rule({.parameter = "Go", .clip = "Zoom"});
    lone->set_bool("Go", true);
    EXPECT_TRUE(log.contains("no Animation on the node"));
}

} // namespace
