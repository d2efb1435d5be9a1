// Motorola S-record layout: the record collector of the Intel HEX writer
// with S1 records of up to 26 data bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "output/hex_writer.h"

namespace koral {

// "S1" (count + 3) address data checksum, the checksum being the one's
// complement of the sum of the count field, the address bytes and the data.
void append_srecord(std::string& text, uint16_t address, std::span<const uint8_t> data);

inline constexpr RecordFormat SRECORD_FORMAT{26, &append_srecord, "S9030000FC\n"};

}  // namespace koral
