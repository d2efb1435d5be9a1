// Turns an opcode entry and its operand values into bytes; checks branches.
#pragma once

#include <cstdint>

namespace koral {

void encode_instruction(uint16_t address, uint8_t opcode, uint8_t length, uint16_t value1,
                        uint16_t value2, uint16_t reg);

// Generic JMP and CALL: choose the short or long form.
uint16_t assemble_jmp(uint16_t reader, uint16_t pass);
uint16_t assemble_call(uint16_t reader, uint16_t pass);

}  // namespace koral
