// FNV-1a over raw bytes: a cheap fingerprint of a component's shape or material fields,
// compared every frame to notice content or game code changing them, and used as a key to
// share meshes and materials between renderers with equal fields.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace eng::detail {

struct Fingerprint {
    uint64_t h = 1469598103934665603ull;
    template <class T> Fingerprint& add(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        unsigned char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        for (unsigned char c : b)
            h = (h ^ c) * 1099511628211ull;
        return *this;
    }
    Fingerprint& add(const std::string& s) {
        for (char c : s)
            h = (h ^ uint8_t(c)) * 1099511628211ull;
        h = (h ^ 0xffu) * 1099511628211ull;
        return *this;
    }
};

} // namespace eng::detail
