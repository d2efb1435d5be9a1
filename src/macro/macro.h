// Macro definition, storage and expansion.
#pragma once

#include <cstdint>
#include <string_view>

#include "lex/tokenizer.h"

namespace koral {

struct Symbol;

extern bool recording_macro;

void record_macro_line(CharReader reader, int pass, uint32_t line_number,
                       std::string_view text);
void expand_macro(CharReader reader, Symbol* macro, int pass, uint32_t line_number,
                  std::string_view text);
void dump_macros();

// Nesting depth of the expansion being assembled (0 outside any).
int expansion_depth();

uint16_t directive_macro(uint16_t reader, uint16_t pass);
uint16_t directive_endm(uint16_t reader, uint16_t pass);

}  // namespace koral
