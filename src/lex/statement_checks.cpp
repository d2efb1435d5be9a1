#include "lex/statement_checks.h"

#include "lex/dialect.h"
#include "lex/tokenizer.h"
#include "output/messages.h"

namespace koral {

void report_byte_out_of_range()
{
    // One fault, one message: a value that has drawn a message already (a
    // string too long for a value) is not told again that it does not fit.
    if (dialect_rules().checks_byte_range && !line_has_error()) report_error("value out of range");
}

void report_text_after_statement()
{
    skip_blanks();
    // The caret points at the text.
    advance_over_word(0);
    report_error("unexpected text after the statement");
}

void check_statement_end_now()
{
    const int c = peek_after_blanks();
    if (c != 0 && c != ';') report_text_after_statement();
}

}  // namespace koral
