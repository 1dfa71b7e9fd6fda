/*
 * Encodes float samples as a 16-bit PCM WAV image in memory, header first, then writes it to disk
 * in one go; failure gives a log line and false. Numbers are pushed byte by byte, lowest first, so
 * the result does not depend on the host's byte order.
 */
#include "engine/audio/wav.h"

#include "engine/core/log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace eng {

namespace {

void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v & 0xff));
    b.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t((v >> (8 * i)) & 0xff));
}
void put_tag(std::vector<uint8_t>& b, const char* tag) {
    b.insert(b.end(), tag, tag + 4);
}

} // namespace

bool write_wav(const std::string& path, const float* samples, size_t frames, int channels,
               int sample_rate) {
    const size_t count = frames * size_t(channels);
    const uint32_t data_bytes = uint32_t(count * 2);
    std::vector<uint8_t> b;
    b.reserve(44 + data_bytes);
    put_tag(b, "RIFF");
    // The RIFF size leaves out the tag and itself, 8 of the 44 header bytes, hence 36.
    put32(b, 36 + data_bytes);
    put_tag(b, "WAVE");
    put_tag(b, "fmt ");
    put32(b, 16);
    put16(b, 1); // PCM
    put16(b, uint16_t(channels));
    put32(b, uint32_t(sample_rate));
    put32(b, uint32_t(sample_rate * channels * 2));
    put16(b, uint16_t(channels * 2));
    put16(b, 16);
    put_tag(b, "data");
    put32(b, data_bytes);
    for (size_t i = 0; i < count; ++i) {
        // Clamping before scaling makes 1.2 come out as 32767 instead of wrapping round to a
        // negative sample.
        const float s = std::clamp(samples[i], -1.0f, 1.0f);
        put16(b, uint16_t(int16_t(std::lround(s * 32767))));
    }
    std::ofstream out(path, std::ios::binary);
    if (out) out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    if (!out) {
        log_warn("audio: cannot write ", path);
        return false;
    }
    return true;
}

bool write_wav(const std::string& path, const ClipData& clip) {
    return write_wav(path, clip.samples.data(), clip.frames(), clip.channels, clip.sample_rate);
}

} // namespace eng
