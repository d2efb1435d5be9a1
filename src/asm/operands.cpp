#include "asm/operands.h"

#include "lex/dialects.h"
#include "lex/expression.h"
#include "lex/tokenizer.h"
#include "output/messages.h"
#include "symbols/symbol_table.h"

namespace koral {

namespace {

constexpr int CLASS_COUNT = 9;

constexpr std::string_view CLASS_NAMES[CLASS_COUNT] = {"NUL", "#",   "A", "Rn",  "@Ri",
                                                       "C",   "bit", "d", "DPTR"};

using Mode = AddressingMode;
using Class = OperandClass;

constexpr int index_of(Class first, Class second)
{
    return static_cast<int>(first) * CLASS_COUNT + static_cast<int>(second);
}

// The 9 x 9 table from (first class, second class) to addressing mode;
// pairs not listed form no mode.
constexpr std::array<Mode, CLASS_COUNT * CLASS_COUNT> build_mode_table()
{
    std::array<Mode, CLASS_COUNT * CLASS_COUNT> t{};
    struct Pair {
        Class first, second;
        Mode mode;
    };
    constexpr Pair pairs[] = {
        {Class::A, Class::Rn, Mode::A_Rn},
        {Class::A, Class::Direct, Mode::A_Direct},
        {Class::A, Class::AtRi, Mode::A_AtRi},
        {Class::A, Class::Immediate, Mode::A_Data},
        {Class::Rn, Class::A, Mode::Rn_A},
        {Class::Rn, Class::Direct, Mode::Rn_Direct},
        {Class::Rn, Class::Immediate, Mode::Rn_Data},
        {Class::Direct, Class::A, Mode::Direct_A},
        {Class::Direct, Class::Rn, Mode::Direct_Rn},
        {Class::Direct, Class::Direct, Mode::Direct_Direct},
        {Class::Direct, Class::AtRi, Mode::Direct_AtRi},
        {Class::Direct, Class::Immediate, Mode::Direct_Data},
        {Class::AtRi, Class::A, Mode::AtRi_A},
        {Class::AtRi, Class::Direct, Mode::AtRi_Direct},
        {Class::AtRi, Class::Immediate, Mode::AtRi_Data},
        {Class::Dptr, Class::Immediate, Mode::Dptr_Data},
        {Class::C, Class::Bit, Mode::C_Bit},
        {Class::Bit, Class::C, Mode::Bit_C},
        {Class::Rn, Class::Nul, Mode::Rn},
        {Class::Direct, Class::Nul, Mode::Direct},
        {Class::AtRi, Class::Nul, Mode::AtRi},
        {Class::A, Class::Nul, Mode::A},
        {Class::Dptr, Class::Nul, Mode::Dptr},
        {Class::C, Class::Nul, Mode::C},
        {Class::Bit, Class::Nul, Mode::Bit},
        {Class::Bit, Class::Direct, Mode::Bit_Direct},
    };
    for (const Pair& p : pairs) t[static_cast<size_t>(index_of(p.first, p.second))] = p.mode;
    return t;
}

constexpr auto MODE_TABLE = build_mode_table();

struct Operand {
    Class cls = Class::Nul;
    uint16_t value = 0;
    bool has_value = false;
    uint16_t reg = 0;
    bool complemented = false;
};

// An expression operand: a bit address when the expression made one.
Operand expression_operand()
{
    const ExpressionValue result = evaluate_expression();
    return {result.is_bit ? Class::Bit : Class::Direct, result.value, true, 0, result.complemented};
}

// A register name ends where no letter or digit follows ("A1" or "R10" are
// names of symbols).
bool ends_name(char c)
{
    return !is_alnum(static_cast<unsigned char>(c));
}

bool is_letter_of(char c, char upper)
{
    return c == upper || c == upper - 'A' + 'a';
}

// The cases both dialects share at the start of an operand: its end, a
// comment or '#'. True when the operand is decided.
bool classify_start(char c, Operand& operand)
{
    switch (c) {
    case '\0':
    case '\n':
        report_error("expression expected");
        operand = {};
        return true;
    case ';':
        advance_over(1);
        report_error("expression expected");
        operand = {};
        return true;
    case '#': {
        advance_over(1);
        const ExpressionValue result = evaluate_expression();
        operand = {Class::Immediate, result.value, true, 0, result.complemented};
        return true;
    }
    default:
        return false;
    }
}

// A, C or R0-R7 at p, the name ending where ends says: the operand, with
// the reader stepped over it, or false.
bool classify_plain_register(const char* p, bool (*ends)(char), Operand& operand)
{
    if (is_letter_of(p[0], 'A') && ends(p[1])) {
        advance_over(1);
        operand = {Class::A, 0, false};
        return true;
    }
    if (is_letter_of(p[0], 'C') && ends(p[1])) {
        advance_over(1);
        operand = {Class::C, 0, false};
        return true;
    }
    if (is_letter_of(p[0], 'R') && p[1] >= '0' && p[1] <= '7' && ends(p[2])) {
        advance_over(2);
        operand = {Class::Rn, 0, false, static_cast<uint16_t>(p[1] - '0')};
        return true;
    }
    return false;
}

// The register operands are recognised by looking at the text; anything
// else is an expression, read from where the operand starts.
Operand classify_operand()
{
    skip_blanks();
    const char* p = unread_text();
    const char c = p[0];
    Operand operand;
    if (classify_start(c, operand) || classify_plain_register(p, ends_name, operand))
        return operand;
    if (c == '@' && is_letter_of(p[1], 'R') && (p[2] == '0' || p[2] == '1') && ends_name(p[3])) {
        advance_over(3);
        return {Class::AtRi, 0, false, static_cast<uint16_t>(p[2] - '0')};
    }
    // Read as a word: DPTR ends only where a word does, and the blanks after
    // it are skipped as after any word. Compared a character at a time: the
    // line may end after any.
    const bool dptr = (c == 'D' && p[1] == 'P' && p[2] == 'T' && p[3] == 'R') ||
                      (c == 'd' && p[1] == 'p' && p[2] == 't' && p[3] == 'r');
    if (dptr && !is_word_char(static_cast<unsigned char>(p[4]))) {
        advance_over_word(4);
        skip_blanks();
        return {Class::Dptr, 0, false};
    }
    return expression_operand();
}

// Where blanks may stand in operands (before the comma, inside "@ R0"), a
// register name ends where no name character follows, "_" and "$" included
// (C_FLAG, R0_SAVE are names), and "?" where names hold it (A?1).
bool ends_spaced_name(char c)
{
    return !word_characters()[static_cast<unsigned char>(c)];
}

// After an A operand: whether a '.' follows, blanks allowed before it.
// Then A is no accumulator operand: A.3 is the bit ACC.3, which the
// evaluator reads. Most A operands are followed by the comma or the end:
// one look.
bool dot_follows(const char* p)
{
    if (p[0] == '.') return true;
    if (!is_inline_blank(static_cast<unsigned char>(p[0]))) return false;
    size_t n = 1;
    while (is_inline_blank(static_cast<unsigned char>(p[n]))) ++n;
    return p[n] == '.';
}

// Blanks skipped by looking at the text, as the register tests do. Asked
// for every operand: kept inline whatever the optimiser weighs elsewhere.
[[gnu::always_inline]] inline void skip_operand_blanks()
{
    const char* p = unread_text();
    size_t n = 0;
    while (p[n] == ' ' || p[n] == '\t') ++n;
    if (n != 0) advance_over(n);
}

bool is_dptr(const char* p)
{
    return is_letter_of(p[0], 'D') && is_letter_of(p[1], 'P') && is_letter_of(p[2], 'T') &&
           is_letter_of(p[3], 'R') && ends_spaced_name(p[4]);
}

// A name that EQU gave to a register, standing alone as the operand; the
// reader is left after it when it is one.
const Symbol* register_alias()
{
    if (!register_aliases_exist()) return nullptr;
    const size_t start = reading_position().offset;
    const Symbol* symbol = symbol_lookup(readword());
    if (symbol && symbol->type == SymbolType::Register) {
        int c = skip_blanks();
        if (c == 0 || c == ',' || c == ';') return symbol;
    }
    set_position(start);
    return nullptr;
}

// The operand reader where blanks may stand inside operands.
template <const SyntaxRules& S>
Operand classify_spaced_operand()
{
    skip_operand_blanks();
    const char* p = unread_text();
    const char c = p[0];
    Operand operand;
    if (classify_start(c, operand)) return operand;
    if (classify_plain_register(p, ends_spaced_name, operand)) {
        if constexpr (S.accumulator_bits) {
            if (operand.cls == Class::A && dot_follows(p + 1)) {
                set_position(static_cast<size_t>(p - current_text()));
                return expression_operand();
            }
        }
        return operand;
    }
    if (c == '@') {
        const size_t at = reading_position().offset;
        advance_over(1);
        skip_operand_blanks();
        const char* q = unread_text();
        if (is_letter_of(q[0], 'R') && (q[1] == '0' || q[1] == '1') && ends_spaced_name(q[2])) {
            advance_over(2);
            return {Class::AtRi, 0, false, static_cast<uint16_t>(q[1] - '0')};
        }
        if constexpr (S.register_aliases) {
            const Symbol* alias = register_alias();
            if (alias && alias->value <= 1) return {Class::AtRi, 0, false, alias->value};
            if (alias) {
                report_error("'%s' is no pointer register: only R0 and R1 follow '@'",
                             alias->name.c_str());
                return {};
            }
        }
        set_position(at);
    }
    if (is_dptr(p)) {
        advance_over_word(4);
        return {Class::Dptr, 0, false};
    }
    if constexpr (S.register_aliases) {
        if (is_letter(static_cast<unsigned char>(c)) || c == '_' ||
            (S.question_mark_names && c == '?')) {
            if (const Symbol* alias = register_alias()) {
                if (alias->value == REGISTER_A) return {Class::A, 0, false};
                return {Class::Rn, 0, false, alias->value};
            }
        }
    }
    return expression_operand();
}

template <const SyntaxRules& S>
Operand read_operand()
{
    if constexpr (S.blanks_in_operands)
        return classify_spaced_operand<S>();
    else
        return classify_operand();
}

template <const SyntaxRules& S>
Operands parse_operands_of()
{
    Operands result;
    Operand first = read_operand<S>();
    Operand second;
    // Blanks may stand before the comma after a register too.
    if constexpr (S.blanks_in_operands) skip_operand_blanks();
    const int after_first = next_char();
    if (after_first == ',') second = read_operand<S>();
    // What follows a single operand stays unread for the end check.
    if constexpr (S.checks_trailing_text) {
        if (after_first != ',') unget_char();
    }
    if constexpr (S.numbers_as_bits) {
        // Beside the carry a plain number or constant is a bit address:
        // MOV C,17H, MOV 17H,C, ANL C,/20H.
        if (first.cls == Class::C && second.cls == Class::Direct) second.cls = Class::Bit;
        if (first.cls == Class::Direct && second.cls == Class::C) first.cls = Class::Bit;
    }
    result.first = first.cls;
    result.second = second.cls;
    result.complemented = first.complemented | second.complemented;
    // The last register operand read gives the register number.
    result.reg = second.cls == Class::Rn || second.cls == Class::AtRi ? second.reg : first.reg;
    result.mode = MODE_TABLE[static_cast<size_t>(index_of(first.cls, second.cls))];
    if (first.has_value)
        result.value1 = first.value;
    else if (second.has_value)
        result.value1 = second.value;
    if (second.has_value) result.value2 = second.value;
    return result;
}

}  // namespace

std::string_view operand_class_name(OperandClass cls)
{
    return CLASS_NAMES[static_cast<size_t>(cls)];
}

Operands parse_operands()
{
    return with_syntax([]<const SyntaxRules& S>() { return parse_operands_of<S>(); });
}

namespace {

// The operand classes are named only for the message.
[[gnu::cold, gnu::noinline]] void report_address_mode(const Operands& operands, bool for_mnemonic)
{
    std::string_view first = operand_class_name(operands.first);
    std::string_view second = operand_class_name(operands.second);
    if (for_mnemonic)
        report_error("Invalid Address Mode %.*s,%.*s for mnemonic", int(first.size()),
                     first.data(), int(second.size()), second.data());
    else
        report_error("Invalid Address Mode %.*s,%.*s", int(first.size()), first.data(),
                     int(second.size()), second.data());
}

}  // namespace

const OpcodeEntry* select_entry(const OpcodeRow& row, const Operands& operands)
{
    const AddressingMode mode = operands.mode;
    if (mode == AddressingMode::None) {
        report_address_mode(operands, false);
        return nullptr;
    }
    const OpcodeEntry& entry = row[static_cast<size_t>(mode)];
    if (entry.opcode == 0) {
        report_address_mode(operands, true);
        return nullptr;
    }
    return &entry;
}

}  // namespace koral
