/*
 * Measures text for UI layout, either from fixed width classes or from TrueType files read through
 * stb_truetype, and bakes glyph atlases from the same faces. Strings are decoded to code points
 * first, and the shared measuring loop then adds up whatever advance and kerning the chosen
 * metrics return. The TrueType side keeps its values in font units and scales them on request, so
 * one loaded face serves any pixel size. Both faces must load before an object is handed out,
 * which lets the later calls use them without checks.
 */
#include "engine/ui/font_metrics.h"

#include "engine/core/log.h"

#include <fstream>
#include <iterator>

// stb_truetype is compiled into this file with internal linkage, so it never clashes with
// another module that builds its own copy.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wpedantic"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace eng {

// The caller must pass i below s.size(), as the first byte is read unchecked. The lead byte gives
// the number of continuation bytes, and each of those adds six bits: E2 82 AC starts as 0x2,
// becomes 0x82 and ends as 0x20AC.
char32_t decode_utf8(std::string_view s, size_t& i) {
    constexpr char32_t kBad = 0xFFFD;
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c >> 5) == 0x6) {
        extra = 1, cp = c & 0x1F;
    } else if ((c >> 4) == 0xE) {
        extra = 2, cp = c & 0x0F;
    } else if ((c >> 3) == 0x1E) {
        extra = 3, cp = c & 0x07;
    } else {
        ++i;
        return kBad;
    }
    // This must come before the loop, which reads up to i + extra. Only one byte is skipped, so
    // the bytes after a cut sequence are still looked at one by one.
    if (i + size_t(extra) >= s.size()) { // truncated sequence
        ++i;
        return kBad;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char cc = byte(i + size_t(k));
        if ((cc >> 6) != 0x2) {
            ++i;
            return kBad;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += size_t(extra) + 1;
    // A four-byte form has room for values above the Unicode limit. By now i has passed the whole
    // sequence, so such a value becomes a single replacement character.
    return cp > 0x10FFFF ? kBad : cp;
}

float FontMetrics::measure(std::string_view s, float px, bool bold) const {
    float w = 0;
    char32_t prev = 0;
    for (size_t i = 0; i < s.size();) {
        const char32_t c = decode_utf8(s, i);
        // Zero stands for no previous character, so the first one gets no kerning. "AV" adds up as
        // advance(A) + kerning(A, V) + advance(V).
        if (prev) w += kerning(prev, c, px, bold);
        w += advance(c, px, bold);
        prev = c;
    }
    return w;
}

float ApproxFontMetrics::advance(char32_t c, float px, bool bold) const {
    // Width classes of DejaVu Sans, in ems of the ascent-to-descent height.
    float em;
    // The order of the tests matters: I, M and W must be caught before the general A to Z range. A
    // bold A at 20 px is 0.60 * 20 * 1.1 = 13.2 px, and characters outside the listed classes,
    // non-ASCII included, get 0.52.
    if (c == ' ')
        em = 0.27f;
    else if (c == 'i' || c == 'l' || c == 'j' || c == '.' || c == ',' || c == ':' || c == ';' ||
             c == '!' || c == '\'' || c == '|' || c == 'I')
        em = 0.24f;
    else if (c == 'm' || c == 'w' || c == 'M' || c == 'W')
        em = 0.78f;
    else if (c >= 'A' && c <= 'Z')
        em = 0.60f;
    else if (c >= '0' && c <= '9')
        em = 0.54f;
    else
        em = 0.52f;
    return em * px * (bold ? 1.1f : 1.0f);
}

// One instance lives from the first call to program exit. Its address stays the same, which the
// layout cache in Text relies on when it compares metrics by pointer.
const FontMetrics& approx_font_metrics() {
    static const ApproxFontMetrics metrics;
    return metrics;
}

// --- TrueType ---

struct TrueTypeFontMetrics::Face {
    // The stb font info keeps a pointer into these bytes, so they must live as long as info and
    // must not be resized after it is initialised.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float units_to_px = 0; // scale for a 1 px font size
    int ascent = 0, descent = 0, gap = 0;
    // Filled from const calls without a lock, so threads must not measure with the same object at
    // once.
    mutable std::unordered_map<char32_t, int> advance_cache; // font units
};

// Defined here because Face is an incomplete type in the header, and destroying the unique_ptr
// members needs its full definition.
TrueTypeFontMetrics::~TrueTypeFontMetrics() = default;

namespace {
bool read_file(const std::string& path, std::vector<unsigned char>& data) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty file counts as unreadable, so the font parser is never given an empty buffer.
    return !data.empty();
}
} // namespace

