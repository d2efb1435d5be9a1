/*
 * Turns the words of the command line and the KORAL value into the run's Options, which live in
 * driver_state() and are changed in place. Flag text goes through walk_flags, which finds each
 * letter; parse_flags applies the letters and first_unknown_flag checks them with the same walk,
 * so both agree on which characters belong to a value. Long options are looked up in LONG_OPTIONS,
 * whose functions store a setting or end the run by throwing RunEnded. Defines are collected while
 * the arguments are read; apply_command_line_defines evaluates them later and must run after the
 * built-in names are entered, since it refuses a name that already exists.
 */
#include "driver/options.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "directives/include.h"
#include "driver/driver_state.h"
#include "lex/dialects.h"
#include "lex/expression.h"
#include "lex/tokenizer.h"
#include "output/messages.h"
#include "output/out_stream.h"
#include "symbols/symbol_table.h"

namespace koral {

Options& run_options()
{
    return driver_state().options;
}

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

// Reads digits up to the first other character and gives 0 when there is none. Masking at every
// step keeps the value within 16 bits and the multiplication from overflowing: "70000" ends as
// 70000 & 0xFFFF = 4464.
uint16_t leading_decimal(std::string_view text)
{
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = (value * 10 + static_cast<unsigned>(c - '0')) & 0xFFFF;
    }
    return static_cast<uint16_t>(value);
}

// Every letter the flag table knows, besides the object formats' letters.
constexpr std::string_view FLAG_LETTERS = "0?HhIWwacdflnopsv";

// Has to accept the same letters as the switch in apply_flag: a case added there without its
// letter in FLAG_LETTERS would be reported by first_unknown_flag.
bool is_flag_letter(char letter)
{
    return FLAG_LETTERS.find(letter) != std::string_view::npos ||
           find_output_format(letter) != nullptr;
}

// Walks one flag text, calling visit(text, offset) on each flag letter; a
// value-taking letter swallows everything up to the next separator.
template <typename Visit>
void walk_flags(std::string_view text, Visit visit)
{
    // In "-ln -w6s -b" the visits fall on l, n, w and b; the s is part of w's text and is not seen
    // as a flag.
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_flag_separator(text[i])) ++i;
        if (i >= text.size()) break;
        char letter = text[i];
        // visit gets the whole text and an offset, so it can read the value behind a letter
        // itself; returning false ends the walk.
        if (!visit(text, i)) return;
        if (letter == 'w' || letter == 'W' || letter == '0') {
            while (i < text.size() && !is_flag_separator(text[i])) ++i;
        }
        // Steps over the letter just visited, or over the separator that ended a value.
        if (i < text.size()) ++i;
    }
}

