#include "asm/operands.h"

#include "lex/dialect.h"
#include "lex/expression.h"
#include "lex/tokenizer.h"
#include "listing/diagnostics.h"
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
};

// A register name ends where no letter or digit follows ("A1" or "R10" are
// names of symbols); the character after it is left unread. In ASM51 "_"
// and "$" continue a name too (C_FLAG, R0_SAVE), and blanks may stand
// before the comma, so the next non-blank character is left pending.
template <Dialect D>
bool register_name_ends()
{
    if constexpr (D == Dialect::Asm51) {
        bool ends = !is_word_char(next_char());
        if (ends) {
            unget_char();
            skip_blanks();
        }
        return ends;
    } else {
        bool ends = !is_alnum(next_char());
        if (ends) unget_char();
        return ends;
    }
}

bool is_dptr(std::string_view word)
{
    if (word.size() != 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        char c = word[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != "DPTR"[i]) return false;
    }
    return true;
}

// ASM51: a name that EQU gave to a register, standing alone as the operand.
// Leaves the reader after it when it is one.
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

template <Dialect D>
Operand classify_operand()
{
    clear_bit_result();
    skip_blanks();
    mark_position();
    int c = next_char();
    if (c == 0 || c == ';') {
        report_error("expression expected");
        return {};
    }
    if (c == '#') return {Class::Immediate, evaluate_expression(), true};
    switch (c) {
    case '@': {
        if constexpr (D == Dialect::Asm51) {
            skip_blanks();
            const size_t name_start = reading_position().offset;
            int r = next_char();
            if (r == 'r' || r == 'R') {
                int digit = next_char();
                if ((digit == '0' || digit == '1') && register_name_ends<D>())
                    return {Class::AtRi, 0, false, static_cast<uint16_t>(digit - '0')};
            }
            set_position(name_start);
            const Symbol* alias = register_alias();
            if (alias && alias->value <= 1) return {Class::AtRi, 0, false, alias->value};
        } else {
            int r = next_char();
            if (r == 'r' || r == 'R') {
                int digit = next_char();
                if ((digit == '0' || digit == '1') && register_name_ends<D>())
                    return {Class::AtRi, 0, false, static_cast<uint16_t>(digit - '0')};
            }
        }
        break;
    }
    case 'A':
    case 'a':
        if (register_name_ends<D>()) return {Class::A, 0, false};
        break;
    case 'C':
    case 'c':
        if (register_name_ends<D>()) return {Class::C, 0, false};
        break;
    case 'D':
    case 'd': {
        unget_char();
        std::string_view word = readword();
        if constexpr (D == Dialect::Asm51) {
            if (is_dptr(word)) return {Class::Dptr, 0, false};
        } else {
            if (word == "dptr" || word == "DPTR") return {Class::Dptr, 0, false};
        }
        break;
    }
    case 'R':
    case 'r': {
        int digit = next_char();
        if (digit >= '0' && digit <= '7' && register_name_ends<D>())
            return {Class::Rn, 0, false, static_cast<uint16_t>(digit - '0')};
        break;
    }
    default:
        break;
    }
    reset_to_mark();
    if constexpr (D == Dialect::Asm51) {
        if (is_letter(c) || c == '_') {
            if (const Symbol* alias = register_alias()) {
                if (alias->value == REGISTER_A) return {Class::A, 0, false};
                return {Class::Rn, 0, false, alias->value};
            }
        }
    }
    uint16_t value = evaluate_expression();
    return {expression_is_bit() ? Class::Bit : Class::Direct, value, true};
}

template <Dialect D>
Operands parse_operands_of()
{
    Operands result;
    Operand first = classify_operand<D>();
    Operand second;
    if (next_char() == ',') second = classify_operand<D>();
    if constexpr (D == Dialect::Asm51) {
        // Beside the carry a plain number or constant is a bit address:
        // MOV C,17H, MOV 17H,C, ANL C,/20H.
        if (first.cls == Class::C && second.cls == Class::Direct) second.cls = Class::Bit;
        if (first.cls == Class::Direct && second.cls == Class::C) first.cls = Class::Bit;
    }
    result.first = first.cls;
    result.second = second.cls;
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
    return asm51_mode() ? parse_operands_of<Dialect::Asm51>() : parse_operands_of<Dialect::Koral>();
}

const OpcodeEntry* select_entry(const OpcodeRow& row, const Operands& operands)
{
    const AddressingMode mode = operands.mode;
    std::string_view first = operand_class_name(operands.first);
    std::string_view second = operand_class_name(operands.second);
    if (mode == AddressingMode::None) {
        report_error("Invalid Address Mode %.*s,%.*s", int(first.size()), first.data(),
                     int(second.size()), second.data());
        return nullptr;
    }
    const OpcodeEntry& entry = row[static_cast<size_t>(mode)];
    if (entry.opcode == 0) {
        report_error("Invalid Address Mode %.*s,%.*s for mnemonic", int(first.size()),
                     first.data(), int(second.size()), second.data());
        return nullptr;
    }
    return &entry;
}

}  // namespace koral
