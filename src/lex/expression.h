// Expression evaluation: terms, unary operators and the binary operators
// that live in the symbol table as OPERATOR records.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace koral {

// One expression's value and what the evaluator noticed while reading it.
struct alignas(8) ExpressionValue {
    uint16_t value = 0;
    bool is_bit = false;          // the last name was a BIT, or '.' made a bit
    bool complemented = false;    // a '/' stood before a term (ANL C,/bit)
    bool used_undefined = false;  // a name not defined (yet) was used
};

ExpressionValue evaluate_expression();

// The values names had at the end of an earlier pass 1, keyed by
// forward_value_key: what a name not defined yet at some point of pass 1
// will be worth, as far as that pass knew (the sizing of generic jumps
// takes pass 1 again, asm/generic_jumps.h).
using ForwardValues = std::unordered_map<std::string, uint16_t>;
std::string forward_value_key(std::string_view name);

// The expression at the reading position again, each name not defined yet
// worth its value in forward; its messages are not shown (the evaluation
// before this one gave them). known: false when such a name is not there.
ExpressionValue evaluate_with_forward_values(const ForwardValues& forward, bool& known);

// A label used before its definition is reported as undefined in pass 2
// only; the pass driver says which pass runs.
void evaluator_start_pass(int pass);

void register_operators();       // . || && | ^ & == ... / %
void register_operator_words();  // OR XOR AND EQ ... DIV MOD (upper case only)

}  // namespace koral
