// Byte emission and the object file. Bytes emitted in pass 2 are kept in
// the statement's LineBytes for its listing row and go, moved by the load
// offset, to the writer of the selected format (object_writer.h).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "output/object_writer.h"

namespace koral {

class OutStream;

constexpr int LINE_BYTES_SIZE = 8192;
// Bytes a run may emit in pass 2, to the object file or by its data
// directives, are bounded (output/messages.h); past the bound the run
// stops ("object output too large").
[[noreturn, gnu::cold]] void object_too_large();
// The bytes a data directive emitted in one statement (pass 2).
void count_data_bytes(uint32_t n);
using LineBytes = std::array<uint8_t, LINE_BYTES_SIZE>;

// Set from the flags before pass 1; OBJECT and DEBUG change some of them.
struct ObjectSettings {
    const OutputFormat* format = &default_output_format();
    bool enabled = true;         // -o; OBJECT: bytes reach the writer
    bool debug_symbols = false;  // -d; DEBUG: the label list heads the object file
    uint16_t load_offset = 0;    // -0: subtracted from every object address
    bool file_written = true;    // ASM51's $NOOBJECT: the run writes no object file
};

void configure_object_output(const ObjectSettings& settings);
const ObjectSettings& object_settings();
void set_object_enabled(bool enabled);
void set_object_file_written(bool written);
void set_debug_symbols(bool enabled);
void set_fill_byte(uint8_t fill);  // FILLBYTE, for the binary image
uint8_t fill_byte();

// The object file, opened by the driver; the writer fills it at the end.
OutStream& object_file();

// Bytes are emitted in pass 2 only.
void object_start_pass(int pass);

// The statement whose bytes LineBytes collects starts at this address.
void begin_line_bytes(uint16_t statement_start);
const LineBytes& line_bytes();

void emit_byte(uint16_t address, uint8_t byte);
// The bytes at address, address + 1, ...: the same as emit_byte on each.
void emit_bytes(uint16_t address, std::span<const uint8_t> bytes);
void write_object_byte(uint16_t address, uint8_t byte);

// Completes the object file (the driver commits it with the other outputs).
void finish_object_output();

// The -d label list at the head of the object file: the labels in the
// symbol table's slot order, with their values at the start of pass 2.
struct DebugLabel {
    std::string_view name;
    uint16_t value;
};
void write_debug_symbols(OutStream& out, std::span<const DebugLabel> labels);

// One line of that list: "0 %-12.12s %05xH\n".
std::string debug_label_line(std::string_view name, uint16_t value);

}  // namespace koral
