#include "lex/tokenizer.h"

#include <cstring>

namespace koral {

CharReader current_reader = CharReader::Line;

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
    CharReader saved_reader = CharReader::Line;
};

TokenizerState tok;

// Both readers read the current text one byte at a time; a newline or the
// terminator is the end of the line and keeps being delivered as 0.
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

int next_char(CharReader)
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

void push_reader(CharReader reader)
{
    tok.saved_reader = current_reader;
    current_reader = reader;
}

void pop_reader()
{
    current_reader = tok.saved_reader;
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

int skip_blanks(CharReader reader, bool* no_blank_skipped)
{
    int c = next_char(reader);
    bool skipped = false;
    while (is_blank(c)) {
        skipped = true;
        c = next_char(reader);
    }
    unget_char();
    if (no_blank_skipped) *no_blank_skipped = !skipped;
    return c;
}

std::string_view readword(CharReader reader)
{
    int c = next_char(reader);
    while (is_blank(c)) c = next_char(reader);
    if (c == 0) return {};
    size_t start = last_char_offset();
    tok.word_start = start;
    size_t length = 1;
    if (is_word_char(c)) {
        for (;;) {
            c = next_char(reader);
            if (!is_word_char(c)) break;
            ++length;
        }
        unget_char();
    } else if (is_punctuation(c)) {
        int second = next_char(reader);
        if (is_two_char_operator(c, second))
            length = 2;
        else
            unget_char();
    }
    skip_blanks(reader);
    return std::string_view(tok.text + start, length);
}

bool more_on_line(CharReader reader)
{
    mark_position();
    int c = skip_blanks(reader);
    reset_to_mark();
    return c != 0;
}

void skip_line(CharReader)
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

std::string_view read_field(CharReader reader)
{
    int c = skip_blanks(reader);
    if (c == 0) {
        next_char(reader);
        return {};
    }
    next_char(reader);
    size_t start = last_char_offset();
    tok.word_start = start;
    size_t length = 1;
    for (;;) {
        c = next_char(reader);
        if (c == 0 || is_blank(c)) break;
        ++length;
    }
    unget_char();
    skip_blanks(reader);
    return std::string_view(tok.text + start, length);
}

std::string_view read_rest(CharReader reader)
{
    int c = skip_blanks(reader);
    if (c == 0) {
        next_char(reader);
        return {};
    }
    next_char(reader);
    size_t start = last_char_offset();
    tok.word_start = start;
    size_t length = 1;
    while (next_char(reader) != 0) ++length;
    unget_char();
    return std::string_view(tok.text + start, length);
}

size_t word_start_offset()
{
    return tok.word_start;
}

}  // namespace koral
