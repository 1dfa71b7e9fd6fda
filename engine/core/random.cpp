/*
 * Draws a repeatable number stream from four 64-bit words of state, which set_seed fills and
 * next_u32 advances; the integer and float helpers are built on next_u32.
 */
#include "engine/core/random.h"

namespace eng {
namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
} // namespace

void Random::set_seed(uint64_t seed) {
    for (uint64_t& s : s_)
        s = splitmix(seed);
}

// xoshiro256**
uint32_t Random::next_u32() {
    const uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return static_cast<uint32_t>(result >> 32);
}

int Random::range_int(int min, int max) {
    if (max <= min) return min;
    // Widened to 64 bits first, since max - min can overflow an int. With a span of 3, limit is
    // 4294967295, so just one of the 2^32 draws is rejected.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Rejection keeps the result unbiased.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t r;
    do
        r = next_u32();
    while (r >= limit);
    return static_cast<int>(min + static_cast<int64_t>(r % span));
}

float Random::value() {
    // The largest draws round up to exactly 1.0f here, hence the closed upper end.
    return static_cast<float>(next_u32() / 4294967295.0);
}

float Random::range_float(float min, float max) {
    return min + (max - min) * value();
}

} // namespace eng
