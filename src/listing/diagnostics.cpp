#include "listing/diagnostics.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "driver/options.h"
#include "driver/out_stream.h"
#include "driver/state.h"

namespace koral {

namespace {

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
    std::snprintf(number.data(), number.size(), "%04u", static_cast<unsigned>(state.line_number));
    if (options.compact_errors) return state.source_name + ":" + number.data() + ":ERROR ";
    return std::string("** ERROR Line ") + number.data() + " ";
}

}  // namespace

void report_error(const char* format, ...)
{
    state.line_has_error = true;

    va_list args;
    va_start(args, format);
    std::string line = message_prefix() + format_message(format, args) + "\n";
    va_end(args);

    OutStream* listing_out = options.listing_stream;
    if (options.listing_enabled && listing_out != nullptr) listing_out->write(line);
    // With -c the listing is the console: the message must not appear twice.
    if (listing_out != &console()) console().write(line);

    ++state.error_count;
}

}  // namespace koral
