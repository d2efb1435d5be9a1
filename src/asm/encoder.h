// Turns an opcode entry and its operand values into bytes; checks branches.
#pragma once

#include <cstdint>

namespace koral {

struct Instruction {
    uint16_t address = 0;
    uint8_t opcode = 0;
    uint8_t length = 0;
    uint16_t value1 = 0;
    uint16_t value2 = 0;
    uint16_t reg = 0;           // added to the opcode of register forms
    bool complemented = false;  // a '/bit' operand (ANL/ORL C,/bit)
};

// Emits the instruction's bytes in pass 2; pass 1 only measures.
void encode_instruction(int pass, Instruction instruction);

// The opcodes of CJNE, which takes a third operand: its branch target.
constexpr bool is_cjne(uint8_t opcode)
{
    return opcode >= 0xB4 && opcode <= 0xBF;
}

// The generic JMP and CALL are directives (directives/handlers.h).

}  // namespace koral
