// Byte emission and the dispatch to the object writers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/options.h"

namespace koral {

class OutStream;

constexpr int LINE_BYTES_SIZE = 8192;
using LineBytes = std::array<uint8_t, LINE_BYTES_SIZE>;

extern LineBytes line_bytes;
extern OutStream object_stream;
extern uint8_t fill_byte;  // FILLBYTE, for the binary image

void emit_byte(uint16_t address, uint8_t byte);
void write_object_byte(uint16_t address, uint8_t byte, bool final);

// Forgets everything the writers collected (for a second run in one
// process, e.g. tests); a normal run never needs it.
void reset_object_writers();
std::string_view object_extension(OutputFormat format);

// The -d label list at the head of the object file.
void write_debug_symbols(OutStream& out);

// One line of that list: "0 %-12.12s %05xH\n".
std::string debug_label_line(std::string_view name, uint16_t value);

}  // namespace koral
