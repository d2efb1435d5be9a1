// Intel-style numeric literals and character escapes.
#pragma once

#include <cstdint>
#include <string_view>

namespace koral {

extern uint16_t default_base;  // set by BASE, never reset between passes

uint16_t parse_number(std::string_view word);
int escape_character(int c);

}  // namespace koral
