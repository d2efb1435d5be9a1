// Run options: the flags of the command line and the KORAL variable. The
// driver hands them to the listing and the object output before pass 1;
// some are changed later by source directives, there.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lex/dialects.h"
#include "listing/listing.h"
#include "output/emit.h"

namespace koral {

// --define=NAME[=VALUE]: entered before pass 1.
struct CommandLineDefine {
    std::string name;
    std::string value;     // an expression; "1" when none was given
    bool value_given = false;
    std::string argument;  // the whole option, for its message
};

struct Options {
    ListingSettings listing;
    ObjectSettings object;
    bool listing_to_console = false;  // -c
    bool intel_mode = false;          // -I: accepted, changes nothing
    std::string depfile;              // --depfile: make rule of the run's files
    bool gnu_diagnostics = false;     // --diagnostics=gnu
    std::vector<CommandLineDefine> defines;
    const DialectRules* dialect = &KORAL_RULES;  // --asm51
};

// The run's options.
Options& run_options();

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

// Checks a KORAL value before it is applied: the first character that is
// no flag letter, or 0 when the whole text is flag text.
char first_unknown_flag(std::string_view text);

// Prints the usage text, then ends the run with status 0 (RunEnded). It pauses for a
// key after every 23 lines only when standard input and output are both
// terminals; --help never pauses and adds the long options.
[[noreturn]] void print_usage();

// Enters the --define names (after the built-in names); a bad value ends
// the run with status 1.
void apply_command_line_defines();

// Base name with its extension replaced: only the last path component's
// extension is cut, so "../src/prog" keeps its directories.
std::string build_file_name(std::string_view base, std::string_view extension);

// The names of the source and of an output (extension ".lst", ".hex" ...)
// as the run's language makes them from the name given.
std::string source_file_name(std::string_view base);
std::string output_file_name(std::string_view base, std::string_view extension);

// Version shown in the banner and at the head of the listing.
std::string_view version_text();

}  // namespace koral
