// The layout audit on small screens built in code: each fault is found and named, and the
// things a well-made screen does (a label in its button, a dialog over a dimmed screen, a list
// scrolled inside its viewport) pass.
#include "ui_fixture.h"

#include "engine/ui/layout_audit.h"

namespace {

using namespace uitest;

struct Audit : UiTest {
    Node* root = canvas();
    Text* label(const std::string& name, Node* parent, Vec2 pos, Vec2 size, const std::string& s,
                float px = 20) {
        auto* t = box(name, parent, pos, size)->add_component<Text>();
        t->set_text(s);
        t->font_size = px;
        t->wrap = false;
        t->alignment = TextAnchor::MiddleCenter;
        return t;
    }
    LayoutAudit run(LayoutAuditDesc d = {}) { return audit_layout(*ui, d); }
    static int count(const LayoutAudit& a, LayoutIssue issue) {
        return int(std::count_if(a.findings.begin(), a.findings.end(),
                                 [&](const LayoutFinding& f) { return f.issue == issue; }));
    }
};

TEST_F(Audit, AWellMadeScreenPasses) {
    Node* panel = box("Panel", root, {100, 100}, {600, 400});
    panel->add_component<Image>();
    label("Title", panel, {20, 320}, {560, 60}, "SETTINGS", 40);
    Node* play = button("Play", panel, {200, 40}, {200, 80});
    label("Label", play, {0, 0}, {200, 80}, "PLAY", 32);      // inside its own button
    Node* badge = button("Badge", play, {150, 50}, {40, 30}); // a control inside a control
    (void)badge;
    // A wide label rectangle with a short word takes only the room its ink needs.
    label("Caption", panel, {20, 200}, {560, 40}, "SOUND", 22)->alignment = TextAnchor::MiddleLeft;
    button("Switch", panel, {400, 205}, {130, 30});
    const LayoutAudit a = run();
    EXPECT_TRUE(a.ok()) << a.report("well made");
}

TEST_F(Audit, FindsEachFaultWithItsPaths) {
    // Two texts drawn over each other, a button half under another, a text too wide for its
    // box, a word broken between letters, a button hanging off the right edge.
    label("Objective", root, {20, 600}, {300, 40}, "TOTAL ENEMIES");
    label("Special", root, {20, 605}, {300, 40}, "Aim for the heart");
    button("Buy", root, {400, 100}, {220, 64});
    button("Play", root, {400, 140}, {240, 80});
    label("Invert", root, {200, 400}, {80, 30}, "INVERT LOOK", 22);
    Text* note = label("Note", root, {20, 300}, {60, 80}, "Withdrawing", 20);
    note->wrap = true;
    button("Exit", root, {1200, 30}, {200, 60});
    const LayoutAudit a = run();
    const std::string report = a.report("faults");
    EXPECT_EQ(count(a, LayoutIssue::Overlap), 2) << report;
    EXPECT_EQ(count(a, LayoutIssue::TextTooBig), 2) << report;
    EXPECT_EQ(count(a, LayoutIssue::OffScreen), 1) << report;
    for (const char* part :
         {"Canvas/Objective  <->  Canvas/Special", "Canvas/Buy  <->  Canvas/Play", "Canvas/Invert",
          "\"INVERT LOOK\"", "broken between letters", "Canvas/Exit", "at 1280x720"})
        EXPECT_NE(report.find(part), std::string::npos) << part << "\n" << report;
}

TEST_F(Audit, WhatACoverHidesIsLeftOutButWhatShowsThroughCounts) {
    Node* title = box("Title", root, {0, 0}, {1280, 720});
    button("Play", title, {460, 300}, {360, 100});
    // A see-through level list over the title: its tile lands on the title's Play.
    Node* list = box("List", root, {0, 0}, {1280, 720});
    list->add_component<Image>()->color = {0, 0, 0, 0};
    button("Level 0", list, {500, 320}, {100, 100});
    EXPECT_EQ(count(run(), LayoutIssue::Overlap), 1);
    // A dialog's dimmed backdrop that takes touches hides both.
    Node* dim = box("Dialog", root, {0, 0}, {1280, 720});
    dim->add_component<Image>()->color = {0, 0, 0, 0.67f};
    button("Close", dim, {540, 300}, {200, 60});
    const LayoutAudit a = run();
    EXPECT_TRUE(a.ok()) << a.report("dialog");
    // A faint one does not.
    dim->get_component<Image>()->color.a = 0.3f;
    EXPECT_EQ(count(run(), LayoutIssue::Overlap), 3);
}

TEST_F(Audit, MasksAndSlots) {
    // A strip wider than the screen inside a scroll view's viewport: nothing off screen.
    Node* strip = box("Strip", root, {40, 300}, {1200, 140});
    strip->add_component<Image>();
    Node* content = box("Content", strip, {0, 0}, {3500, 140});
    strip->add_component<ScrollView>()->content = content;
    for (int i = 0; i < 29; ++i)
        button("Level " + std::to_string(i), content, {20.0f + i * 120, 20}, {100, 100});
    // Something a banner slot covers.
    label("Coins", root, {20, 670}, {200, 40}, "COINS 600");
    const LayoutAudit clean = run();
    EXPECT_TRUE(clean.ok()) << clean.report("strip");
    const LayoutAudit a = run({.reserved = {{"banner 320x50", {{0, 0}, {320, 50}}}}});
    ASSERT_EQ(a.findings.size(), 1u) << a.report("slot");
    EXPECT_EQ(a.findings[0].issue, LayoutIssue::UnderSlot);
    EXPECT_EQ(a.findings[0].a, "Canvas/Coins");
    EXPECT_EQ(a.findings[0].b, "banner 320x50");
    // On a 4:3 window the canvas is narrower (1108 units): the 1200-unit strip runs off it.
    ui->set_screen_size(1024, 768);
    const LayoutAudit narrow = run();
    ASSERT_EQ(narrow.findings.size(), 1u) << narrow.report("4:3");
    EXPECT_EQ(narrow.findings[0].issue, LayoutIssue::OffScreen);
    EXPECT_EQ(narrow.findings[0].a, "Canvas/Strip");
}

} // namespace
