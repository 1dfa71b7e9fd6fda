#include "engine/render/image.h"

#include "engine/core/log.h"

#include <algorithm>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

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

bool write_png(const Bitmap& image, const std::string& path) {
    if (image.empty()) {
        log_error("render: no picture to write to ", path);
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4)) {
        log_error("render: cannot write ", path);
        return false;
    }
    return true;
}

} // namespace eng
