#include "asm/operands.h"

#include "lex/expression.h"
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
};

// A register name ends where no letter or digit follows ("A1" or "R10" are
// names of symbols); the character after it is left unread.
bool register_name_ends(CharReader reader)
{
    bool ends = !is_alnum(next_char(reader));
    if (ends) unget_char();
    return ends;
}

Operand classify_operand(CharReader reader)
{
    state.bit_result = false;
    skip_blanks(reader);
    mark_position();
    int c = next_char(reader);
    if (c == 0 || c == ';') {
        report_error("expression expected");
        return {};
    }
    if (c == '#') return {Class::Immediate, evaluate_expression(reader), true};
    switch (c) {
    case '@': {
        int r = next_char(reader);
        if (r == 'r' || r == 'R') {
            int digit = next_char(reader);
            if ((digit == '0' || digit == '1') && register_name_ends(reader)) {
                state.operand_register = static_cast<uint16_t>(digit - '0');
                return {Class::AtRi, 0, false};
            }
        }
        break;
    }
    case 'A':
    case 'a':
        if (register_name_ends(reader)) return {Class::A, 0, false};
        break;
    case 'C':
    case 'c':
        if (register_name_ends(reader)) return {Class::C, 0, false};
        break;
    case 'D':
    case 'd': {
        unget_char();
        std::string_view word = readword(reader);
        if (word == "dptr" || word == "DPTR") return {Class::Dptr, 0, false};
        break;
    }
    case 'R':
    case 'r': {
        int digit = next_char(reader);
        if (digit >= '0' && digit <= '7' && register_name_ends(reader)) {
            state.operand_register = static_cast<uint16_t>(digit - '0');
            return {Class::Rn, 0, false};
        }
        break;
    }
    default:
        break;
    }
    reset_to_mark();
    uint16_t value = evaluate_expression(reader);
    return {state.bit_result ? Class::Bit : Class::Direct, value, true};
}

}  // namespace

std::string_view operand_class_name(OperandClass cls)
{
    return CLASS_NAMES[static_cast<size_t>(cls)];
}

Operands parse_operands(CharReader reader)
{
    state.operand_register = 0;
    Operands result;
    Operand first = classify_operand(reader);
    state.first_operand_class = first.cls;
    Operand second;
    if (next_char(reader) == ',') second = classify_operand(reader);
    state.second_operand_class = second.cls;
    result.mode = MODE_TABLE[static_cast<size_t>(index_of(first.cls, second.cls))];
    if (first.has_value)
        result.value1 = first.value;
    else if (second.has_value)
        result.value1 = second.value;
    if (second.has_value) result.value2 = second.value;
    return result;
}

const OpcodeEntry* select_entry(const OpcodeRow& row, AddressingMode mode)
{
    std::string_view first = operand_class_name(state.first_operand_class);
    std::string_view second = operand_class_name(state.second_operand_class);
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
