#include "lex/tokenizer.h"

#include <cstring>

#include "lex/lex_state.h"

namespace koral {

using tokenizer_detail::tok;
using tokenizer_detail::is_line_end;
using tokenizer_detail::skip_inline_blanks;

bool is_two_char_operator(int first, int second)
{
    switch (first) {
    case '!': return second == '=';
    case '&': return second == '&';
    case '<': return second == '<' || second == '=';
    case '=': return second == '=';
    case '>': return second == '>' || second == '=';
    case '|': return second == '|';
    default: return false;
    }
}

bool more_on_line()
{
    mark_position();
    int c = skip_blanks();
    reset_to_mark();
    return c != 0;
}

void skip_line()
{
    // Straight to the end of the line: most of a source is comments. Most
    // statements without one have been read to the end already.
    if (!is_line_end(static_cast<unsigned char>(tok.text[tok.pos]))) {
        const char* p = strchrnul(tok.text + tok.pos, '\n');
        tok.pos = static_cast<size_t>(p - tok.text);
    }
    tok.last_advanced = false;
}

namespace {

// The run of characters from the next non-blank one, up to a blank
// (stop_at_blank) or the end of the line, which stays pending.
std::string_view read_run(bool stop_at_blank)
{
    int c = skip_blanks();
    if (c == 0) {
        next_char();
        return {};
    }
    next_char();
    size_t start = tok.pos - 1;
    tok.word_start = start;
    size_t length = 1;
    for (;;) {
        c = next_char();
        if (c == 0 || (stop_at_blank && is_blank(c))) break;
        ++length;
    }
    unget_char();
    return std::string_view(tok.text + start, length);
}

}  // namespace

std::string_view read_field()
{
    std::string_view field = read_run(true);
    if (!field.empty()) skip_blanks();
    return field;
}

std::string_view read_rest()
{
    return read_run(false);
}

const WordCharacters& word_characters()
{
    return lex_state().word_characters;
}

size_t word_start_offset()
{
    return tok.word_start;
}

}  // namespace koral
