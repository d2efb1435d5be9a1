#include "listing/diagnostics.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

#include "listing/listing.h"
#include "output/out_stream.h"

namespace koral {

namespace {

struct DiagnosticsState {
    uint32_t error_count = 0;  // 32-bit: 65,536 errors must not read as none
    bool line_has_error = false;
    SourcePosition position;
};

DiagnosticsState diagnostics;

// Formats into a string; messages quote user names, which have no length
// limit, so a fixed buffer would cut them.
std::string format_message(const char* format, va_list args)
{
    std::array<char, 256> local{};
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(local.data(), local.size(), format, args);
    std::string text;
    if (n < 0) {
        // A broken format still deserves a line, so the count and the row mark
        // stay consistent with what the user sees.
    } else if (static_cast<size_t>(n) < local.size()) {
        text.assign(local.data(), static_cast<size_t>(n));
    } else {
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, copy);
        text.resize(static_cast<size_t>(n));
    }
    va_end(copy);
    return text;
}

std::string message_prefix()
{
    std::array<char, 64> number{};
    // Line numbers are 32-bit: "%04d" only sets the minimum width.
    std::snprintf(number.data(), number.size(), "%04u",
                  static_cast<unsigned>(diagnostics.position.line));
    if (listing_settings().compact_errors)
        return diagnostics.position.file + ":" + number.data() + ":ERROR ";
    return std::string("** ERROR Line ") + number.data() + " ";
}

}  // namespace

void report_error(const char* format, ...)
{
    diagnostics.line_has_error = true;

    va_list args;
    va_start(args, format);
    std::string line = message_prefix() + format_message(format, args) + "\n";
    va_end(args);

    const ListingSettings& settings = listing_settings();
    OutStream* listing_out = settings.stream;
    if (settings.enabled && listing_out != nullptr) listing_out->write(line);
    // With -c the listing is the console: the message must not appear twice.
    if (listing_out != &console()) console().write(line);

    ++diagnostics.error_count;
}

bool line_has_error()
{
    return diagnostics.line_has_error;
}

void start_statement_mark()
{
    diagnostics.line_has_error = false;
}

uint32_t error_count()
{
    return diagnostics.error_count;
}

const SourcePosition& source_position()
{
    return diagnostics.position;
}

void set_source_position(SourcePosition position)
{
    diagnostics.position = std::move(position);
}

void set_source_line(uint32_t line)
{
    diagnostics.position.line = line;
}

void reset_diagnostics()
{
    diagnostics = DiagnosticsState{};
}

}  // namespace koral
