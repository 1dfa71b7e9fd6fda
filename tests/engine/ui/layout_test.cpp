/*
 * Checks how canvas units become rects, window pixels and draw commands, and how text is measured
 * and broken into lines. The tests build small trees with the fixture's helpers. They read rects
 * from the service in canvas units with y up, or run a frame and read the draw list, which is in
 * window pixels with y down. Most expected numbers follow by hand from the 1280x720 reference
 * size. The text tests call the layout functions directly on the approximate metrics, so they need
 * no installed fonts; the DejaVu test does and skips itself without them.
 */
#include "ui_fixture.h"

#include "engine/ui/text_layout.h"

#include <cmath>

namespace uitest {
namespace {

using Layout = UiTest;

// The edges are compared one by one without stopping, so a failure shows which of the four is off.
// The 0.001 tolerance absorbs float rounding from scaling and anchoring.
void expect_rect(const UiRect& r, Vec2 min, Vec2 max) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, max.y, 1e-3f);
}

// At 2560x720 the width ratio is 2 and the height ratio 1. A match of 0.5 gives 2^0.5 = 1.414,
// where a plain average would give 1.5. When both ratios are equal, as at 2560x1440, the match
// makes no difference.
TEST_F(Layout, CanvasScaleBlendsWidthAndHeightInLogSpace) {
    Canvas c;
    struct Case {
        Vec2 screen;
        float match;
        float scale;
    };
    const Case cases[] = {
        {{1280, 720}, 0.5f, 1},     {{2560, 1440}, 0.0f, 2}, {{2560, 1440}, 1.0f, 2},
        {{2560, 720}, 0.0f, 2},     {{2560, 720}, 1.0f, 1},  {{2560, 720}, 0.5f, std::sqrt(2.0f)},
        {{1920, 1080}, 0.5f, 1.5f},
    };
    for (const Case& k : cases) {
        c.match_width_or_height = k.match;
        EXPECT_NEAR(c.scale_factor(k.screen), k.scale, 1e-4f) << k.screen.x << "x" << k.screen.y;
    }
}

// Anchors and pivots, measured at the reference size and at a window twice as wide as tall.
TEST_F(Layout, AnchorsAndPivotsAtTwoWindowSizes) {
    Node* root = canvas();
    root->get_component<Canvas>()->match_width_or_height = 1; // follow the height: 720 units tall
    // With anchor and pivot both at the top right, the position offsets that corner: 1280 - 20 =
    // 1260 and 720 - 10 = 710. The 200x50 size then extends left and down to (1060, 660).
    Node* corner = rect("TopRight", root, {1, 1}, {1, 1}, {1, 1}, {-20, -10}, {200, 50});
    // Anchors apart in x make size_delta relative to the anchored span: 1280 - 100 = 1180 wide,
    // centred by the 0.5 pivot into 50..1230. In y the anchors coincide, so 40 is the plain
    // height, rising from 30.
    Node* stretch = rect("Bar", root, {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {-100, 40});
    Node* centred =
        rect("Centre", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 60});
    // Stretched over its parent and 20 units smaller on both axes, so it sits 10 units inside each
    // edge: 590..690 becomes 600..680.
    Node* child = rect("Child", centred, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20});

    expect_rect(ui->rect_of(*corner), {1060, 660}, {1260, 710});
    expect_rect(ui->rect_of(*stretch), {50, 30}, {1230, 70});
    expect_rect(ui->rect_of(*centred), {590, 330}, {690, 390});
    expect_rect(ui->rect_of(*child), {600, 340}, {680, 380});

    // Only the width in units grows, from 1280 to 1920, so every y value below stays as it was.
    // The corner's right edge moves to 1920 - 20 = 1900, the bar widens to 1820, and the centred
    // box moves by 320.
    ui->set_screen_size(2880, 1080); // scale 1.5, canvas 1920 x 720 units
    EXPECT_NEAR(ui->scale_of(*corner), 1.5f, 1e-5f);
    expect_rect(ui->rect_of(*corner), {1700, 660}, {1900, 710});
    expect_rect(ui->rect_of(*stretch), {50, 30}, {1870, 70});
    expect_rect(ui->rect_of(*centred), {910, 330}, {1010, 390});
    // Window pixels: y flips, origin top-left.
    const UiRect w = ui->to_window(ui->rect_of(*corner), 1.5f);
    // x is multiplied by the scale: 1700 * 1.5 = 2550. y is also measured from the top: 1080 - 710
    // * 1.5 = 15 for the upper edge and 1080 - 660 * 1.5 = 90 for the lower one.
    expect_rect(w, {2550, 15}, {2850, 90});
    // The component must report the same window rect as the service's own conversion.
    expect_rect(corner->get_component<RectTransform>()->screen_rect(), {2550, 15}, {2850, 90});
}

