// libFuzzer target: one whole assembly per input, held in memory (no file
// is touched), through the same entry as the program's command line, with
// every check that needs no reference output.
//
// Input layout (see fuzz/README.md):
//   byte 0      flag bits (below)
//   byte 1      the language (bit 0: --asm51, bit 1: --a51, which wins); the
//               other bits are unused
//   bytes 2-3   length L of the include part, little-endian (cut to what is left)
//   L bytes     include part: a file name line, then that file's text
//   the rest    the main source, assembled as fuzz.a51
//
// After the run:
//   - the exit status is 0 or 4, and 0 exactly when the totals say
//     "No Errors" (read from the listing, or the console with -c);
//   - a run stopped at one of its bounds (status 4, the console says which)
//     leaves no output at all, and every other run leaves all of them
//     (but the object file after ASM51's $NOOBJECT);
//   - an Intel HEX or S-record file is well formed: a label list if any,
//     then either nothing (object output off at the end) or data records
//     with valid counts and checksums in lower-case hex, closed by the end
//     record, every line ending in CR LF.
// A failed check aborts, which libFuzzer reports like a crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run.h"
#include "output/emit.h"
#include "output/messages.h"

namespace {

constexpr uint8_t FORMAT_BITS = 0x03;  // 0 and 3: -i, 1: -b, 2: -m
constexpr uint8_t FLAG_CONSOLE = 0x04;
constexpr uint8_t FLAG_NO_LISTING = 0x08;
constexpr uint8_t FLAG_DEBUG_LIST = 0x10;
constexpr uint8_t FLAG_COMPACT = 0x20;
constexpr uint8_t FLAG_DUMP = 0x40;
constexpr uint8_t FLAG_OFFSET = 0x80;
constexpr uint8_t LANGUAGE_ASM51 = 0x01;
constexpr uint8_t LANGUAGE_A51 = 0x02;

constexpr std::string_view SOURCE = "fuzz.a51";
constexpr std::string_view LISTING = "fuzz.lst";
constexpr std::string_view DEFAULT_INCLUDE = "inc.a51";
constexpr size_t TAIL_SIZE = 4096;

[[noreturn]] void fail(const char* what, std::string_view detail = {})
{
    std::fprintf(stderr, "koral_fuzz: %s%s%.*s\n", what, detail.empty() ? "" : ": ",
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// The totals stand at the end of a listing or of the console output.
std::string_view tail(std::string_view text)
{
    return text.size() > TAIL_SIZE ? text.substr(text.size() - TAIL_SIZE) : text;
}

// A plain file name; anything else is replaced, so that no input names the
// main source or an output.
std::string safe_include_name(std::string_view name)
{
    if (name.empty() || name.size() > 32 || name[0] == '.' || name.starts_with("fuzz."))
        return std::string(DEFAULT_INCLUDE);
    for (char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!plain) return std::string(DEFAULT_INCLUDE);
    }
    return std::string(name);
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;  // upper case is wrong too: koral writes lower case
}

// The bytes of hex pairs from offset 'from' to the end of a record line.
std::vector<uint8_t> record_bytes(std::string_view line, size_t from)
{
    if ((line.size() - from) % 2 != 0) fail("odd number of hex digits", line);
    std::vector<uint8_t> bytes;
    for (size_t i = from; i < line.size(); i += 2) {
        const int high = hex_digit(line[i]);
        const int low = hex_digit(line[i + 1]);
        if (high < 0 || low < 0) fail("not a lower-case hex digit", line);
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return bytes;
}

// The -d label list: "0 " name(12) " " 5 hex digits "H", closed by " $".
void check_label_line(std::string_view line)
{
    if (line.size() != 21 || !line.starts_with("0 ") || line[14] != ' ' || line[20] != 'H')
        fail("bad label list line", line);
    for (size_t k = 15; k < 20; ++k)
        if (hex_digit(line[k]) < 0) fail("bad label value", line);
}

void check_hex_record(std::string_view line)
{
    if (!line.starts_with(":")) fail("not a HEX record", line);
    std::vector<uint8_t> bytes = record_bytes(line, 1);
    if (bytes.size() < 6 || bytes[0] == 0 || bytes[0] != bytes.size() - 5) fail("HEX count", line);
    if (bytes[3] != 0) fail("HEX record type", line);
    unsigned sum = 0;
    for (uint8_t b : bytes) sum += b;
    if (sum % 256 != 0) fail("HEX checksum", line);
}

void check_s1_record(std::string_view line)
{
    if (!line.starts_with("S1")) fail("not an S1 record", line);
    std::vector<uint8_t> bytes = record_bytes(line, 2);
    if (bytes.size() < 5 || bytes[0] != bytes.size() - 1) fail("S1 count", line);
    unsigned sum = 0;
    for (size_t k = 0; k + 1 < bytes.size(); ++k) sum += bytes[k];
    if (static_cast<uint8_t>(~sum) != bytes.back()) fail("S1 checksum", line);
}

void check_object_text(std::string_view text, bool srecord)
{
    const std::string_view end_record = srecord ? "S9030000FC" : ":00000001ff";
    bool first = true;  // -d or a DEBUG directive put a label list first
    bool in_labels = false;
    bool any_record = false;
    bool ended = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos) fail("line without CR LF", text.substr(0, 80));
        std::string_view line = text.substr(0, end + 1);
        text.remove_prefix(end + 1);
        if (!line.ends_with("\r\n")) fail("line without CR LF", line.substr(0, 80));
        line.remove_suffix(2);
        if (first) in_labels = line.starts_with("0 ") || line == " $";
        first = false;
        if (in_labels) {
            if (line == " $")
                in_labels = false;
            else
                check_label_line(line);
            continue;
        }
        if (ended) fail("a line after the end record", line);
        any_record = true;
        if (line == end_record)
            ended = true;
        else if (srecord)
            check_s1_record(line);
        else
            check_hex_record(line);
    }
    if (in_labels) fail("label list without its closing line");
    // Object output off at the end leaves no records at all.
    if (any_record && !ended) fail("records without the end record");
}

// The error count of the last totals line ("- No Errors", "-   1 Error ",
// "-  12 Errors"); -1 when there is none.
// The messages of a run that stopped at a bound.
// Looked for in the whole console: the totals after it may list more
// undefined names than the tail holds. A message ends its line, which a
// quoted name in another message does not.
bool stopped_at_a_bound(std::string_view console)
{
    for (std::string_view message :
         {"object output too large\r\n", "listing too large\r\n", "too many errors\r\n"}) {
        if (console.find(message) != std::string_view::npos) return true;
    }
    return false;
}

long reported_errors(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (size_t end; (end = text.find("\r\n")) != std::string_view::npos;) {
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 2);
    }
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (*line == "- No Errors") return 0;
        if (line->starts_with("- ") && (line->ends_with(" Error ") || line->ends_with(" Errors")))
            return std::strtol(std::string(line->substr(2)).c_str(), nullptr, 10);
    }
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    unsetenv("KORAL");
    // Bounds far below the program's, so that an input that runs into one
    // ends in a second under the sanitizers, not in a minute: the same
    // paths, the stop messages included, at a fraction of the work.
    koral::RunBounds& bounds = koral::run_bounds();
    bounds.object_bytes = 8 << 10;
    bounds.listing_bytes = 128 << 10;
    bounds.errors = 200;
    bounds.expansions_per_pass = 200;
    bounds.expansion_statements_per_pass = 1000;
    bounds.expansion_text_per_pass = 64 << 10;
    bounds.include_bytes_per_pass = 64 << 10;
    bounds.pass_one_rounds = 8;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return -1;
    const uint8_t flags = data[0];
    const uint8_t language = data[1];
    const std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
    const size_t include_size = std::min<size_t>(data[2] | size_t{data[3]} << 8, rest.size());
    std::string_view include = rest.substr(0, include_size);
    const std::string_view source = rest.substr(include_size);

    koral::MemoryRun memory;
    memory.sources[std::string(SOURCE)] = source;
    if (!include.empty()) {
        const size_t name_end = include.find('\n');
        const std::string name = safe_include_name(include.substr(0, name_end));
        include.remove_prefix(name_end == std::string_view::npos ? include.size() : name_end + 1);
        memory.sources[name] = include;
    }

    std::vector<std::string> arguments = {"koral", "fuzz"};
    const uint8_t format = flags & FORMAT_BITS;
    arguments.push_back(format == 1 ? "-b" : format == 2 ? "-m" : "-i");
    if (flags & FLAG_CONSOLE) arguments.push_back("-c");
    if (flags & FLAG_NO_LISTING) arguments.push_back("-l");
    if (flags & FLAG_DEBUG_LIST) arguments.push_back("-d");
    if (flags & FLAG_COMPACT) arguments.push_back("-a");
    if (flags & FLAG_DUMP) arguments.push_back("-p");
    if (flags & FLAG_OFFSET) arguments.push_back("-0F000H");
    if (language & LANGUAGE_ASM51) arguments.push_back("--asm51");
    if (language & LANGUAGE_A51) arguments.push_back("--a51");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    const int status =
        koral::Assembler(memory).run_command_line(static_cast<int>(argv.size() - 1), argv.data());
    // ASM51's $NOOBJECT (the last of $OBJECT and $NOOBJECT) writes no object file.
    const bool object_written = koral::object_settings().file_written;
    // What the run kept until the next one is freed now, so that libFuzzer's
    // leak check (more allocations than frees in a run) sees a clean run.
    koral::reset_assembler();

    const std::string object = format == 1 ? "fuzz.bin" : format == 2 ? "fuzz.mot" : "fuzz.hex";
    const bool console_listing = (flags & FLAG_CONSOLE) != 0;
    const auto has = [&memory](std::string_view name) {
        return memory.outputs.count(std::string(name)) != 0;
    };
    const bool outputs_there =
        (has(object) || !object_written) && (console_listing || has(LISTING));
    const bool outputs_gone = !has(object) && !has(LISTING);

    if (status != 0 && status != 4) fail("exit status", std::to_string(status));
    const std::string_view console_tail = tail(memory.console);
    if (status == 4 && stopped_at_a_bound(memory.console) && !outputs_there) {
        if (!outputs_gone) fail("a stopped run kept an output");
        if (reported_errors(console_tail) <= 0) fail("a stopped run without its totals");
        return 0;
    }
    if (!outputs_there)
        fail("a finished run without its outputs", "status " + std::to_string(status));

    // The totals: the listing ends with them; with -c they are on the
    // console, where -p puts its dump after them.
    if (!console_listing || !(flags & FLAG_DUMP)) {
        const long errors =
            reported_errors(console_listing ? console_tail : tail(memory.outputs[std::string(LISTING)]));
        if (errors < 0) fail("no totals line");
        if ((errors == 0) != (status == 0))
            fail("totals and exit status disagree", std::to_string(errors));
    }

    if (!object_written) {
        if (has(object)) fail("an object file after $NOOBJECT");
        return 0;
    }
    if (format != 1) check_object_text(memory.outputs[object], format == 2);
    return 0;
}
