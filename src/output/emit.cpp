#include "output/emit.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "driver/options.h"
#include "driver/out_stream.h"
#include "driver/state.h"
#include "listing/diagnostics.h"
#include "output/binary_writer.h"
#include "output/hex_writer.h"
#include "output/srecord_writer.h"
#include "symbols/symbol_table.h"

namespace koral {

LineBytes line_bytes{};
OutStream object_stream;
uint8_t fill_byte = 0xFF;

namespace {

// One writer of each kind per run; only the selected one is ever called.
RecordWriter hex_writer{INTEL_HEX_FORMAT};
RecordWriter srecord_writer{SRECORD_FORMAT};
BinaryImage binary_image;

[[noreturn]] void allocation_failure(std::string_view message)
{
    console().write(message);
    console().flush();
    std::exit(1);
}

// Records are collected in memory and reach the file in one piece at the
// final call, so a run that ends with object output off leaves them out.
void record_output(RecordWriter& writer, std::string_view failure, uint16_t address,
                   uint8_t byte, bool final)
{
    if (!writer.prepared() && !writer.prepare()) allocation_failure(failure);
    if (final) {
        object_stream.write(writer.finish());
    } else {
        writer.add_byte(address, byte);
    }
}

void binary_output(uint16_t address, uint8_t byte, bool final)
{
    // The fill value is the one in force at the first byte of pass 2 (or at
    // the final call when nothing was emitted).
    if (!binary_image.prepared() && !binary_image.prepare(fill_byte))
        allocation_failure("Memory Allocation Failure for Binary Output File");
    if (!final) {
        binary_image.store(address, byte);
        return;
    }
    console().print("Binary File Size      Total %04lx bytes\n",
                    static_cast<unsigned long>(binary_image.size()));
    std::span<const uint8_t> image = binary_image.contents();
    object_stream.write_raw(image.data(), image.size());
}

}  // namespace

void emit_byte(uint16_t address, uint8_t byte)
{
    if (state.pass_number == 1) return;

    // Read as signed so that a byte below the statement's start is an
    // overflow too, not a huge index.
    const auto offset = static_cast<uint16_t>(address - state.statement_start);
    const auto index = static_cast<int16_t>(offset);
    if (index >= 0 && index < LINE_BYTES_SIZE) {
        line_bytes[static_cast<size_t>(index)] = byte;
    } else {
        report_error("memory overflow");
    }
    // The load offset moves only the object addresses; the listing keeps the
    // assembled ones.
    write_object_byte(static_cast<uint16_t>(address - options.load_offset), byte, false);
}

void write_object_byte(uint16_t address, uint8_t byte, bool final)
{
    // Looked at on every call, the final one included: OBJECT may switch
    // output off and on during a pass.
    if (!options.object_enabled) return;
    switch (options.output_format) {
    case OutputFormat::IntelHex:
        record_output(hex_writer, "Memory Allocation Failure for Intel Hex Output File", address,
                      byte, final);
        break;
    case OutputFormat::Binary:
        binary_output(address, byte, final);
        break;
    case OutputFormat::SRecord:
        record_output(srecord_writer,
                      "Memory Allocation Failure for Motorola S-Record Output File", address,
                      byte, final);
        break;
    }
}

void reset_object_writers()
{
    hex_writer = RecordWriter{INTEL_HEX_FORMAT};
    srecord_writer = RecordWriter{SRECORD_FORMAT};
    binary_image = BinaryImage{};
}

std::string_view object_extension(OutputFormat format)
{
    switch (format) {
    case OutputFormat::Binary:
        return ".bin";
    case OutputFormat::SRecord:
        return ".mot";
    case OutputFormat::IntelHex:
        break;
    }
    return ".hex";
}

std::string debug_label_line(std::string_view name, uint16_t value)
{
    std::string line = "0 ";
    std::string_view shown = name.substr(0, 12);
    line.append(shown);
    line.append(12 - shown.size(), ' ');
    std::array<char, 16> number{};
    std::snprintf(number.data(), number.size(), " %05xH\n", static_cast<unsigned>(value));
    line.append(number.data());
    return line;
}

void write_debug_symbols(OutStream& out)
{
    // Every LABEL whatever its flags: EQU, SET and DATA names are labels too,
    // and so are names used but never defined.
    for (const Symbol* symbol : symbol_slots()) {
        if (symbol != nullptr && symbol->type == SymbolType::Label)
            out.write(debug_label_line(symbol->name, symbol->value));
    }
    out.write(" $\n");
    out.flush();
}

}  // namespace koral
