// Splits the current line into words. Two layers: a character layer with one
// character of push-back over the text set by set_text, and a word layer.
// There is one tokenizer: a statement, its directive handler and the
// expression evaluator all read on from where the previous reader stopped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace koral {

// Character classes (7-bit; bytes 0x80-0xFF belong to no class). One table
// lookup per test: the word readers classify every character of the source.
namespace char_class {
constexpr uint8_t UPPER = 1, LOWER = 2, DIGIT = 4, BLANK = 8, PUNCT = 16, WORD = 32;
// A blank that does not end the line (every blank but the line feed).
constexpr uint8_t INLINE_BLANK = 64;
// What makes the rest of a line no statement: a comment (';' or '*') or
// the end of the line.
constexpr uint8_t NO_STATEMENT = 128;

constexpr std::array<uint8_t, 256> build()
{
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        uint8_t f = 0;
        if (c >= 'A' && c <= 'Z') f |= UPPER | WORD;
        if (c >= 'a' && c <= 'z') f |= LOWER | WORD;
        if (c >= '0' && c <= '9') f |= DIGIT | WORD;
        if (c == '_' || c == '$') f |= WORD;
        if (c == ' ' || (c >= 9 && c <= 13)) f |= BLANK;
        if (c == ' ' || (c >= 9 && c <= 13 && c != '\n')) f |= INLINE_BLANK;
        if (c == ';' || c == '*' || c == '\n' || c == 0) f |= NO_STATEMENT;
        if ((c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
            (c >= 123 && c <= 126))
            f |= PUNCT;
        t[static_cast<size_t>(c)] = f;
    }
    return t;
}

inline constexpr std::array<uint8_t, 256> TABLE = build();

constexpr bool has(int c, uint8_t flags)
{
    return c >= 0 && c < 256 && (TABLE[static_cast<size_t>(c)] & flags) != 0;
}
}  // namespace char_class

constexpr bool is_upper(int c) { return char_class::has(c, char_class::UPPER); }
constexpr bool is_lower(int c) { return char_class::has(c, char_class::LOWER); }
constexpr bool is_letter(int c) { return char_class::has(c, char_class::UPPER | char_class::LOWER); }
constexpr bool is_digit(int c) { return char_class::has(c, char_class::DIGIT); }
constexpr bool is_alnum(int c)
{
    return char_class::has(c, char_class::UPPER | char_class::LOWER | char_class::DIGIT);
}
constexpr bool is_blank(int c) { return char_class::has(c, char_class::BLANK); }
constexpr bool is_word_char(int c) { return char_class::has(c, char_class::WORD); }
constexpr bool is_punctuation(int c) { return char_class::has(c, char_class::PUNCT); }
// A blank that does not end the line: the newline is the end, delivered as 0.
constexpr bool is_inline_blank(int c) { return char_class::has(c, char_class::INLINE_BLANK); }
constexpr bool starts_no_statement(int c) { return char_class::has(c, char_class::NO_STATEMENT); }

// The tokenizer's state, in the header only so that the character layer
// inlines into its callers: it runs for every character of every
// statement. Nothing outside lex/tokenizer reads it directly.
namespace tokenizer_detail {
// The text is read in place: words are contiguous runs of it, so the word
// readers return views without copying. The push-back is the position
// itself: the character delivered last stands just before pos, so giving
// it back is one step back. The end of the line (a newline or the
// terminator) is never stepped over, so it keeps being delivered as 0 and
// giving it back changes nothing.
struct TokenizerState {
    const char* text = "";
    size_t pos = 0;
    bool last_advanced = false;  // whether the character delivered last moved pos
    size_t mark = 0;
    size_t word_start = 0;
    bool question_mark_names = false;  // SyntaxRules::question_mark_names
};

inline TokenizerState tok;

constexpr bool is_line_end(unsigned char c)
{
    return c == 0 || c == '\n';
}

inline size_t skip_inline_blanks(size_t p)
{
    while (is_inline_blank(static_cast<unsigned char>(tok.text[p]))) ++p;
    return p;
}
}  // namespace tokenizer_detail

// Character layer.
inline void set_text(const char* text)  // NUL-terminated; a '\n' also ends the line
{
    tokenizer_detail::tok.text = text;
    tokenizer_detail::tok.pos = 0;
    tokenizer_detail::tok.last_advanced = false;
}

inline const char* current_text()
{
    return tokenizer_detail::tok.text;
}

inline size_t text_offset()
{
    return tokenizer_detail::tok.pos;
}

