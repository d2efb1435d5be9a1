// Intel-style numeric literals and character escapes.
#pragma once

#include <cstdint>
#include <string_view>

namespace koral {

// The base of numbers without a suffix: 10 until BASE changes it; never
// reset between the passes.
uint16_t default_base();
void set_default_base(uint16_t base);

uint16_t parse_number(std::string_view word);
int escape_character(int c);

}  // namespace koral
