/*
 * Checks how UI drawing is turned into plain vertex, index and batch lists, which needs no window
 * because the lists are read back directly. The UiBatch tests call begin with a screen size, add
 * quads, then look at the batches or at the box around the vertices. The Font tests measure text
 * with a real font file, draw it through the same UiBatch, and cover the fallback for a missing
 * file. The last test feeds broken UTF-8 to the decoder.
 */
#include "engine/core/log.h"
#include "engine/render/font.h"
#include "engine/render/ui_batch.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

// The measuring test asserts that this file loads, so a machine without it at this path fails
// there instead of skipping.
constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The box starts inside out, so the first vertex sets both corners. With no vertices the size
// comes out negative, so use it only after something was drawn.
Rect bounds_of(const UiBatch& ui) {
    Vec2 lo(1e9f), hi(-1e9f);
    for (const auto& v : ui.vertices())
        lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

TEST(UiBatch, BatchesBreakOnlyOnTextureOrClipChanges) {
    UiBatch ui;
    ui.begin(800, 600);
    const TextureId a{1, 1}, b{2, 1};
    ui.quad({.rect = {0, 0, 10, 10}});
    ui.quad({.rect = {10, 0, 10, 10}, .corner_radius = 4}); // same (no) texture: same batch
    ui.quad({.rect = {0, 0, 10, 10}, .texture = a});
    ui.quad({.rect = {0, 0, 10, 10}, .texture = a});
    ui.push_clip({0, 0, 100, 100});
    ui.quad({.rect = {0, 0, 10, 10}, .texture = a});
    ui.pop_clip();
    ui.quad({.rect = {0, 0, 10, 10}, .texture = b});
    ui.quad({.rect = {0, 0, 0, 10}, .texture = a}); // empty: nothing, no batch
    ASSERT_EQ(ui.batches().size(), 4u);
    EXPECT_EQ(ui.batches()[0].index_count, 12u);
    EXPECT_EQ(ui.batches()[1].texture, a);
    EXPECT_TRUE(ui.batches()[2].clip.has_value());
    EXPECT_FALSE(ui.batches()[3].clip.has_value());
    // Six indices per quad: two quads, two quads and one quad come first, so 12 + 12 + 6 = 30.
    EXPECT_EQ(ui.batches()[3].first_index, 30u);
}

TEST(UiBatch, ClipRectanglesNest) {
    UiBatch ui;
    ui.begin(800, 600);
    ui.push_clip({0, 0, 100, 100});
    ui.push_clip({50, 50, 100, 100});
    ui.quad({.rect = {0, 0, 10, 10}});
    // 0..100 and 50..150 overlap in 50..100 on both axes. The quad lies outside that, yet it still
    // gets a batch; only an empty clip drops quads.
    EXPECT_EQ(*ui.batches().back().clip, (Rect{50, 50, 50, 50}));
    ui.push_clip({500, 500, 10, 10}); // disjoint: nothing inside can show
    ui.quad({.rect = {0, 0, 10, 10}});
    EXPECT_EQ(ui.batches().size(), 1u);
}

TEST(UiBatch, FillAmountsCutTheQuad) {
    struct Case {
        FillMode mode;
        bool reverse;
        Rect expect;
    } cases[] = {
        {FillMode::Horizontal, false, {100, 0, 50, 100}},
        {FillMode::Horizontal, true, {150, 0, 50, 100}},
        {FillMode::Vertical, false, {100, 50, 100, 50}}, // from the bottom up
        {FillMode::Vertical, true, {100, 0, 100, 50}},
    };
    // Half of a 100 wide quad at x 100 is 100..150, or 150..200 when reversed. With y pointing
    // down, filling from the bottom keeps 50..100.
    for (const auto& c : cases) {
        UiBatch ui;
        ui.begin(800, 600);
        ui.quad({.rect = {100, 0, 100, 100},
                 .fill = c.mode,
                 .fill_amount = 0.5f,
                 .fill_reverse = c.reverse});
        EXPECT_EQ(bounds_of(ui), c.expect) << int(c.mode) << c.reverse;
    }
    UiBatch ui;
    ui.begin(800, 600);
    ui.quad({.rect = {0, 0, 100, 100}, .fill = FillMode::Horizontal, .fill_amount = 0});
    EXPECT_TRUE(ui.empty());
}

TEST(UiBatch, RadialFillSweepsClockwiseFromTwelve) {
    UiBatch ui;
    ui.begin(800, 600);
    ui.quad({.rect = {0, 0, 100, 100}, .fill = FillMode::Radial, .fill_amount = 0.25f});
    // A quarter sweep covers the top-right quadrant only.
    const Rect b = bounds_of(ui);
    EXPECT_NEAR(b.x, 50, 1e-3);
    EXPECT_NEAR(b.y, 0, 1e-3);
    EXPECT_NEAR(b.w, 50, 1e-3);
    EXPECT_NEAR(b.h, 50, 1e-3);
}

TEST(UiBatch, RotationTurnsAboutThePivot) {
    UiBatch ui;
    ui.begin(800, 600);
    ui.quad({.rect = {0, 0, 100, 20}, .rotation_degrees = 90});
    // Turned about its middle (50, 10), the quad spans x 40..60 and y -40..60. A pivot in the top
    // left corner would move the center away from x 50.
    const Rect b = bounds_of(ui);
    EXPECT_NEAR(b.w, 20, 1e-3);
    EXPECT_NEAR(b.h, 100, 1e-3);
    EXPECT_NEAR(b.x + b.w / 2, 50, 1e-3);
}

TEST(Font, TextIsMeasuredAndAligned) {
    const Font f = Font::load(kBold);
    ASSERT_FALSE(f.fallback());
    const float w = f.measure("SNIPER", 32);
    EXPECT_GT(w, 80);
    EXPECT_NEAR(f.measure("SNIPER", 64), 2 * w, 0.01f);
    EXPECT_LT(f.measure("i", 32), f.measure("W", 32));
    EXPECT_NEAR(f.measure("AB\nABCD", 32), f.measure("ABCD", 32), 1e-3) << "the widest line";
    EXPECT_GT(f.measure("Größe", 32), 0) << "Latin-1 letters are in the atlas";

    UiBatch ui;
    ui.begin(800, 600);
    ui.set_fonts(&f, {3, 1}, &f, {3, 1});
    const float drawn =
        ui.text({.text = "SNIPER", .position = {400, 100}, .size = 32, .align = TextAlign::Center});
    EXPECT_NEAR(drawn, w, 1e-3);
    const Rect b = bounds_of(ui);
    EXPECT_NEAR(b.x + b.w / 2, 400, 3);
    EXPECT_LT(b.y + b.h, 108) << "glyphs sit on the baseline";
    EXPECT_EQ(ui.batches().size(), 1u);
    // Six letters with six indices each: one quad per glyph.
    EXPECT_EQ(ui.indices().size(), 6u * 6u);
}

TEST(Font, MissingFileFallsBackToBoxesAndSaysSo) {
    LogCapture log;
    const Font f = Font::load("/nonexistent/font.ttf");
    EXPECT_TRUE(f.fallback());
    EXPECT_TRUE(log.contains("/nonexistent/font.ttf"));
    EXPECT_GT(f.measure("ABC", 20), 0) << "boxes still take room";
    EXPECT_GT(f.glyph('A').size.x, 0);
}

TEST(Font, Utf8DecodingSurvivesBadBytes) {
    // The characters take 1, 2 and 3 bytes, then come a stray byte and a lead byte with nothing
    // after it. Each bad byte must use up exactly one position, or i would not end at 8.
    const std::string s = "a\xC3\xA9\xE2\x80\xA2\xFF\xC3";
    size_t i = 0;
    EXPECT_EQ(next_code_point(s, i), U'a');
    EXPECT_EQ(next_code_point(s, i), U'\u00E9');
    EXPECT_EQ(next_code_point(s, i), U'\u2022');
    EXPECT_EQ(next_code_point(s, i), char32_t(0xFFFD));
    EXPECT_EQ(next_code_point(s, i), char32_t(0xFFFD)); // cut short at the end
    EXPECT_EQ(i, s.size());
}

} // namespace
} // namespace eng