// 0 at the end of the line.
inline int next_char()
{
    auto& tok = tokenizer_detail::tok;
    unsigned char c = static_cast<unsigned char>(tok.text[tok.pos]);
    if (tokenizer_detail::is_line_end(c)) {
        tok.last_advanced = false;
        return 0;
    }
    ++tok.pos;
    tok.last_advanced = true;
    return c;
}

inline void unget_char()
{
    auto& tok = tokenizer_detail::tok;
    if (tok.last_advanced) --tok.pos;
    tok.last_advanced = false;
}

inline void mark_position()
{
    tokenizer_detail::tok.mark = tokenizer_detail::tok.pos;
}

inline void reset_to_mark()
{
    tokenizer_detail::tok.pos = tokenizer_detail::tok.mark;
    tokenizer_detail::tok.last_advanced = false;
}

// Moves the read position back to an offset of the current text (before a
// word that was read but must be left unread).
inline void set_position(size_t offset)
{
    tokenizer_detail::tok.pos = offset;
    tokenizer_detail::tok.last_advanced = false;
}

// Where reading would go on: the text and the offset of the next character
// to be delivered. Whoever reads another text in between (an INCLUDE, a
// macro expansion) puts the tokenizer back with restore_reading_position.
struct TextPosition {
    const char* text = "";
    size_t offset = 0;
};

inline TextPosition reading_position()
{
    return {tokenizer_detail::tok.text, tokenizer_detail::tok.pos};
}

inline void restore_reading_position(TextPosition position)
{
    tokenizer_detail::tok.text = position.text;
    tokenizer_detail::tok.pos = position.offset;
    tokenizer_detail::tok.last_advanced = false;
}

// The unread rest of the line, for readers that recognise a few fixed
// spellings by looking ahead, and the step over what they recognised.
inline const char* unread_text()
{
    return tokenizer_detail::tok.text + tokenizer_detail::tok.pos;
}

inline void advance_over(size_t count)
{
    tokenizer_detail::tok.pos += count;
    tokenizer_detail::tok.last_advanced = false;
}

// The same for a word recognised by looking ahead: it becomes the word read
// last, so that the caret of an error points at it.
inline void advance_over_word(size_t count)
{
    tokenizer_detail::tok.word_start = tokenizer_detail::tok.pos;
    advance_over(count);
}

// Skips blanks up to the next character, which is left unread (as if
// delivered and given back) and returned; 0 at the end of the line. The
// word layer scans the text directly; the result is the same as reading
// it character by character through next_char.
inline int skip_blanks(bool* no_blank_skipped = nullptr)
{
    auto& tok = tokenizer_detail::tok;
    const size_t p = tok.pos;
    const size_t q = tokenizer_detail::skip_inline_blanks(p);
    if (no_blank_skipped) *no_blank_skipped = q == p;
    tok.pos = q;
    tok.last_advanced = false;
    unsigned char c = static_cast<unsigned char>(tok.text[q]);
    return tokenizer_detail::is_line_end(c) ? 0 : c;
}

bool is_two_char_operator(int first, int second);

// Word layer. Returned views point into the current text and stay valid until
// the text is changed or replaced. The word reader is inline: every word of
// every statement passes through it, and a call costs as much as a short
// word's scan.
[[gnu::always_inline]] inline std::string_view readword()
{
    using tokenizer_detail::tok;
    using tokenizer_detail::is_line_end;
    using tokenizer_detail::skip_inline_blanks;
    const auto* const text = reinterpret_cast<const unsigned char*>(tok.text);
    const unsigned char* p = text + skip_inline_blanks(tok.pos);
    tok.last_advanced = false;
    const unsigned char c = *p;
    if (is_line_end(c)) {
        tok.pos = static_cast<size_t>(p - text);
        return {};
    }
    const unsigned char* const start = p;
    tok.word_start = static_cast<size_t>(start - text);
    ++p;
    if (is_word_char(c)) {
        while (is_word_char(*p)) ++p;
    } else if (is_punctuation(c)) {
        if (c == '?' && tok.question_mark_names) {
            while (is_word_char(*p) || *p == '?') ++p;
        } else if (is_two_char_operator(c, *p)) {
            ++p;
        }
    }
    const auto length = static_cast<size_t>(p - start);
    while (is_inline_blank(*p)) ++p;
    tok.pos = static_cast<size_t>(p - text);
    return std::string_view(reinterpret_cast<const char*>(start), length);
}

bool more_on_line();
void skip_line();
std::string_view read_field();
std::string_view read_rest();

// Offset of the first character of the word read last (for the caret line).
size_t word_start_offset();

}  // namespace koral
