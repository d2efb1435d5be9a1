// One statement: skip test, comment, label, dispatch by statement word.
#pragma once

#include <cstdint>
#include <string_view>

#include "lex/tokenizer.h"

namespace koral {

void process_statement(CharReader reader, int pass, uint32_t line_number,
                       std::string_view text);

bool line_is_skipped(std::string_view first_word);

}  // namespace koral
