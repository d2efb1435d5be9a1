// The Intel ASM51 language (--asm51): names in any case, quoted strings,
// labels in any column, free names where koral reserves words, '$'
// controls, C comments, END ending the file, Intel's operator precedence.
#pragma once

#include "lex/dialect.h"

namespace koral {

inline constexpr SyntaxRules ASM51_SYNTAX{
    .fold_case = true,
    .quoted_strings = true,
    .equality_symbols = true,
    .not_takes_comparisons = true,
    .blanks_in_operands = true,
    .register_aliases = true,
    .numbers_as_bits = true,
    .labels_in_any_column = true,
    .mnemonics_in_column1 = true,
    .question_mark_names = true,
    .octal_q_suffix = true,
    .c_hex_prefix = true,
    .dollar_digit_separator = true,
    .unary_plus = true,
    .accumulator_bits = true,
    .checks_trailing_text = true,
    .nul_operator = true,
};

inline constexpr DialectRules ASM51_RULES{
    .name = "asm51",
    .syntax = ASM51_SYNTAX,
    .directives = DirectiveFamily::Asm51,
    .operators = OperatorTable::Intel,
    .character_names = false,
    .koral_constant = false,
    .dollar_controls = true,
    .c_comments = true,
    .end_stops_file = true,
    .suggests_asm51 = false,
    .source_extension_kept = true,
    .mpl = true,
    .mpl_keil_numbers = false,
    .sfr_statements = true,
    .checks_bit_numbers = true,
    .checks_byte_range = true,
    .generic_jumps = GenericJumps::LongForward,
    .nested_conditionals = true,
    .conditional_controls = true,
    .c_preprocessor = true,
    .macro_language = MacroLanguage::Standard,
    .growing_tables = true,
};

// Keil's A51 and MCU 8051 IDE (--a51): ASM51 in everything but two rules
// that change bytes, Keil's operator precedence and the shortest generic
// JMP and CALL for targets further on too. Made from the ASM51 table, so
// that every ASM51 rule holds here as well; the syntax is ASM51's own
// object, so the readers have no third instance.
inline constexpr DialectRules A51_RULES = [] {
    DialectRules rules = ASM51_RULES;
    rules.name = "a51";
    rules.operators = OperatorTable::Keil;
    rules.generic_jumps = GenericJumps::Shortest;
    // Keil's MPL writes its values in decimal and reads Keil's numbers.
    rules.mpl_keil_numbers = true;
    return rules;
}();

}  // namespace koral