TEST_F(Layout, NodeScaleScalesAboutThePivotAndCarriesToChildren) {
    Node* root = canvas();
    Node* panel = rect("Panel", root, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 100});
    Node* inner = rect("Inner", panel, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50});
    // The pivot is the bottom-left corner, so (100, 100) stays put and 200x100 grows to reach
    // (500, 300). The inner box hangs from the top-right corner, and its 50 units cover 100, which
    // starts it at (400, 200).
    panel->set_local_scale({2, 2, 1});
    expect_rect(ui->rect_of(*panel), {100, 100}, {500, 300});
    expect_rect(ui->rect_of(*inner), {400, 200}, {500, 300});
}

TEST_F(Layout, DrawListFollowsHierarchyAndCanvasOrderInWindowPixels) {
    // The front canvas is created first on purpose: the order of the commands must come from the
    // sort order, not from creation.
    Node* top = canvas("Top", 5);
    Node* back = canvas("Back", 0);
    Node* a = box("A", back, {0, 0}, {100, 100});
    a->add_component<Image>()->color = {1, 0, 0, 1};
    Node* b = box("B", back, {50, 50}, {100, 100});
    auto* bi = b->add_component<Image>();
    bi->texture = "ui/panel";
    Node* c = box("C", top, {0, 620}, {40, 100});
    auto* ci = c->add_component<Image>();
    ci->corner_radius = 8;
    ci->fill_method = ImageFillMethod::Radial360;
    ci->fill_amount = 0.25f;
    ci->fill_clockwise = false;
    Node* hidden = box("Hidden", back, {0, 0}, {10, 10});
    hidden->add_component<Image>();
    hidden->set_active(false);
    // The draw list is filled by a frame, so everything, including the hidden node's inactive
    // state, is set up before this step.
    step();

    const auto& cmds = ui->draw_list().commands();
    // A and B of the back canvas come first, then C. The inactive node adds no command.
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].kind, UiDrawKind::Rect);
    // In window pixels a box resting on the bottom edge spans y 720 - 100 = 620 to 720.
    expect_rect(cmds[0].rect, {0, 620}, {100, 720});
    EXPECT_EQ(cmds[1].kind, UiDrawKind::Image);
    EXPECT_EQ(cmds[1].texture, "ui/panel");
    EXPECT_EQ(cmds[2].kind, UiDrawKind::RoundedRect);
    expect_rect(cmds[2].rect, {0, 0}, {40, 100});
    EXPECT_EQ(cmds[2].fill, UiFillMode::Radial360);
    EXPECT_FLOAT_EQ(cmds[2].fill_amount, 0.25f);
    // The command stores the direction as a reverse flag, so a fill that is not clockwise arrives
    // as true.
    EXPECT_TRUE(cmds[2].fill_reverse);
    EXPECT_EQ(ui->draw_list().batch_count(), 3);
}

