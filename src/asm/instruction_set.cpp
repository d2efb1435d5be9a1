#include "asm/instruction_set.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "output/messages.h"
#include "output/out_stream.h"
#include "asm/asm_state.h"
#include "lex/source_file.h"
#include "lex/tokenizer.h"
#include "symbols/symbol_table.h"

namespace koral {

namespace {

constexpr std::string_view DEFS_NAME = "8051.defs";
constexpr size_t FIELD_WIDTH = 5;

int hex_value(int c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads at most max_digits hex digits after optional blanks, as formatted
// input would; -1 when there is none.
int scan_hex(const char*& p, int max_digits)
{
    while (is_blank(static_cast<unsigned char>(*p))) ++p;
    int value = -1;
    for (int i = 0; i < max_digits; ++i) {
        int digit = hex_value(static_cast<unsigned char>(*p));
        if (digit < 0) break;
        value = (value < 0 ? 0 : value * 16) + digit;
        ++p;
    }
    return value;
}

// One field "XX.L": opcode, point, length. Conversion may run on into the
// following text exactly as the formatted read does.
OpcodeEntry parse_field(const char* p)
{
    OpcodeEntry entry;
    int opcode = scan_hex(p, 2);
    if (opcode < 0) return entry;
    entry.opcode = static_cast<uint8_t>(opcode);
    if (*p != '.') return entry;
    ++p;
    int length = scan_hex(p, 1);
    if (length >= 0) entry.length = static_cast<uint8_t>(length);
    return entry;
}

std::string program_directory(const char* argv0)
{
    std::string path;
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) {
        path.assign(buffer, static_cast<size_t>(n));
    } else if (argv0) {
        path = argv0;
    }
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::array<std::string, 2> instruction_set_candidates(const char* argv0)
{
    std::string dir = program_directory(argv0);
    return {dir + std::string(DEFS_NAME),
            dir + "../share/koral/" + std::string(DEFS_NAME)};
}

namespace {

// What a file holds: each mnemonic in both spellings, in file order, and
// its row of opcodes.
struct InstructionSet {
    std::string path;
    std::vector<std::array<std::string, 2>> mnemonics;  // lower case, upper case
    OpcodeTable table{};
};

bool read_instruction_set(const std::string& path, InstructionSet& set)
{
    SourceFile file;
    if (!file.open_file(path)) return false;
    set.path = path;
    std::string line;
    size_t row = 0;
    while (file.read_line(line)) {
        if (line.empty() || line[0] == ';' || is_blank(static_cast<unsigned char>(line[0])))
            continue;
        if (row >= OPCODE_ROWS) break;  // the table holds 82 mnemonics
        size_t end = 0;
        while (end < line.size() && !is_blank(static_cast<unsigned char>(line[end]))) ++end;
        std::string mnemonic = line.substr(0, end);
        std::string lower = mnemonic, upper = mnemonic;
        for (char& c : lower)
            if (is_upper(c)) c = static_cast<char>(c - 'A' + 'a');
        for (char& c : upper)
            if (is_lower(c)) c = static_cast<char>(c - 'a' + 'A');
        set.mnemonics.push_back({std::move(lower), std::move(upper)});

        size_t first = end;
        while (first < line.size() && is_blank(static_cast<unsigned char>(line[first]))) ++first;
        OpcodeRow& entries = set.table[row];
        entries = {};
        for (size_t c = 0; c < ADDRESSING_MODES; ++c) {
            size_t start = first + FIELD_WIDTH * c;
            if (start >= line.size()) break;
            entries[c] = parse_field(line.c_str() + start);
        }
        ++row;
    }
    return true;
}

}  // namespace

const OpcodeTable& opcode_table()
{
    return asm_state().opcodes;
}

bool load_instruction_set_file(const std::string& path)
{
    // The file of the process's first run: data, not state of a run.
    static InstructionSet cached;
    if (cached.path != path) {
        InstructionSet set;
        if (!read_instruction_set(path, set)) return false;
        cached = std::move(set);
    }
    asm_state().opcodes = cached.table;
    for (size_t row = 0; row < cached.mnemonics.size(); ++row) {
        const auto& [lower, upper] = cached.mnemonics[row];
        // With case folding one record serves every spelling.
        if (symbol_case_folding()) {
            symbol_insert_keyword(upper, SymbolType::Mnemonic, static_cast<uint16_t>(row));
            continue;
        }
        symbol_insert(lower, SymbolType::Mnemonic, static_cast<uint16_t>(row));
        symbol_insert(upper, SymbolType::Mnemonic, static_cast<uint16_t>(row));
    }
    return true;
}

void load_instruction_set(const char* argv0)
{
    auto candidates = instruction_set_candidates(argv0);
    for (const std::string& path : candidates)
        if (load_instruction_set_file(path)) return;
    // Every place looked in, so that a program copied alone shows where its
    // file belongs.
    std::string places;
    for (const std::string& path : candidates) places += (places.empty() ? "" : ", ") + path;
    error_stream().print("open failure on data file %.*s (looked in %s)\n", int(DEFS_NAME.size()),
                         DEFS_NAME.data(), places.c_str());
    error_stream().flush();
    console().flush();
    throw RunEnded{1};
}

}  // namespace koral
