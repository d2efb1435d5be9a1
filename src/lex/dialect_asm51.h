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
    .nul_operator = true,
    .question_mark_names = true,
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
    .macro_language = MacroLanguage::Standard,
    .growing_tables = true,
};

}  // namespace koral
