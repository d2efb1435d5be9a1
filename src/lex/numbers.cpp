#include "lex/numbers.h"

#include "lex/tokenizer.h"
#include "listing/diagnostics.h"

namespace koral {

namespace {

uint16_t number_base = 10;

constexpr size_t NUMBER_MAX_DIGITS = 49;

// The value of a letter or digit; -1 for any other character, which ends a
// number in every base (a base above 99 must not turn '_' into a digit).
int digit_value(int c)
{
    if (is_digit(c)) return c - '0';
    if (is_upper(c)) return c - 'A' + 10;
    if (is_lower(c)) return c - 'a' + 10;
    return -1;
}

int suffix_base(int c)
{
    switch (c) {
    case 'B': case 'b': return 2;
    case 'O': case 'o': return 8;
    case 'D': case 'd': case 'T': case 't': return 10;
    case 'H': case 'h': return 16;
    default: return 0;
    }
}

}  // namespace

uint16_t parse_number(std::string_view word)
{
    if (word.size() > NUMBER_MAX_DIGITS) {
        report_error("number has too many digits");
        return 0xFFFF;
    }
    if (word.empty()) {
        report_error("number expected");
        return 0xFFFF;
    }
    int last = static_cast<unsigned char>(word.back());
    unsigned base = static_cast<unsigned>(suffix_base(last));
    if (base != 0) {
        word.remove_suffix(1);
    } else {
        base = number_base;
        if (!is_digit(last)) report_error("character '%c' found while reading number base", last);
    }
    uint16_t value = 0;
    for (size_t i = 0; i < word.size(); ++i) {
        int c = static_cast<unsigned char>(word[i]);
        int digit = digit_value(c);
        if (digit < 0 || static_cast<unsigned>(digit) >= base) {
            report_error("character '%c' found while reading number", c);
            return 0xFFFF;
        }
        value = static_cast<uint16_t>(value * base + static_cast<unsigned>(digit));
    }
    return value;
}

uint16_t default_base()
{
    return number_base;
}

void set_default_base(uint16_t base)
{
    number_base = base;
}

int escape_character(int c)
{
    switch (c) {
    case '0': return 0;
    case '\\': return 92;
    case 'f': case 'F': return 12;
    case 'n': case 'N': return 10;
    case 'r': case 'R': return 13;
    case 's': case 'S': return 32;
    case 't': case 'T': return 9;
    default: return c;
    }
}

}  // namespace koral
