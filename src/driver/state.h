// The one global state of a run, shared by every subsystem.
#pragma once

#include <cstdint>
#include <string>

namespace koral {

struct Symbol;

// Operand classes; the names are printed in address-mode messages.
enum class OperandClass : uint8_t { Nul, Immediate, A, Rn, AtRi, C, Bit, Direct, Dptr };

struct AssemblerState {
    // per pass
    int pass_number = 0;
    bool final_pass = false;
    uint32_t line_number = 0;  // 32-bit: sources may pass 65,535 lines
    int macro_open_count = 0;
    int if_depth = 0;
    // per statement
    Symbol* current_label = nullptr;
    uint16_t statement_start = 0;
    // diagnostics
    uint32_t error_count = 0;  // 32-bit: 65,536 errors must not read as none
    bool line_has_error = false;
    std::string source_name;
    // operands
    uint16_t operand_register = 0;
    OperandClass first_operand_class = OperandClass::Nul;
    OperandClass second_operand_class = OperandClass::Nul;
    // evaluator flags
    bool undefined_used = false;
    bool bit_result = false;
    bool bit_complemented = false;
};

extern AssemblerState state;

}  // namespace koral
