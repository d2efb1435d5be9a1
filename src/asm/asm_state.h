// The instruction assembly's part of a run: the opcode table read from
// 8051.defs, and the sizing of generic JMP and CALL. The run owns it
// (driver/run_state.h); only asm/ reads it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "asm/instruction_set.h"
#include "lex/expression.h"

namespace koral {

// Where generic jumps take their shortest form (asm/generic_jumps.h). Kept
// across the rounds of pass 1: a round is the source read again from the
// state before pass 1, and only these carry over.
struct GenericJumpSizing {
    // Each generic jump's size in the last pass 1, by its number: generic
    // jumps are numbered in the order they are assembled, which is the same
    // in every pass.
    std::vector<uint8_t> sizes;
    // Made long by an earlier round: sizes only grow, so the rounds end.
    std::vector<bool> long_form;
    uint32_t next = 0;  // the number of the next generic jump in this pass
    // A target further on was sized without knowing its value (the first
    // round): another round must look.
    bool guessed = false;
    // The values names had at the end of the round before; none in the
    // first round. Behind a pointer: the run's state is made without
    // allocating.
    std::unique_ptr<const ForwardValues> forward;
    // The last resort of a round that would not settle: every target
    // further on takes the long form.
    bool forward_long = false;
};

struct AsmState {
    OpcodeTable opcodes{};
    GenericJumpSizing generic_jumps;
};

AsmState& asm_state();

}  // namespace koral
