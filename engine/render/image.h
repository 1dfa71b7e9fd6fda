// Bitmaps: RGBA8 pixel buffers, PNG files, and the fallback texture.
//
// What it does not do: touch the GPU (Renderer::create_texture uploads a Bitmap).
//
//   Bitmap img = load_image(path);          // a magenta checker (logged) when unreadable
//   write_png(img, "shot.png");
//   Bitmap level1 = half_size(img);         // a mipmap level made on the CPU
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct Bitmap {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // width * height * 4, top row first
    bool empty() const { return width <= 0 || height <= 0; }
    uint8_t* pixel(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    const uint8_t* pixel(int x, int y) const {
        return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    }
};

// The visible stand-in for a missing texture: magenta and black squares.
Bitmap checker_image(int size = 64, int squares = 8);
// Reads PNG/JPEG/TGA/BMP. On failure logs what and where and returns the checker, with
// `ok` (if given) set to false.
Bitmap load_image(const std::string& path, bool* ok = nullptr);
// False (logged) when the file cannot be written.
bool write_png(const Bitmap& image, const std::string& path);
// The next mipmap level: half the size in each direction (at least 1), each pixel the rounded
// mean of the 2x2 block it covers (a 1-pixel-wide edge averages what there is). An odd last
// row or column is left out, as GL's box filter does. Empty in, empty out.
Bitmap half_size(const Bitmap& image);

} // namespace eng
