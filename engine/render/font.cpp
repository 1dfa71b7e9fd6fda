#include "engine/render/font.h"

#include "engine/core/log.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace eng {

char32_t next_code_point(std::string_view s, size_t& i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra == 0) {
        ++i;
        return c;
    }
    if (extra < 0 || i + size_t(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((b(i + size_t(k)) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b(i + size_t(k)) & 0x3F);
    }
    i += size_t(extra) + 1;
    return cp;
}

namespace {

// A hollow box in the top-left corner of the atlas, used for every glyph of the fallback
// font and for code points the real font does not have.
Glyph make_box(Image& atlas, float px) {
    const int w = int(px * 0.5f), h = int(px * 0.7f);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool edge = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
            uint8_t* p = atlas.pixel(x + 1, y + 1);
            p[0] = p[1] = p[2] = 255;
            p[3] = edge ? 255 : 0;
        }
    }
    Glyph g;
    g.uv = {1.0f / float(atlas.width), 1.0f / float(atlas.height), float(w + 1) / float(atlas.width),
            float(h + 1) / float(atlas.height)};
    g.offset = {px * 0.05f, -float(h)};
    g.size = {float(w), float(h)};
    g.advance = float(w) + px * 0.15f;
    return g;
}

Image blank_atlas(int size) {
    Image img;
    img.width = img.height = size;
    img.rgba.assign(size_t(size) * size_t(size) * 4, 0);
    return img;
}

} // namespace

Font Font::boxes(float px) {
    Font f;
    f.bake_px_ = px;
    f.atlas_ = blank_atlas(128);
    f.box_ = make_box(f.atlas_, std::min(px, 120.0f));
    f.ascent_ = px * 0.8f;
    f.line_height_ = px * 1.2f;
    f.fallback_ = true;
    return f;
}

Font Font::load(const std::string& path, float px) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        log_warn("render: cannot read font ", path, ", text is drawn as boxes");
        return boxes(px);
    }
    constexpr int kSize = 1024;
    std::vector<unsigned char> alpha(size_t(kSize) * kSize, 0);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, alpha.data(), kSize, kSize, 0, 1, nullptr)) return boxes(px);
    stbtt_PackSetOversampling(&pc, 2, 2);
    struct Range {
        int first, count;
    };
    // Latin-1 covers the game's languages written in Latin script; a few symbols for the HUD.
    const Range ranges[] = {{32, 95}, {160, 96}, {0x2022, 1}, {0x2026, 1}, {0x2190, 4}, {0x00D7, 1}};
    std::vector<std::vector<stbtt_packedchar>> packed;
    bool ok = true;
    for (const auto& r : ranges) {
        packed.emplace_back(size_t(r.count));
        ok = stbtt_PackFontRange(&pc, ttf.data(), 0, px, r.first, r.count, packed.back().data()) && ok;
    }
    stbtt_PackEnd(&pc);
    if (!ok) log_warn("render: font ", path, " is missing some glyphs; they are drawn as boxes");

    Font f;
    f.bake_px_ = px;
    f.fallback_ = false;
    f.atlas_ = blank_atlas(kSize);
    for (size_t i = 0; i < alpha.size(); ++i) {
        f.atlas_.rgba[i * 4 + 0] = f.atlas_.rgba[i * 4 + 1] = f.atlas_.rgba[i * 4 + 2] = 255;
        f.atlas_.rgba[i * 4 + 3] = alpha[i];
    }
    // The box glyph sits in a corner the packer may have used, so it goes to the bottom right.
    {
        Image box = blank_atlas(128);
        Glyph g = make_box(box, std::min(px, 120.0f));
        const int ox = kSize - 128, oy = kSize - 128;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                if (box.pixel(x, y)[3] && alpha[size_t(oy + y) * kSize + size_t(ox + x)] == 0)
                    std::copy_n(box.pixel(x, y), 4, f.atlas_.pixel(ox + x, oy + y));
        const float s = 128.0f / kSize, o = float(ox) / kSize;
        g.uv = {o + g.uv.x * s, o + g.uv.y * s, o + g.uv.z * s, o + g.uv.w * s};
        f.box_ = g;
    }
    for (size_t r = 0; r < std::size(ranges); ++r) {
        for (int k = 0; k < ranges[r].count; ++k) {
            const stbtt_packedchar& pch = packed[r][size_t(k)];
            if (pch.x1 == 0 && pch.y1 == 0 && pch.xadvance == 0) continue; // not packed
            Glyph g;
            g.uv = {pch.x0 / float(kSize), pch.y0 / float(kSize), pch.x1 / float(kSize), pch.y1 / float(kSize)};
            g.offset = {pch.xoff, pch.yoff};
            g.size = {pch.xoff2 - pch.xoff, pch.yoff2 - pch.yoff};
            g.advance = pch.xadvance;
            f.glyphs_[char32_t(ranges[r].first + k)] = g;
        }
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&info, px);
    f.ascent_ = float(ascent) * scale;
    f.line_height_ = float(ascent - descent + gap) * scale;
    return f;
}

const Glyph& Font::glyph(char32_t c) const {
    if (fallback_) return box_;
    auto it = glyphs_.find(c);
    return it != glyphs_.end() ? it->second : box_;
}

float Font::measure(std::string_view s, float px) const {
    float w = 0, best = 0;
    for (size_t i = 0; i < s.size();) {
        const char32_t c = next_code_point(s, i);
        if (c == '\n') {
            best = std::max(best, w);
            w = 0;
            continue;
        }
        w += glyph(c).advance;
    }
    return std::max(best, w) * px / bake_px_;
}

} // namespace eng
