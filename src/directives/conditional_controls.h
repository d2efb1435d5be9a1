// The conditional controls of ASM51 ($SET, $RESET, $IF, $ELSEIF, $ELSE,
// $ENDIF): they test control names, never the source's symbols, and their
// blocks nest with the IF blocks of the assembler.
#pragma once

#include <cstdint>
#include <string_view>

namespace koral {

// The value $SET gives a name without one: true, all bits set.
constexpr uint16_t CONTROL_TRUE = 0xFFFF;

// A name given on the command line (--define), set in every pass.
void set_command_line_control(std::string_view name, uint16_t value);
// The start of each pass: only the command line's names are set.
void reset_control_names();
// The value of a control name: 0 when it was never set.
uint16_t control_value(std::string_view name);

// Each reads its argument from the tokenizer, after the control's name:
// $SET and $RESET the bracketed list, the bracket already read; $IF and
// $ELSEIF the rest of the line.
void control_set(bool reset);
void control_if();
void control_elseif();
void control_else();
void control_endif();

}  // namespace koral
