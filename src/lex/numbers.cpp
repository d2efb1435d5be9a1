#include "lex/numbers.h"

#include <array>

#include "lex/dialect.h"
#include "lex/lex_state.h"
#include "lex/tokenizer.h"
#include "output/messages.h"

namespace koral {

namespace {

constexpr size_t NUMBER_MAX_DIGITS = 49;

constexpr uint8_t NOT_A_DIGIT = 0xFF;

// The value of each letter or digit; NOT_A_DIGIT for any other character,
// which ends a number in every base (a base above 99 must not turn '_'
// into a digit). One lookup per character: most terms are numbers.
constexpr std::array<uint8_t, 256> DIGIT_VALUES = [] {
    std::array<uint8_t, 256> t{};
    t.fill(NOT_A_DIGIT);
    for (int c = '0'; c <= '9'; ++c) t[static_cast<size_t>(c)] = static_cast<uint8_t>(c - '0');
    for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<size_t>(c)] = static_cast<uint8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'z'; ++c) t[static_cast<size_t>(c)] = static_cast<uint8_t>(c - 'a' + 10);
    return t;
}();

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

// A digit separator: '$' with a digit of the number on either side.
bool is_separator(std::string_view digits, size_t i)
{
    return digits[i] == '$' && i > 0 && i + 1 < digits.size() && digits[i - 1] != '$' &&
           digits[i + 1] != '$';
}

// The number forms some languages add to the Intel suffixes: C's 0x
// prefix, the Q suffix for octal and '$' between digits (0x1F, 17Q,
// 1111$0000B). Reached only from the plain reader's error paths, so a
// plain number costs nothing more; it reports what the plain reader
// would have, in the same words.
[[gnu::cold, gnu::noinline]] uint16_t number_of_further_forms(std::string_view word)
{
    const SyntaxRules& syntax = syntax_rules();
    unsigned base = 0;
    std::string_view digits = word;
    if (syntax.c_hex_prefix && word.size() >= 2 && word[0] == '0' &&
        (word[1] == 'x' || word[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
        if (digits.empty()) {
            report_error("number expected");
            return 0xFFFF;
        }
    } else {
        const int last = static_cast<unsigned char>(word.back());
        base = static_cast<unsigned>(suffix_base(last));
        if (base == 0 && syntax.octal_q_suffix && (last == 'Q' || last == 'q')) base = 8;
        if (base != 0) {
            digits.remove_suffix(1);
        } else {
            base = lex_state().number_base;
            if (!is_digit(last))
                report_error("character '%c' found while reading number base", last);
        }
    }
    uint16_t value = 0;
    for (size_t i = 0; i < digits.size(); ++i) {
        const int c = static_cast<unsigned char>(digits[i]);
        if (syntax.dollar_digit_separator && is_separator(digits, i)) continue;
        const unsigned digit = DIGIT_VALUES[static_cast<size_t>(c)];
        if (digit == NOT_A_DIGIT || digit >= base) {
            report_error("character '%c' found while reading number", c);
            return 0xFFFF;
        }
        value = static_cast<uint16_t>(value * base + digit);
    }
    return value;
}

bool has_further_number_forms()
{
    const SyntaxRules& syntax = syntax_rules();
    return syntax.c_hex_prefix || syntax.octal_q_suffix || syntax.dollar_digit_separator;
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
    const std::string_view whole = word;
    int last = static_cast<unsigned char>(word.back());
    unsigned base = static_cast<unsigned>(suffix_base(last));
    if (base != 0) {
        word.remove_suffix(1);
    } else {
        base = lex_state().number_base;
        if (!is_digit(last)) {
            if (has_further_number_forms()) return number_of_further_forms(whole);
            report_error("character '%c' found while reading number base", last);
        }
    }
    uint16_t value = 0;
    for (size_t i = 0; i < word.size(); ++i) {
        int c = static_cast<unsigned char>(word[i]);
        const unsigned digit = DIGIT_VALUES[static_cast<size_t>(c)];
        if (digit == NOT_A_DIGIT || digit >= base) {
            if (has_further_number_forms()) return number_of_further_forms(whole);
            report_error("character '%c' found while reading number", c);
            return 0xFFFF;
        }
        value = static_cast<uint16_t>(value * base + digit);
    }
    return value;
}

uint16_t default_base()
{
    return lex_state().number_base;
}

void set_default_base(uint16_t base)
{
    lex_state().number_base = base;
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
