// Macro definition, storage and expansion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lex/tokenizer.h"

namespace koral {

struct Symbol;

constexpr size_t MACRO_STORE_SIZE = 1000;
constexpr int MAX_MACROS = 50;
constexpr int MAX_MACRO_PARAMETERS = 49;      // also the most arguments read
constexpr int MAX_EXPANSION_DEPTH = 16;       // expansions active at once
constexpr uint32_t MAX_EXPANSIONS_PER_PASS = 100000;

extern bool recording_macro;

void record_macro_line(CharReader reader, int pass, uint32_t line_number,
                       std::string_view text);
void expand_macro(CharReader reader, Symbol* macro, int pass, uint32_t line_number,
                  std::string_view text);
void dump_macros();

// Nesting depth of the expansion being assembled (0 outside any).
int expansion_depth();

// Clears the per-pass expansion count; the driver calls it at each pass start.
void reset_macro_counters();

uint16_t directive_macro(uint16_t reader, uint16_t pass);
uint16_t directive_endm(uint16_t reader, uint16_t pass);

}  // namespace koral
