// The checks some languages make where koral's own language lets a
// statement pass: a value too large for its byte, and text after the end
// of a statement. Each asks its rule by name (lex/dialect.h), and only
// once the cheap test has found a fault, so the default language pays
// nothing for them.
#pragma once

#include <cstdint>

#include "lex/dialect.h"
#include "lex/tokenizer.h"

namespace koral {

// Whether a value fits a byte operand: its high byte is 00H or FFH, so
// that -1 (0FFFFH) and NOT 5 (0FFFAH) fit and 300 does not.
constexpr bool fits_byte(uint16_t value)
{
    return static_cast<uint16_t>(value + 0x100) < 0x200;
}

// "value out of range", where the language checks byte values, unless the
// statement has drawn a message already; the caller still places the low
// byte.
[[gnu::cold]] void report_byte_out_of_range();

// "unexpected text after the statement", the caret at the next character
// left unread.
[[gnu::cold]] void report_text_after_statement();

// Where the language checks it (SyntaxRules::checks_trailing_text):
// whatever the tokenizer has left unread on the statement must be blanks
// or a comment. Reads nothing otherwise.
void check_statement_end_now();

// The next character after blanks, left unread; 0 at the end of the line.
// A look at the text, cheaper than stepping the reader over the blanks.
inline int peek_after_blanks()
{
    const char* p = unread_text();
    while (is_inline_blank(static_cast<unsigned char>(*p))) ++p;
    return *p == '\n' ? 0 : static_cast<unsigned char>(*p);
}

inline void check_statement_end()
{
    // Most statements end the line: that is one look.
    if (syntax_rules().checks_trailing_text && *unread_text() != '\n') [[unlikely]]
        check_statement_end_now();
}

}  // namespace koral
