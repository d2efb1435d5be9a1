// The one table of hexadecimal digits: every hexadecimal number koral
// writes (listing rows, reports, object records) is lower case.
#pragma once

#include <cstdint>

namespace koral {

inline constexpr char HEX_DIGITS[] = "0123456789abcdef";

// Two digits of a byte at p; returns the end.
inline char* put_hex2(char* p, unsigned byte)
{
    p[0] = HEX_DIGITS[(byte >> 4) & 15];
    p[1] = HEX_DIGITS[byte & 15];
    return p + 2;
}

// Four digits of a 16-bit value at p; returns the end.
inline char* put_hex4(char* p, uint16_t value)
{
    put_hex2(p, value >> 8);
    return put_hex2(p + 2, value & 0xFF);
}

}  // namespace koral
