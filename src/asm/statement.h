// One statement: skip test, comment, label, dispatch by statement word.
#pragma once

#include <cstdint>
#include <string_view>

#include "lex/tokenizer.h"

namespace koral {

void process_statement(CharReader reader, int pass, uint32_t line_number,
                       std::string_view text);

bool line_is_skipped(std::string_view first_word);

// A comment or blank line of the source, handled without the tokenizer (most
// lines of a large source are such lines). False when the line is anything
// else, or needs the full statement processor; then nothing was done.
bool handle_comment_line(std::string_view line, uint32_t line_number);

}  // namespace koral
