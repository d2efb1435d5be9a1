#include "listing/diagnostics.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "lex/tokenizer.h"
#include "listing/listing.h"
#include "output/out_stream.h"

namespace koral {

namespace {

struct DiagnosticsState {
    uint32_t error_count = 0;  // 32-bit: 65,536 errors must not read as none
    bool line_has_error = false;
    SourcePosition position;
    bool gnu = false;
    std::unordered_set<std::string> reported;  // gnu: file, line and text seen
    std::vector<std::string>* quiet = nullptr;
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

// The caret of the listing stands under the start of the word read last;
// a position left over from another line counts as the line's start.
unsigned caret_column()
{
    const char* text = current_text();
    const size_t length = std::strcspn(text, "\n");
    const size_t offset = word_start_offset();
    return static_cast<unsigned>(offset <= length ? offset + 1 : 1);
}

// Once per file, line and text, in the order first reported: the passes
// repeat most messages.
void report_for_tools(const std::string& message)
{
    const SourcePosition& at = diagnostics.position;
    std::string key = at.file;
    key += '\0';
    key += std::to_string(at.line);
    key += '\0';
    key += message;
    if (!diagnostics.reported.insert(std::move(key)).second) return;
    const char* kind = std::string_view(message).starts_with("Warning") ? "warning" : "error";
    error_stream().print("%s:%u:%u: %s: %s\n", at.file.c_str(), static_cast<unsigned>(at.line),
                         caret_column(), kind, message.c_str());
    error_stream().flush();
}

}  // namespace

void report_error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string message = format_message(format, args);
    va_end(args);
    if (diagnostics.quiet != nullptr) {
        diagnostics.quiet->push_back(std::move(message));
        return;
    }

    diagnostics.line_has_error = true;
    std::string line = message_prefix() + message + "\n";

    const ListingSettings& settings = listing_settings();
    OutStream* listing_out = settings.stream;
    if (settings.enabled && listing_out != nullptr) listing_out->write(line);
    if (diagnostics.gnu)
        report_for_tools(message);
    else if (listing_out != &console())  // with -c it is in the listing already
        console().write(line);

    ++diagnostics.error_count;
}

void set_gnu_diagnostics(bool enabled)
{
    diagnostics.gnu = enabled;
}

QuietReports::QuietReports() : outer_(diagnostics.quiet)
{
    diagnostics.quiet = &messages_;
}

QuietReports::~QuietReports()
{
    diagnostics.quiet = outer_;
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
