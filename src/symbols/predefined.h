// Built-in constants, bit names and register names.
#pragma once

namespace koral {

void register_character_names();
void register_register_names();

}  // namespace koral
