// Run options: the flags of the command line and the KORAL variable. The
// driver hands them to the listing and the object output before pass 1;
// some are changed later by source directives, there.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "listing/listing.h"
#include "output/emit.h"

namespace koral {

struct Options {
    ListingSettings listing;
    ObjectSettings object;
    bool listing_to_console = false;  // -c
    bool intel_mode = false;          // -I: accepted, changes nothing
};

extern Options options;

// Applies every flag letter of one flag text (command line word or KORAL).
void parse_flags(std::string_view text);

// koral's own options beyond the flag letters: "--name" or "--name=value".
// They are applied in argument order, before the KORAL variable.
struct LongOption {
    std::string_view name;
    std::string_view value_name;  // empty: the option takes no value
    std::string_view help;        // one line for --help
    void (*apply)(std::string_view value);
};

std::span<const LongOption> long_options();

// Applies one argument that begins with "--". An unknown option, or a value
// missing or given where none is taken, ends the run with status 1.
void parse_long_option(std::string_view argument);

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

// Every subsystem back to its state before a run, connected to the others;
// a second run in one process (tests) starts from here.
void reset_assembler();

}  // namespace koral
