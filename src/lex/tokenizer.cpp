#include "lex/tokenizer.h"

#include <cstring>

namespace koral {

namespace {

// Tokenizer state for the whole run. The text is read in place: words are
// contiguous runs of it, so the word readers return views without copying.
struct TokenizerState {
    const char* text = "";
    size_t pos = 0;
    bool at_end = false;         // the end of the line has been delivered
    int last = 0;                // the character delivered last
    bool last_advanced = false;  // whether delivering it moved pos
    bool pending = false;
    size_t mark = 0;
    size_t word_start = 0;
};

TokenizerState tok;

// The current text is read one byte at a time; a newline or the terminator
// is the end of the line and keeps being delivered as 0.
int read_text_char()
{
    if (tok.at_end) return 0;
    unsigned char c = static_cast<unsigned char>(tok.text[tok.pos]);
    if (c == 0 || c == '\n') {
        tok.at_end = true;
        return 0;
    }
    ++tok.pos;
    return c;
}

// Position of the character that was delivered last (valid when it was not
// the end of the line).
size_t last_char_offset()
{
    return tok.pos - 1;
}

}  // namespace

void set_text(const char* text)
{
    tok.text = text;
    tok.pos = 0;
    tok.at_end = false;
    tok.pending = false;
    tok.last = 0;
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
    if (tok.pending) {
        tok.pending = false;
        return tok.last;
    }
    size_t before = tok.pos;
    tok.last = read_text_char();
    tok.last_advanced = tok.pos != before;
    return tok.last;
}

void unget_char()
{
    tok.pending = true;
}

void drop_pushback()
{
    tok.pending = false;
}

void mark_position()
{
    tok.mark = (tok.pending && tok.last_advanced) ? tok.pos - 1 : tok.pos;
}

void reset_to_mark()
{
    tok.pos = tok.mark;
    tok.pending = false;
    tok.at_end = false;
}

void set_position(size_t offset)
{
    tok.pos = offset;
    tok.pending = false;
    tok.at_end = false;
}

TextPosition reading_position()
{
    size_t offset = (tok.pending && tok.last_advanced) ? tok.pos - 1 : tok.pos;
    return {tok.text, offset};
}

void restore_reading_position(TextPosition position)
{
    tok.text = position.text;
    tok.pos = position.offset;
    tok.pending = false;
    tok.at_end = false;
    tok.last = 0;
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

// Where the next character to deliver stands: the pushed-back one, or the
// text position. False when that next character is the end of the line.
bool next_position(size_t& p)
{
    if (tok.pending) {
        if (!tok.last_advanced) return false;
        p = tok.pos - 1;
    } else {
        if (tok.at_end) return false;
        p = tok.pos;
    }
    return true;
}

// Leaves the character at p delivered and pushed back, exactly as reading
// it with next_char and calling unget_char would.
void push_back_at(size_t p)
{
    unsigned char c = static_cast<unsigned char>(tok.text[p]);
    if (c == 0 || c == '\n') {
        tok.pos = p;
        tok.at_end = true;
        tok.last = 0;
        tok.last_advanced = false;
    } else {
        tok.pos = p + 1;
        tok.last = c;
        tok.last_advanced = true;
    }
    tok.pending = true;
}

size_t skip_inline_blanks(size_t p)
{
    while (is_inline_blank(static_cast<unsigned char>(tok.text[p]))) ++p;
    return p;
}

}  // namespace

// The word layer scans the text directly; the result is the same as
// reading it character by character through next_char.
int skip_blanks(bool* no_blank_skipped)
{
    size_t p;
    if (!next_position(p)) {
        tok.pending = true;
        if (no_blank_skipped) *no_blank_skipped = true;
        return 0;
    }
    size_t q = skip_inline_blanks(p);
    if (no_blank_skipped) *no_blank_skipped = q == p;
    push_back_at(q);
    return tok.last;
}

std::string_view readword()
{
    size_t p;
    if (!next_position(p)) {
        tok.pending = false;
        return {};
    }
    p = skip_inline_blanks(p);
    const char* text = tok.text;
    int c = static_cast<unsigned char>(text[p]);
    if (c == 0 || c == '\n') {
        // The end is consumed, not pushed back.
        push_back_at(p);
        tok.pending = false;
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
    push_back_at(skip_inline_blanks(p));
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
    if (!tok.at_end) {
        const char* p = strchrnul(tok.text + tok.pos, '\n');
        tok.pos = static_cast<size_t>(p - tok.text);
        tok.at_end = true;
    }
    tok.last = 0;
    tok.last_advanced = false;
    tok.pending = false;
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
    size_t start = last_char_offset();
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
