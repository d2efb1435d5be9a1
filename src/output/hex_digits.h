// The one table of hexadecimal digits: every hexadecimal number koral
// writes (listing rows, reports, object records) is lower case.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace koral {

inline constexpr char HEX_DIGITS[] = "0123456789abcdef";

// Both digits of every byte: listing rows and records write a byte as one
// two-character store.
inline constexpr std::array<char, 512> HEX_PAIRS = [] {
    std::array<char, 512> t{};
    for (int i = 0; i < 256; ++i) {
        t[static_cast<size_t>(2 * i)] = HEX_DIGITS[i >> 4];
        t[static_cast<size_t>(2 * i + 1)] = HEX_DIGITS[i & 15];
    }
    return t;
}();

// Two digits of a byte at p; returns the end.
inline char* put_hex2(char* p, unsigned byte)
{
    std::memcpy(p, &HEX_PAIRS[(byte & 0xFF) * 2], 2);
    return p + 2;
}

// Four digits of a 16-bit value at p; returns the end.
inline char* put_hex4(char* p, uint16_t value)
{
    put_hex2(p, value >> 8);
    return put_hex2(p + 2, value & 0xFF);
}

}  // namespace koral
