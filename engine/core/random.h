// The engine-wide seeded random source.
//
// One generator for the whole game so a seed reproduces a whole mission. The sequence depends
// only on the seed (no standard-library distributions, whose output differs between builds).
#pragma once

#include <cstdint>

namespace eng {

class Random {
public:
    explicit Random(uint64_t seed = 1) { set_seed(seed); }
    void set_seed(uint64_t seed);

    uint32_t next_u32();
    // Integer in [min, max); returns min when max <= min.
    int range_int(int min, int max);
    // Float in [min, max], both ends included.
    float range_float(float min, float max);
    // Float in [0, 1].
    float value();

private:
    uint64_t s_[4];
};

} // namespace eng
