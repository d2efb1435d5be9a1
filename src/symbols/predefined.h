// Built-in constants, bit names and register names.
#pragma once

namespace koral {

void register_character_names();
void register_register_names();

// --asm51 controls: $NOMOD51 removes the 8051 register and bit names (a
// register file defines them instead), $MOD51 enters the missing ones
// again, $MOD52 adds the 8052 timer-2 names too.
void remove_register_names();
void restore_register_names();
void add_8052_names();

}  // namespace koral
