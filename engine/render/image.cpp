#include "engine/render/image.h"

#include "engine/core/log.h"

#include <algorithm>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <zlib.h>

#include <fstream>

namespace eng {

Bitmap checker_image(int size, int squares) {
    Bitmap img;
    img.width = img.height = size > 0 ? size : 64;
    img.rgba.resize(size_t(img.width) * size_t(img.height) * 4);
    const int cell = std::max(img.width / std::max(squares, 1), 1);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const bool on = ((x / cell) + (y / cell)) % 2 == 0;
            uint8_t* p = img.pixel(x, y);
            p[0] = on ? 255 : 0;
            p[1] = 0;
            p[2] = on ? 255 : 0;
            p[3] = 255;
        }
    }
    return img;
}

Bitmap load_image(const std::string& path, bool* ok) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        log_warn("render: cannot read image ", path, " (", stbi_failure_reason(),
                 "), using the checker texture");
        if (ok) *ok = false;
        return checker_image();
    }
    Bitmap img;
    img.width = w;
    img.height = h;
    img.rgba.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    if (ok) *ok = true;
    return img;
}

namespace {

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

// One PNG chunk: length, type, data, and the CRC of type and data.
void put_chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    put_u32(out, uint32_t(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    put_u32(out,
            uint32_t(crc32(crc32(0, nullptr, 0), out.data() + start, uInt(out.size() - start))));
}

} // namespace

bool write_png(const Bitmap& image, const std::string& path) {
    if (image.empty() || image.rgba.size() < size_t(image.width) * size_t(image.height) * 4) {
        log_error("render: no picture to write to ", path);
        return false;
    }
    // Opaque pictures (every screenshot) are written as RGB: a quarter less to compress.
    bool opaque = true;
    for (size_t i = 3; i < image.rgba.size() && opaque; i += 4)
        opaque = image.rgba[i] == 255;
    const size_t channels = opaque ? 3 : 4, w = size_t(image.width), h = size_t(image.height);
    const size_t stride = w * channels + 1;

    // Each row filtered by its difference to the row above ("up"), which suits rendered
    // pictures, then deflated at the fastest level: a 1280x720 screenshot takes a few
    // milliseconds where the best compression takes tens of them for a few percent.
    std::vector<uint8_t> rows(h * stride), previous(w * channels, 0), current(w * channels);
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* src = image.pixel(0, int(y));
        for (size_t x = 0; x < w; ++x)
            for (size_t c = 0; c < channels; ++c)
                current[x * channels + c] = src[x * 4 + c];
        uint8_t* row = &rows[y * stride];
        row[0] = 2; // filter type "up"
        for (size_t i = 0; i < current.size(); ++i)
            row[1 + i] = uint8_t(current[i] - previous[i]);
        std::swap(previous, current);
    }
    uLongf packed_size = compressBound(uLong(rows.size()));
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, rows.data(), uLong(rows.size()), 1) != Z_OK) {
        log_error("render: cannot compress the picture for ", path);
        return false;
    }

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    put_u32(header, uint32_t(w));
    put_u32(header, uint32_t(h));
    header.insert(header.end(), {8, uint8_t(opaque ? 2 : 6), 0, 0, 0}); // 8 bits, RGB / RGBA
    put_chunk(file, "IHDR", header.data(), header.size());
    put_chunk(file, "IDAT", packed.data(), packed_size);
    put_chunk(file, "IEND", nullptr, 0);

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    out.close();
    if (!out) {
        log_error("render: cannot write ", path);
        return false;
    }
    return true;
}

Bitmap half_size(const Bitmap& image) {
    if (image.empty()) return {};
    Bitmap out;
    out.width = std::max(image.width / 2, 1);
    out.height = std::max(image.height / 2, 1);
    out.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
    // Source columns and rows of each output pixel; one of each when that side is 1 wide.
    const int dx = image.width > 1 ? 1 : 0, dy = image.height > 1 ? 1 : 0;
    const unsigned div_shift = unsigned(dx + dy); // 4, 2 or 1 samples
    const unsigned round = (1u << div_shift) >> 1;
    for (int y = 0; y < out.height; ++y) {
        const uint8_t* r0 = image.pixel(0, 2 * y);
        const uint8_t* r1 = image.pixel(0, 2 * y + dy);
        uint8_t* o = out.pixel(0, y);
        for (int x = 0; x < out.width; ++x) {
            const size_t a = size_t(2 * x) * 4, b = a + size_t(dx) * 4;
            for (size_t c = 0; c < 4; ++c) {
                // With a side 1 wide, b == a or r1 == r0: the sample counts once, not twice.
                unsigned sum = r0[a + c];
                if (dx) sum += r0[b + c];
                if (dy) sum += r1[a + c];
                if (dx && dy) sum += r1[b + c];
                o[size_t(x) * 4 + c] = uint8_t((sum + round) >> div_shift);
            }
        }
    }
    return out;
}

} // namespace eng
