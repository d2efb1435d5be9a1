// Text definitions (DEFINE) and symbol aliases/removal (DUPSYM, UNDEF).
#pragma once

#include <cstdint>
#include <string>

#include "lex/tokenizer.h"

namespace koral {

extern bool definitions_present;

constexpr size_t MAX_SUBSTITUTED_LINE = 16384;

// Edits the line in place; the caller points the tokenizer at it again.
void substitute_definitions(CharReader reader, std::string& line);

uint16_t directive_define(uint16_t reader, uint16_t pass);
uint16_t directive_undef(uint16_t reader, uint16_t pass);
uint16_t directive_dupsym(uint16_t reader, uint16_t pass);

}  // namespace koral
