// Run options: set from the command line and the KORAL variable, some later
// changed by source directives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace koral {

class OutStream;

enum class OutputFormat : uint8_t { IntelHex = 0, Binary = 1, SRecord = 2 };

struct Options {
    uint16_t load_offset = 0;
    OutStream* listing_stream = nullptr;  // the .lst file, or the console with -c
    bool listing_to_console = false;
    bool listing_enabled = true;
    bool object_enabled = true;
    bool symbols_to_console = false;
    bool use_form_feed = true;
    bool compact_errors = false;
    bool pad_byte_columns = true;
    uint16_t bytes_per_line = 6;
    bool sort_by_name = false;
    bool debug_symbols = false;
    bool print_whole_table = false;
    bool intel_mode = false;
    bool verbose_errors = true;
    OutputFormat output_format = OutputFormat::IntelHex;
};

extern Options options;

// Applies every flag letter of one flag text (command line word or KORAL).
void parse_flags(std::string_view text);

// Prints the usage text, pausing for a key after every 23 lines, then ends
// the run with status 0.
[[noreturn]] void print_usage();

// Base name with its extension replaced: only the last path component's
// extension is cut, so "../src/prog" keeps its directories.
std::string build_file_name(std::string_view base, std::string_view extension);

// Version shown in the banner and at the head of the listing.
std::string_view version_text();

// The whole run; returns the exit status.
int run_assembler(int argc, char** argv);

}  // namespace koral