TEST_F(Layout, GroupAlphaMasksAndRotationReachTheDrawList) {
    Node* root = canvas();
    Node* view = box("View", root, {100, 100}, {200, 200});
    view->add_component<RectMask>();
    view->add_component<CanvasGroup>()->alpha = 0.5f;
    // Relative to the view the item starts at (150, 150), which is (250, 250) on the canvas. It
    // sticks out past the mask's edge at 300 but still overlaps it, so it is drawn with a clip
    // rather than dropped.
    Node* item = box("Item", view, {150, 150}, {200, 200});
    auto* img = item->add_component<Image>();
    img->color = {1, 1, 1, 0.8f};
    item->set_local_euler_angles({0, 0, 30});
    Node* outside = box("Outside", view, {500, 500}, {50, 50});
    outside->add_component<Image>();
    step();
    const auto& cmds = ui->draw_list().commands();
    ASSERT_EQ(cmds.size(), 1u); // the item outside the mask is not drawn at all
    // The image's own alpha times the group's: 0.8 * 0.5 = 0.4.
    EXPECT_NEAR(cmds[0].color.a, 0.4f, 1e-5f);
    // The clip is the mask's rect with y flipped: 720 - 300 = 420 to 720 - 100 = 620.
    expect_rect(cmds[0].clip, {100, 420}, {300, 620});
    // Flipping y turns a counter-clockwise angle into its negative.
    EXPECT_NEAR(cmds[0].rotation_degrees, -30, 1e-3f);
}

TEST_F(Layout, TextLinesAreAlignedWrappedAndPlacedOnBaselines) {
    const FontMetrics& m = approx_font_metrics();
    // Each case: anchor, expected x of the single line, whether the block sits at top/mid/bottom.
    const float w = m.measure("Hi", 20, false);
    struct Case {
        TextAnchor a;
        float x;
        float top;
    };
    const float lh = m.line_height(20, false);
    const Case cases[] = {{TextAnchor::UpperLeft, 0, 0},
                          {TextAnchor::MiddleCenter, (100 - w) / 2, (50 - lh) / 2},
                          {TextAnchor::LowerRight, 100 - w, 50 - lh}};
    for (const Case& k : cases) {
        TextLayout t = layout_text(m, {.text = "Hi", .px = 20, .box = {100, 50}, .anchor = k.a});
        ASSERT_EQ(t.lines.size(), 1u);
        EXPECT_NEAR(t.lines[0].x, k.x, 1e-3f);
        // Offsets run down from the top of the box. The line height left over beyond the 20 px
        // font size is split evenly above and below, and the ascent then leads from there to the
        // baseline.
        EXPECT_NEAR(t.lines[0].baseline, k.top + (lh - 20) / 2 + m.ascent(20, false), 1e-3f);
    }

    const std::string s = "one two three\nfour";
    // The box is one unit wider than "one two", so "three" must wrap. The space at the break
    // belongs to neither line, and the newline forces "four" onto its own line although wrapping
    // had just started a new one.
    TextLayout wrapped = layout_text(
        m, {.text = s, .px = 20, .box = {m.measure("one two", 20, false) + 1, 200}, .wrap = true});
    std::vector<std::string> lines;
    for (const TextLine& l : wrapped.lines)
        lines.emplace_back(l.text(s));
    EXPECT_EQ(lines, (std::vector<std::string>{"one two", "three", "four"}));

    // A word with no space to break at is split between letters, so that no line is wider than the
    // box.
    TextLayout longword =
        layout_text(m, {.text = "abcdefghij", .px = 20, .box = {45, 200}, .wrap = true});
    EXPECT_GT(longword.lines.size(), 1u);
    for (const TextLine& l : longword.lines)
        EXPECT_LE(l.width, 45.0f);
}

TEST_F(Layout, BestFitPicksTheLargestSizeThatFits) {
    const FontMetrics& m = approx_font_metrics();
    const TextLayoutDesc d{
        .text = "GAME OVER", .box = {200, 100}, .best_fit = true, .min_px = 8, .max_px = 80};
    TextLayout t = layout_text(m, d);
    // The three checks together pin the size: it fits, one pixel more does not, and it is a whole
    // number. Width is the limit here, not the 100-unit height.
    EXPECT_LE(m.measure("GAME OVER", t.px, false), 200.0f);
    EXPECT_GT(m.measure("GAME OVER", t.px + 1, false), 200.0f);
    EXPECT_EQ(t.px, std::floor(t.px));
    // Never below the minimum, even when nothing fits.
    EXPECT_EQ(
        layout_text(
            m, {.text = "GAME OVER", .box = {5, 5}, .best_fit = true, .min_px = 8, .max_px = 80})
            .px,
        8);
}

