// The shortest generic JMP and CALL, for targets further on too (the
// languages whose rule is GenericJumps::Shortest): JMP becomes SJMP when
// the target is within -128..+127 of the next instruction, else AJMP when
// it lies in the next instruction's 2 KB block, else LJMP; CALL becomes
// ACALL or LCALL by the 2 KB rule.
//
// A target further on has no value in pass 1, so pass 1 is taken again
// (driver/jump_rounds.h): the first round gives such a jump two bytes, each
// later one sizes it by the values the round before ended with, and a jump
// made long stays long. Once a round sizes every jump as the one before
// did, the addresses are those of that round, so the values it looked at
// were right; pass 2 takes each jump's size from that last round.
#pragma once

#include <cstdint>
#include <vector>

#include "lex/expression.h"

namespace koral {

struct Statement;

enum class GenericKind : uint8_t { Jump, Call };

// The size (2 or 3) of the generic jump at location whose operand result
// the statement's operands gave: decided in pass 1, taken up again in
// pass 2.
uint8_t generic_jump_size(int pass, Statement& statement, GenericKind kind, uint16_t location,
                          const ExpressionValue& result);

// The opcode of a two-byte JMP at location to target: SJMP when it
// reaches, else AJMP.
uint8_t short_jump_opcode(uint16_t location, uint16_t target);

// The numbering starts again with each pass; pass 1 sizes anew.
void generic_jumps_start_pass(int pass);

// Whether the last pass 1 sized a jump to a target further on without its
// value, and each generic jump's size in it.
bool generic_jumps_guessed();
const std::vector<uint8_t>& generic_jump_sizes();

// The next pass 1 sizes targets further on by forward's values; with
// last_resort it gives them the long form instead.
void generic_jumps_look_ahead(ForwardValues forward, bool last_resort);

}  // namespace koral
