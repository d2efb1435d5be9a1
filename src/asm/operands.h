// Operand classification and the mapping of operand pairs to addressing modes.
#pragma once

#include <cstdint>
#include <string_view>

#include "asm/instruction_set.h"
#include "driver/state.h"
#include "lex/tokenizer.h"

namespace koral {

enum class AddressingMode : uint8_t {
    None = 0,
    A_Rn, A_Direct, A_AtRi, A_Data, Rn_A, Rn_Direct, Rn_Data, Direct_A, Direct_Rn,
    Direct_Direct, Direct_AtRi, Direct_Data, AtRi_A, AtRi_Direct, AtRi_Data, Dptr_Data,
    C_Bit, Bit_C, Rn, Direct, AtRi, A, Dptr, C, Bit, Bit_Direct,
};

std::string_view operand_class_name(OperandClass cls);

struct Operands {
    AddressingMode mode = AddressingMode::None;
    uint16_t value1 = 0;
    uint16_t value2 = 0;
};

Operands parse_operands(CharReader reader);

// The row's entry for the mode, or nullptr after reporting the mode error.
const OpcodeEntry* select_entry(const OpcodeRow& row, AddressingMode mode);

}  // namespace koral
