#include "output/emit.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "output/messages.h"
#include "output/out_stream.h"
#include "output/output_state.h"

namespace koral {

namespace {

EmitState& emission()
{
    return output_state().emission;
}

OutStream& object_stream()
{
    return output_state().object_stream;
}

[[noreturn]] void allocation_failure(std::string_view message)
{
    console().write(message);
    console().flush();
    throw RunEnded{1};
}

ObjectWriter& writer()
{
    if (!emission().writer) {
        const OutputFormat& format = *emission().settings.format;
        emission().records_start = object_stream().position();
        emission().writer = format.make(emission().fill, object_stream());
        if (!emission().writer) allocation_failure(format.allocation_failure);
        emission().writer->address_runs().set_load_offset(emission().settings.load_offset);
    }
    return *emission().writer;
}

}  // namespace

void object_too_large()
{
    stop_run("object output too large");
}

void count_data_bytes(uint32_t n)
{
    if (!emission().emitting) return;
    emission().data_bytes += n;
    if (emission().data_bytes > run_bounds().object_bytes) object_too_large();
}

void configure_object_output(const ObjectSettings& settings)
{
    emission().settings = settings;
}

const ObjectSettings& object_settings()
{
    return emission().settings;
}

void set_object_enabled(bool enabled)
{
    emission().settings.enabled = enabled;
}

void set_object_file_written(bool written)
{
    emission().settings.file_written = written;
}

void set_debug_symbols(bool enabled)
{
    emission().settings.debug_symbols = enabled;
}

void set_fill_byte(uint8_t fill)
{
    emission().fill = fill;
}

uint8_t fill_byte()
{
    return emission().fill;
}

OutStream& object_file()
{
    return object_stream();
}

void object_start_pass(int pass)
{
    emission().emitting = pass == 2;
}

void begin_line_bytes(uint16_t statement_start)
{
    emission().statement_start = statement_start;
}

const LineBytes& line_bytes()
{
    return emission().line_bytes;
}

void emit_byte(uint16_t address, uint8_t byte)
{
    if (!emission().emitting) return;

    // Read as signed so that a byte below the statement's start is an
    // overflow too, not a huge index.
    const auto offset = static_cast<uint16_t>(address - emission().statement_start);
    const auto index = static_cast<int16_t>(offset);
    if (index >= 0 && index < LINE_BYTES_SIZE) {
        emission().line_bytes[static_cast<size_t>(index)] = byte;
    } else {
        report_error("memory overflow");
    }
    // The load offset moves only the object addresses; the listing keeps the
    // assembled ones.
    write_object_byte(static_cast<uint16_t>(address - emission().settings.load_offset), byte);
}

void emit_bytes(uint16_t address, std::span<const uint8_t> bytes)
{
    if (!emission().emitting) return;
    const auto index = static_cast<int16_t>(static_cast<uint16_t>(address - emission().statement_start));
    if (index < 0 || static_cast<size_t>(index) + bytes.size() > LINE_BYTES_SIZE) {
        // Some byte overflows the statement's bytes: each takes its turn.
        for (size_t i = 0; i < bytes.size(); ++i)
            emit_byte(static_cast<uint16_t>(address + i), bytes[i]);
        return;
    }
    // An instruction's few bytes: a loop costs less than a call to memmove.
    uint8_t* to = emission().line_bytes.data() + index;
    for (size_t i = 0; i < bytes.size(); ++i) to[i] = bytes[i];
    if (emission().settings.enabled)
        writer().add_run(static_cast<uint16_t>(address - emission().settings.load_offset), bytes);
}

void write_object_byte(uint16_t address, uint8_t byte)
{
    // Looked at on every byte: OBJECT may switch output off and on during a
    // pass.
    if (emission().settings.enabled) writer().add(address, byte);
}

void finish_object_output()
{
    // Looked at again at the end: a run that ends with object output off
    // leaves the object file without records. Records that went to the
    // file already are cut off again.
    if (emission().settings.enabled) {
        writer().finish(object_stream());
        report_address_findings(writer().address_runs().finish());
    } else if (emission().writer) {
        object_stream().truncate_to(emission().records_start);
    }
    object_stream().flush();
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

void write_debug_symbols(OutStream& out, std::span<const DebugLabel> labels)
{
    for (const DebugLabel& label : labels) out.write(debug_label_line(label.name, label.value));
    out.write(" $\n");
    out.flush();
}

}  // namespace koral