std::unique_ptr<TrueTypeFontMetrics> TrueTypeFontMetrics::load(const std::string& regular_path,
                                                               const std::string& bold_path) {
    // The constructor is private, so make_unique cannot be used here.
    std::unique_ptr<TrueTypeFontMetrics> m(new TrueTypeFontMetrics());
    const std::string* paths[2] = {&regular_path, &bold_path};
    for (int k = 0; k < 2; ++k) {
        auto face = std::make_unique<Face>();
        if (!read_file(*paths[k], face->data)) {
            log_warn("ui: cannot read font file ", *paths[k]);
            return nullptr;
        }
        const int offset = stbtt_GetFontOffsetForIndex(face->data.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) {
            log_warn("ui: ", *paths[k], " is not a TrueType font");
            return nullptr;
        }
        stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->gap);
        // The scale is 1 / (ascent - descent). With an ascent of 1900 and a descent of -500 it is
        // 1/2400, so a 24 px font has an ascent of 19 px.
        face->units_to_px = stbtt_ScaleForPixelHeight(&face->info, 1.0f);
        m->faces_[k] = std::move(face);
    }
    return m;
}

std::unique_ptr<TrueTypeFontMetrics> TrueTypeFontMetrics::load_dejavu(const std::string& dir) {
    return load(dir + "/DejaVuSans.ttf", dir + "/DejaVuSans-Bold.ttf");
}

float TrueTypeFontMetrics::advance(char32_t c, float px, bool bold) const {
    const Face& f = face(bold);
    auto it = f.advance_cache.find(c);
    // The cache holds unscaled font units, so one entry per code point serves any px. Regular and
    // bold have separate caches.
    if (it == f.advance_cache.end()) {
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&f.info, int(c), &adv, &lsb);
        it = f.advance_cache.emplace(c, adv).first;
    }
    return float(it->second) * f.units_to_px * px;
}

float TrueTypeFontMetrics::kerning(char32_t a, char32_t b, float px, bool bold) const {
    const Face& f = face(bold);
    return float(stbtt_GetCodepointKernAdvance(&f.info, int(a), int(b))) * f.units_to_px * px;
}

float TrueTypeFontMetrics::ascent(float px, bool bold) const {
    const Face& f = face(bold);
    return float(f.ascent) * f.units_to_px * px;
}

float TrueTypeFontMetrics::line_height(float px, bool bold) const {
    const Face& f = face(bold);
    // Descent is negative below the baseline, so subtracting it adds to the height.
    return float(f.ascent - f.descent + f.gap) * f.units_to_px * px;
}

namespace {
constexpr int kAtlasPadding = 6; // pixels
} // namespace

UiFontAtlas TrueTypeFontMetrics::bake_atlas(bool bold, float bake_px, int size,
                                            const std::vector<char32_t>& extra) const {
    const Face& f = face(bold);
    UiFontAtlas atlas;
    atlas.width = atlas.height = size;
    atlas.bake_px = bake_px;
    atlas.coverage.assign(size_t(size) * size_t(size), 0);

    std::vector<int> points;
    // Leaves out the control codes 0x7F to 0x9F, which have nothing to draw.
    for (int c = 0x20; c <= 0xFF; ++c)
        if (c < 0x7F || c >= 0xA0) points.push_back(c);
    for (char32_t c : extra)
        points.push_back(int(c));

    stbtt_pack_context pc;
    // Glyphs are drawn smaller than baked, from a mipmapped atlas: a few pixels between them
    // keep a neighbour from bleeding into the edge of a letter at the smaller levels.
    if (!stbtt_PackBegin(&pc, atlas.coverage.data(), size, size, 0, kAtlasPadding, nullptr)) {
        log_warn("ui: cannot start packing a font atlas of ", size, " px");
        return atlas;
    }
    // Glyphs are stored at twice the resolution both ways, so a uv box covers about twice as many
    // atlas pixels as the glyph's size, which stays in bake_px units.
    stbtt_PackSetOversampling(&pc, 2, 2);
    std::vector<stbtt_packedchar> packed(points.size());
    stbtt_pack_range range{};
    range.font_size = bake_px;
    range.array_of_unicode_codepoints = points.data();
    range.num_chars = int(points.size());
    range.chardata_for_range = packed.data();
    // A failure here does not stop the bake: glyphs that did find room are still in the atlas and
    // are collected below.
    if (!stbtt_PackFontRanges(&pc, f.data.data(), 0, &range, 1))
        log_warn("ui: font atlas of ", size, " px is too small for every glyph at ", bake_px,
                 " px");
    stbtt_PackEnd(&pc);

    const float inv = 1.0f / float(size);
    for (size_t k = 0; k < points.size(); ++k) {
        const stbtt_packedchar& p = packed[k];
        // The entries start zeroed, so one that is still zero was never packed. A space has no ink
        // but keeps its advance, so it passes this test.
        if (p.x1 == 0 && p.y1 == 0 && p.xadvance == 0) continue; // did not fit
        UiGlyph g;
        g.uv = {p.x0 * inv, p.y0 * inv, p.x1 * inv, p.y1 * inv};
        g.offset = {p.xoff, p.yoff};
        g.size = {p.xoff2 - p.xoff, p.yoff2 - p.yoff};
        g.advance = p.xadvance;
        atlas.glyphs[char32_t(points[k])] = g;
    }
    return atlas;
}

} // namespace eng