void apply_flag(std::string_view text, size_t at)
{
    char letter = text[at];
    switch (letter) {
    case '0': {
        // Its messages go to the console, once, whatever -l and -c say: no
        // listing is open yet, and a counted error must be seen somewhere.
        ListingSettings now = run_options().listing;
        // now is a copy: the run's own listing settings keep their stream and enabled state for
        // the later, real listing setup.
        now.stream = &console();
        now.enabled = true;
        configure_listing(now);
        // The text starts at the flag letter itself, because that 0 is also the first digit of the
        // number: "-0F000H" is evaluated as 0F000H.
        std::string expression(text.substr(at));
        set_text(expression.c_str());
        run_options().object.load_offset = evaluate_expression().value;
        // Gives the tokenizer another text before expression is destroyed at the end of this case.
        set_text("");
        break;
    }
    // print_usage does not return, so these cases cannot run on into -I.
    case '?':
    case 'H':
    case 'h': print_usage();
    case 'I': run_options().intel_mode = true; break;
    case 'W':
        // Both w and W take the number right behind the letter, and no digits give 0. W also turns
        // the padding off, while w leaves the padding as it stands.
        run_options().listing.bytes_per_line = leading_decimal(text.substr(at + 1));
        run_options().listing.pad_byte_columns = false;
        break;
    case 'w': run_options().listing.bytes_per_line = leading_decimal(text.substr(at + 1)); break;
    case 'a': run_options().listing.compact_errors = true; break;
    case 'c': run_options().listing_to_console = true; break;
    case 'd': run_options().object.debug_symbols = !run_options().object.debug_symbols; break;
    case 'f': run_options().listing.use_form_feed = !run_options().listing.use_form_feed; break;
    case 'l': run_options().listing.enabled = !run_options().listing.enabled; break;
    case 'n': run_options().listing.sort_by_name = !run_options().listing.sort_by_name; break;
    case 'o': run_options().object.enabled = !run_options().object.enabled; break;
    case 'p': run_options().listing.print_whole_table = !run_options().listing.print_whole_table; break;
    case 's': run_options().listing.symbols_to_console = !run_options().listing.symbols_to_console; break;
    case 'v': run_options().listing.verbose_errors = false; break;
    default:
        // The object formats' letters (-i, -b, -m) come from their table.
        if (const OutputFormat* format = find_output_format(letter)) {
            // The formats share one pointer, so the last format letter given wins.
            run_options().object.format = format;
            break;
        }
        // An unknown letter is reported but does not end the run; the walk goes on with the next
        // character.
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
    // Ending by exception lets the callers' destructors run; the console is flushed first so the
    // text is out before unwinding starts.
    throw RunEnded{0};
}

// Writes WHAT 'ARGUMENT', then ": REASON" unless reason is empty, and ends the run with status 1.
// Console text still in the buffer is flushed first, so that it comes out before the error.
[[noreturn]] void usage_error(const char* what, std::string_view argument,
                              std::string_view reason)
{
    console().flush();
    error_stream().print("%s '%.*s'", what, int(argument.size()), argument.data());
    if (!reason.empty()) error_stream().print(": %.*s", int(reason.size()), reason.data());
    error_stream().put('\n');
    error_stream().flush();
    throw RunEnded{1};
}

[[noreturn]] void long_option_error(const char* what, std::string_view argument)
{
    usage_error(what, argument, "");
}

// The whole option now being applied. An apply function receives the value alone and needs this to
// quote the option in its messages. It is a view, so the argument's text must stay alive while
// apply runs; add_define copies it into a string for later use.
std::string_view& current_option()
{
    return driver_state().current_option;
}

bool is_name(std::string_view name)
{
    if (name.empty() || !(is_letter(name.front()) || name.front() == '_')) return false;
    // The cast keeps bytes above 127 from arriving as negative numbers where char is signed.
    for (char c : name)
        if (!is_word_char(static_cast<unsigned char>(c))) return false;
    return true;
}

// Splits at the first '=', so "A=B=1" gives the name A and the value "B=1". "A" alone gets the
// value "1", but "A=" is an error. The value is stored as text and not evaluated here.
void add_define(std::string_view value)
{
    const size_t equals = value.find('=');
    CommandLineDefine define;
    define.name = value.substr(0, equals);
    define.value = equals == std::string_view::npos ? "1" : value.substr(equals + 1);
    define.argument = current_option();
    if (!is_name(define.name)) long_option_error("bad name in option", current_option());
    if (define.value.empty()) long_option_error("bad value in option", current_option());
    // A later definition of the same name wins, as with a compiler's -D.
    std::erase_if(run_options().defines, [&define](const CommandLineDefine& earlier) {
        return earlier.name == define.name;
    });
    // The order of this vector is the order of evaluation. After A=1, B=A, A=2 it holds B, A,
    // since the first A was erased, so B is evaluated before A is entered.
    run_options().defines.push_back(std::move(define));
}

void set_diagnostics(std::string_view value)
{
    if (value != "gnu") long_option_error("unknown diagnostics format in option", current_option());
    run_options().gnu_diagnostics = true;
}

void set_depfile(std::string_view value)
{
    // parse_long_option has already refused "--depfile" without '='; this catches "--depfile="
    // with nothing behind it.
    if (value.empty()) long_option_error("option needs a value", current_option());
    run_options().depfile = value;
}

void add_include_dir(std::string_view value)
{
    if (value.empty()) long_option_error("option needs a value", current_option());
    add_include_directory(value);
}

// Declared ahead because the table refers to print_help, which in turn walks the table.
[[noreturn]] void print_help();

// An empty value_name is what tells parse_long_option that no value is allowed. The rows also
// supply --help, in this order.
constexpr LongOption LONG_OPTIONS[] = {
    {"help", "", "print this text and stop", [](std::string_view) { print_help(); }},
    {"version", "", "print the version line and stop", [](std::string_view) { print_version(); }},
    {"include-dir", "DIR", "also look for INCLUDE files in DIR (repeatable)", add_include_dir},
    {"depfile", "FILE", "write a make rule of the files read to FILE", set_depfile},
    {"diagnostics", "gnu", "each message once on stderr: FILE:LINE:COL: TEXT",
     set_diagnostics},
    {"define", "NAME[=VALUE]", "constant NAME = VALUE (default 1) for the source",
     add_define},
    {"asm51", "", "read the Intel ASM51 dialect (see ASM51 compatibility mode)",
     [](std::string_view) { run_options().dialect = &ASM51_RULES; }},
};

void write_usage(bool pause)
{
    OutStream& out = console();
    int count = 0;
    for (std::string_view line : USAGE_LINES) {
        out.write(line);
        out.put('\n');
        // The count advances only when pausing is on. With 31 lines and a pause every 23, there is
        // one stop, just before the text on -0xxxx. The flush puts the lines on the screen before
        // the wait for a key.
        if (pause && ++count % USAGE_PAUSE_EVERY == 0) {
            out.flush();
            std::getchar();  // end of input simply continues
        }
    }
}

void print_help()
{
    write_usage(false);
    OutStream& out = console();
    out.write("-a : Compact error lines, file:line:ERROR message, and no banner\n");
    out.put('\n');
    out.write("<long options>\n");
    for (const LongOption& option : LONG_OPTIONS) {
        // Built by appending: GCC 12 sees a false overlap (-Wrestrict) in
        // "--" + std::string(...) once inlined.
        std::string head("--");
        head.append(option.name);
        if (!option.value_name.empty()) {
            head.push_back('=');
            head.append(option.value_name);
        }
        // Pads the option and its value name to 28 columns so that the help texts line up:
        // "--define=NAME[=VALUE]" has 21 characters and gets 7 blanks. The views are printed with
        // a length because they need not end in a null character.
        out.print("%-28s %.*s\n", head.c_str(), int(option.help.size()), option.help.data());
    }
    out.flush();
    throw RunEnded{0};
}

}  // namespace

