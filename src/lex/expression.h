// Expression evaluation: terms, unary operators and the binary operators
// that live in the symbol table as OPERATOR records.
#pragma once

#include <cstdint>

namespace koral {

uint16_t evaluate_expression();

// What the evaluator noticed while reading.
bool expression_used_undefined();  // in the last evaluate_expression
bool expression_is_bit();          // the last name was a BIT, or '.' made a bit
void clear_bit_result();
bool bit_complemented();           // a '/' stood before a term
void clear_bit_complemented();

// A label used before its definition is reported as undefined in pass 2
// only; the pass driver says which pass runs.
void evaluator_start_pass(int pass);

// Where '$' comes from: the location counter of the current segment.
void set_location_source(uint16_t (*location)());

// Back to the state before the first pass (a second run in one process).
void reset_evaluator();

void register_operators();       // . || && | ^ & == ... / %
void register_operator_words();  // OR XOR AND EQ ... DIV MOD (upper case only)

}  // namespace koral
