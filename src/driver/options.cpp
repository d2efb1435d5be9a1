#include "driver/options.h"

#include <cstdio>
#include <cstdlib>

#include "lex/dialect.h"
#include "lex/expression.h"
#include "lex/tokenizer.h"
#include "output/out_stream.h"

namespace koral {

Options options;

namespace {

constexpr int USAGE_PAUSE_EVERY = 23;

constexpr std::string_view USAGE_LINES[] = {
    "Usage : koral <filename> [-<flags>]",
    "",
    "<flags>",
    "-? : Print Help",
    "-c : Redirect Listing to Console",
    "-f : Don't use Formfeed in .LST file for Page Throws",
    "-n : Sort symbols by Name rather than Value",
    "-s : Display Symbols on the console at the end of the Assembly",
    "-l : Turn Off Listing file generation (.LST)",
    "-v : Verbose errors Off",
    "-o : Turn Off Object file generation, intel format (.HEX/.BIN)",
    "-i : Ouput Intel Hex Output files (default)",
    "-b :       Binary Output files",
    "-m :       Motorola S-Record",
    "-I : INTEL Assembler compatibility Mode (ie. accept $-prefix on directives)",
    "-d : Debug mode, put symbols into intel format .HEX file",
    "-p : Print entire symbol table",
    "-w : Following number set number of Data Bytes to display between Assembley",
    "     address and line number in list output, -w6 is default, -w2 is minumum",
    "     for sedge, Output is padded to nearest 8th byte",
    "-W : As above but no padding is done, ie. Tabs may not expand to correct place",
    "     Do not set to less than largest opcode.",
    "",
    "-0xxxx : Subtract hex number from all load addresses Output File.",
    "         For Example, if your code starts at 0F000H and your Eprom Programmer",
    "         Only has a limited amount of Ram at the low end, you would Assemble",
    "         with -0F000H. For an Intel Hex File, the offset is subtracted from",
    "         all the Load Addresses.",
    "         For Binary Format the Output File Size is reduced, as the data in ",
    "         the 0000H to 0EFFFH address range, in the example, need not be saved.",
    "",
};

bool is_flag_separator(char c)
{
    return c == ' ' || c == '\t' || c == '-' || c == '/';
}

uint16_t leading_decimal(std::string_view text)
{
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = (value * 10 + static_cast<unsigned>(c - '0')) & 0xFFFF;
    }
    return static_cast<uint16_t>(value);
}

void apply_flag(std::string_view text, size_t at)
{
    char letter = text[at];
    switch (letter) {
    case '0': {
        // Its messages go where the flags read so far send them.
        ListingSettings now = options.listing;
        now.stream = &console();
        configure_listing(now);
        std::string expression(text.substr(at));
        set_text(expression.c_str());
        options.object.load_offset = evaluate_expression();
        set_text("");
        break;
    }
    case '?':
    case 'H':
    case 'h': print_usage();
    case 'I': options.intel_mode = true; break;
    case 'W':
        options.listing.bytes_per_line = leading_decimal(text.substr(at + 1));
        options.listing.pad_byte_columns = false;
        break;
    case 'w': options.listing.bytes_per_line = leading_decimal(text.substr(at + 1)); break;
    case 'a': options.listing.compact_errors = true; break;
    case 'c': options.listing_to_console = true; break;
    case 'd': options.object.debug_symbols = !options.object.debug_symbols; break;
    case 'f': options.listing.use_form_feed = !options.listing.use_form_feed; break;
    case 'l': options.listing.enabled = !options.listing.enabled; break;
    case 'n': options.listing.sort_by_name = !options.listing.sort_by_name; break;
    case 'o': options.object.enabled = !options.object.enabled; break;
    case 'p': options.listing.print_whole_table = !options.listing.print_whole_table; break;
    case 's': options.listing.symbols_to_console = !options.listing.symbols_to_console; break;
    case 'v': options.listing.verbose_errors = false; break;
    default:
        // The object formats' letters (-i, -b, -m) come from their table.
        if (const OutputFormat* format = find_output_format(letter)) {
            options.object.format = format;
            break;
        }
        error_stream().print("Unknown flag '%c'\n", letter);
        error_stream().flush();
        break;
    }
}

[[noreturn]] void print_version()
{
    console().print("- KORAL Macro Assembler %.*s\n", int(version_text().size()),
                    version_text().data());
    console().flush();
    std::exit(0);
}

[[noreturn]] void long_option_error(const char* what, std::string_view argument)
{
    console().flush();
    error_stream().print("%s '%.*s'\n", what, int(argument.size()), argument.data());
    error_stream().flush();
    std::exit(1);
}

constexpr LongOption LONG_OPTIONS[] = {
    {"help", "", "print this text and stop", [](std::string_view) { print_usage(); }},
    {"version", "", "print the version line and stop", [](std::string_view) { print_version(); }},
    {"asm51", "", "read the Intel ASM51 dialect (see ASM51 compatibility mode)",
     [](std::string_view) { set_dialect(Dialect::Asm51); }},
};

}  // namespace

std::span<const LongOption> long_options()
{
    return LONG_OPTIONS;
}

void parse_long_option(std::string_view argument)
{
    std::string_view body = argument.substr(2);
    const size_t equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    for (const LongOption& option : LONG_OPTIONS) {
        if (option.name != name) continue;
        const bool has_value = equals != std::string_view::npos;
        if (has_value == option.value_name.empty())
            long_option_error(has_value ? "option takes no value" : "option needs a value",
                              argument);
        option.apply(has_value ? body.substr(equals + 1) : std::string_view());
        return;
    }
    long_option_error("unknown option", argument);
}

void parse_flags(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_flag_separator(text[i])) ++i;
        if (i >= text.size()) break;
        apply_flag(text, i);
        char letter = text[i];
        if (letter == 'w' || letter == 'W' || letter == '0') {
            while (i < text.size() && !is_flag_separator(text[i])) ++i;
        }
        if (i < text.size()) ++i;
    }
}

void print_usage()
{
    OutStream& out = console();
    int count = 0;
    for (std::string_view line : USAGE_LINES) {
        out.write(line);
        out.put('\n');
        if (++count % USAGE_PAUSE_EVERY == 0) {
            out.flush();
            std::getchar();  // end of input simply continues
        }
    }
    out.flush();
    std::exit(0);
}

std::string build_file_name(std::string_view base, std::string_view extension)
{
    size_t component = base.rfind('/');
    component = component == std::string_view::npos ? 0 : component + 1;
    size_t dot = base.find('.', component);
    std::string name(base.substr(0, dot));
    name += extension;
    return name;
}

std::string_view version_text()
{
    return "Version " KORAL_VERSION;
}

}  // namespace koral