std::span<const LongOption> long_options()
{
    return LONG_OPTIONS;
}

// The argument must have at least the two dashes, or substr throws. Names are matched in full: an
// abbreviation is an unknown option.
void parse_long_option(std::string_view argument)
{
    std::string_view body = argument.substr(2);
    const size_t equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    for (const LongOption& option : LONG_OPTIONS) {
        if (option.name != name) continue;
        const bool has_value = equals != std::string_view::npos;
        // True in the two wrong cases: a value given where none is taken (true == true,
        // "--asm51=x"), or none given where one is needed (false == false, "--depfile").
        if (has_value == option.value_name.empty())
            long_option_error(has_value ? "option takes no value" : "option needs a value",
                              argument);
        // Set before apply, whose functions read it for their messages.
        current_option() = argument;
        option.apply(has_value ? body.substr(equals + 1) : std::string_view());
        return;
    }
    long_option_error("unknown option", argument);
}

void parse_flags(std::string_view text)
{
    walk_flags(text, [](std::string_view flags, size_t at) {
        apply_flag(flags, at);
        return true;
    });
}

// Uses the walk of parse_flags but applies nothing, so a bad KORAL value can be refused before any
// of it takes effect. It judges letters alone, not the values behind them.
char first_unknown_flag(std::string_view text)
{
    char unknown = 0;
    walk_flags(text, [&unknown](std::string_view flags, size_t at) {
        if (is_flag_letter(flags[at])) return true;
        unknown = flags[at];
        return false;
    });
    return unknown;
}

void print_usage()
{
    write_usage(isatty(STDIN_FILENO) && isatty(STDOUT_FILENO));
    console().flush();
    throw RunEnded{0};
}

void apply_command_line_defines()
{
    for (const CommandLineDefine& define : run_options().defines) {
        // Only built-in names exist yet: those keep their meaning.
        if (symbol_lookup(define.name) != nullptr)
            usage_error("name already in use in option", define.argument, "");
        // Read like an operand in the source; its messages are kept back and
        // given as the reason of the usage error.
        std::string message;
        uint16_t value = 0;
        {
            // Holds the messages back while it lives. The block ends before usage_error is called,
            // so that the final error is not held back too.
            QuietReports quiet;
            set_text(define.value.c_str());
            const ExpressionValue result = evaluate_expression();
            value = result.value;
            // The first message kept back is preferred as the reason, then an undefined name, then
            // leftover text: in "1 2" the evaluation can succeed and still leave the 2 unread.
            if (!quiet.messages().empty())
                message = quiet.messages().front();
            else if (result.used_undefined)
                message = "undefined name";
            else if (more_on_line())
                message = "text after the value";
            set_text("");
        }
        if (!message.empty()) usage_error("bad value in option", define.argument, message);
        // As if "NAME EQU VALUE" stood before the first line: a source EQU of
        // another value draws the usual message; IF and IFDEF see the name.
        Symbol* symbol = symbol_lookup(define.name);
        // The name was looked up again after the evaluation, so an entry made meanwhile is reused
        // instead of inserted twice. A null result from the insertion means that the symbol could
        // not be entered.
        if (symbol == nullptr) symbol = symbol_insert(define.name, SymbolType::Label, value);
        if (symbol == nullptr) usage_error("no room for option", define.argument, "");
        symbol->value = value;
        symbol->flags = FLAG_EQUATED;
    }
}

// Cuts at the first dot after the last '/', so dots in folder names do not count:
// "dir.x/prog.v1.asm" with ".hex" gives "dir.x/prog.hex". Without a dot the extension is simply
// appended.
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
