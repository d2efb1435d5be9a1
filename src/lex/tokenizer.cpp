#include "lex/tokenizer.h"

#include <cstring>

namespace koral {

namespace {

// Tokenizer state for the whole run. The text is read in place: words are
// contiguous runs of it, so the word readers return views without copying.
// The push-back is the position itself: the character delivered last stands
// just before pos, so giving it back is one step back. The end of the line
// (a newline or the terminator) is never stepped over, so it keeps being
// delivered as 0 and giving it back changes nothing.
struct TokenizerState {
    const char* text = "";
    size_t pos = 0;
    bool last_advanced = false;  // whether the character delivered last moved pos
    size_t mark = 0;
    size_t word_start = 0;
};

TokenizerState tok;

constexpr bool is_line_end(unsigned char c)
{
    return c == 0 || c == '\n';
}

}  // namespace

void set_text(const char* text)
{
    tok.text = text;
    tok.pos = 0;
    tok.last_advanced = false;
}

const char* current_text()
{
    return tok.text;
}

size_t text_offset()
{
    return tok.pos;
}

int next_char()
{
    unsigned char c = static_cast<unsigned char>(tok.text[tok.pos]);
    if (is_line_end(c)) {
        tok.last_advanced = false;
        return 0;
    }
    ++tok.pos;
    tok.last_advanced = true;
    return c;
}

void unget_char()
{
    if (tok.last_advanced) --tok.pos;
    tok.last_advanced = false;
}

void mark_position()
{
    tok.mark = tok.pos;
}

void reset_to_mark()
{
    tok.pos = tok.mark;
    tok.last_advanced = false;
}

void set_position(size_t offset)
{
    tok.pos = offset;
    tok.last_advanced = false;
}

TextPosition reading_position()
{
    return {tok.text, tok.pos};
}

void restore_reading_position(TextPosition position)
{
    tok.text = position.text;
    tok.pos = position.offset;
    tok.last_advanced = false;
}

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

namespace {

// A blank that does not end the line: the newline is the end, delivered as 0.
constexpr bool is_inline_blank(int c)
{
    return c != '\n' && is_blank(c);
}

size_t skip_inline_blanks(size_t p)
{
    while (is_inline_blank(static_cast<unsigned char>(tok.text[p]))) ++p;
    return p;
}

}  // namespace

// The word layer scans the text directly; the result is the same as
// reading it character by character through next_char. What a word reader
// stops before is left unread, as if delivered and given back.
int skip_blanks(bool* no_blank_skipped)
{
    const size_t p = tok.pos;
    const size_t q = skip_inline_blanks(p);
    if (no_blank_skipped) *no_blank_skipped = q == p;
    tok.pos = q;
    tok.last_advanced = false;
    unsigned char c = static_cast<unsigned char>(tok.text[q]);
    return is_line_end(c) ? 0 : c;
}

std::string_view readword()
{
    const char* text = tok.text;
    size_t p = skip_inline_blanks(tok.pos);
    tok.last_advanced = false;
    int c = static_cast<unsigned char>(text[p]);
    if (is_line_end(static_cast<unsigned char>(c))) {
        tok.pos = p;
        return {};
    }
    size_t start = p;
    tok.word_start = start;
    if (is_word_char(c)) {
        while (is_word_char(static_cast<unsigned char>(text[p]))) ++p;
    } else if (is_punctuation(c)) {
        ++p;
        if (is_two_char_operator(c, static_cast<unsigned char>(text[p]))) ++p;
    } else {
        ++p;
    }
    size_t length = p - start;
    tok.pos = skip_inline_blanks(p);
    return std::string_view(text + start, length);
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
    // Straight to the end of the line: most of a source is comments.
    const char* p = strchrnul(tok.text + tok.pos, '\n');
    tok.pos = static_cast<size_t>(p - tok.text);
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

size_t word_start_offset()
{
    return tok.word_start;
}

}  // namespace koral
