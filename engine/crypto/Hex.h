#pragma once
// Digests as text: lower-case hexadecimal, two digits a byte.
#include <cstddef>
#include <string>

namespace engine {

inline std::string ToHex(const unsigned char* bytes, std::size_t length) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xf];
    }
    return out;
}

} // namespace engine