TEST_F(Layout, TextCommandsScaleWithTheCanvas) {
    ui->set_screen_size(2560, 1440);
    Node* root = canvas();
    Node* label = box("Label", root, {0, 0}, {400, 100});
    auto* t = label->add_component<Text>();
    t->set_text("Kills 3");
    t->font_size = 20;
    t->bold = true;
    t->color = {0, 1, 0, 1};
    step();
    const auto& cmds = ui->draw_list().commands();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].kind, UiDrawKind::Text);
    EXPECT_EQ(cmds[0].text, "Kills 3");
    // The 2560x1440 window gives a scale of 2, so 20 units become 40 pixels.
    EXPECT_FLOAT_EQ(cmds[0].font_px, 40);
    EXPECT_TRUE(cmds[0].bold);
    EXPECT_NEAR(cmds[0].baseline.x, 0, 1e-3f);
    // The label is 100 units, or 200 pixels, tall at the bottom of the window, so its baseline
    // must lie below y = 1240.
    EXPECT_GT(cmds[0].baseline.y, 1440 - 200);
    // Empty text must produce no command at all, not an empty one.
    t->set_text("");
    step();
    EXPECT_TRUE(ui->draw_list().empty());
}

TEST(FontMetricsTest, Utf8DecodingNeverStallsOnBadBytes) {
    const std::string s = "A\xC3\xA9\xE2\x82\xAC\xFF\xC3";
    std::vector<char32_t> out;
    // The loop has no increment: decode_utf8 advances i itself. A call that left i alone on a bad
    // byte would hang here. The stray FF and the C3 cut off at the end each yield one replacement
    // character.
    for (size_t i = 0; i < s.size();)
        out.push_back(decode_utf8(s, i));
    EXPECT_EQ(out, (std::vector<char32_t>{U'A', U'é', U'€', 0xFFFD, 0xFFFD}));
}

TEST(FontMetricsTest, DejaVuMetricsAndAtlas) {
    auto fonts = TrueTypeFontMetrics::load_dejavu();
    // A machine without the fonts skips the test instead of failing it.
    if (!fonts) GTEST_SKIP() << "DejaVu fonts are not installed";
    EXPECT_GT(fonts->measure("WWW", 20, false), fonts->measure("iii", 20, false));
    EXPECT_GT(fonts->measure("Play", 20, true), fonts->measure("Play", 20, false));
    EXPECT_NEAR(fonts->measure("Play", 40, false), 2 * fonts->measure("Play", 20, false), 1e-3f);
    EXPECT_LT(fonts->kerning('A', 'V', 40, false), 0.0f);
    EXPECT_GE(fonts->line_height(20, false), 20.0f);

    UiFontAtlas atlas = fonts->bake_atlas(true, 32, 1024);
    ASSERT_EQ(atlas.coverage.size(), 1024u * 1024u);
    ASSERT_TRUE(atlas.glyphs.contains(U'A'));
    ASSERT_TRUE(atlas.glyphs.contains(U'é'));
    const UiGlyph& g = atlas.glyphs.at(U'A');
    EXPECT_GT(g.size.x, 0);
    // The bold flag and the 32 px size must match those given to bake_atlas. Half a pixel of
    // difference is allowed.
    EXPECT_NEAR(g.advance, fonts->advance(U'A', 32, true), 0.5f);

    LogCapture log;
    // Failing to load gives null and a log line naming the path, which is why the capture is set
    // up first.
    EXPECT_EQ(TrueTypeFontMetrics::load("/nonexistent/a.ttf", "/nonexistent/b.ttf"), nullptr);
    EXPECT_TRUE(log.contains("/nonexistent/a.ttf"));
}

} // namespace
} // namespace uitest
