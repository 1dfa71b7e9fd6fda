// Whole numbers from the command line, checked against the flag's range.
//
// "4294967296" for an int, or twenty nines for a frame count, is refused, never wrapped to
// another value or clamped to the largest one; so are signs, spaces and trailing letters.
//
//   int level = 0;
//   if (!eng::parse_arg_int(argv[i], 0, kMaxLevelArg, level)) ... "--level needs 0..100000"
#pragma once

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace eng {

// The ranges the programs accept, shared so both read a flag alike.
inline constexpr int kMaxLevelArg = 100000;
inline constexpr int kMaxWeaponArg = 1000;
inline constexpr long kMaxFramesArg = 100'000'000; // about 19 days of frames at 60 per second
inline constexpr long long kMaxSeedArg = std::numeric_limits<long long>::max();

template <class I> bool parse_arg_int(std::string_view s, I lo, I hi, I& out) {
    I v{};
    const char* end = s.data() + s.size();
    const auto [at, ec] = std::from_chars(s.data(), end, v);
    if (s.empty() || ec != std::errc{} || at != end || v < lo || v > hi) return false;
    out = v;
    return true;
}

// "a whole number in lo..hi, got 'text'": the tail of a refusal that names the flag.
template <class I> std::string arg_range_text(I lo, I hi, std::string_view got) {
    return "a whole number in " + std::to_string(lo) + ".." + std::to_string(hi) + ", got '" +
           std::string(got) + "'";
}

} // namespace eng
