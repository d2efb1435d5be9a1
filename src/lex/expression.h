// Expression evaluation: terms, unary operators and the binary operators
// that live in the symbol table as OPERATOR records.
#pragma once

#include <cstdint>

#include "lex/tokenizer.h"

namespace koral {

uint16_t evaluate_expression(CharReader reader);
bool expression_used_undefined();

void register_operators();       // . || && | ^ & == ... / %
void register_operator_words();  // OR XOR AND EQ ... DIV MOD (upper case only)

}  // namespace koral
