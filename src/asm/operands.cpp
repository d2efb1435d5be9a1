#include "asm/operands.h"

#include "lex/expression.h"
#include "lex/tokenizer.h"
#include "listing/diagnostics.h"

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
// names of symbols); the character after it is left unread.
bool register_name_ends()
{
    bool ends = !is_alnum(next_char());
    if (ends) unget_char();
    return ends;
}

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
        int r = next_char();
        if (r == 'r' || r == 'R') {
            int digit = next_char();
            if ((digit == '0' || digit == '1') && register_name_ends())
                return {Class::AtRi, 0, false, static_cast<uint16_t>(digit - '0')};
        }
        break;
    }
    case 'A':
    case 'a':
        if (register_name_ends()) return {Class::A, 0, false};
        break;
    case 'C':
    case 'c':
        if (register_name_ends()) return {Class::C, 0, false};
        break;
    case 'D':
    case 'd': {
        unget_char();
        std::string_view word = readword();
        if (word == "dptr" || word == "DPTR") return {Class::Dptr, 0, false};
        break;
    }
    case 'R':
    case 'r': {
        int digit = next_char();
        if (digit >= '0' && digit <= '7' && register_name_ends())
            return {Class::Rn, 0, false, static_cast<uint16_t>(digit - '0')};
        break;
    }
    default:
        break;
    }
    reset_to_mark();
    uint16_t value = evaluate_expression();
    return {expression_is_bit() ? Class::Bit : Class::Direct, value, true};
}

}  // namespace

std::string_view operand_class_name(OperandClass cls)
{
    return CLASS_NAMES[static_cast<size_t>(cls)];
}

Operands parse_operands()
{
    Operands result;
    Operand first = classify_operand();
    Operand second;
    if (next_char() == ',') second = classify_operand();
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
