// koral's own language: names as written, koral's directive words, the
// character names predefined, DW low byte first.
#pragma once

#include "lex/dialect.h"

namespace koral {

inline constexpr SyntaxRules KORAL_SYNTAX{};

inline constexpr DialectRules KORAL_RULES{
    .name = "koral",
    .syntax = KORAL_SYNTAX,
    .directives = DirectiveFamily::Koral,
    .operators = OperatorTable::Koral,
    .character_names = true,
    .koral_constant = true,
    .dollar_controls = false,
    .c_comments = false,
    .end_stops_file = false,
    .suggests_asm51 = true,
    .source_extension_kept = false,
    .mpl = false,
    .mpl_keil_numbers = false,
    .sfr_statements = false,
    .checks_bit_numbers = false,
    .checks_byte_range = false,
    .generic_jumps = GenericJumps::LongForward,
    .nested_conditionals = false,
    .conditional_controls = false,
    .c_preprocessor = false,
    .macro_language = MacroLanguage::Koral,
    .growing_tables = false,
};

}  // namespace koral
