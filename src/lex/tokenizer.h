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

// Character layer.
void set_text(const char* text);  // NUL-terminated; a '\n' also ends the line
const char* current_text();
size_t text_offset();
int next_char();  // 0 at the end of the line
void unget_char();
void mark_position();
void reset_to_mark();
// Moves the read position back to an offset of the current text (before a
// word that was read but must be left unread).
void set_position(size_t offset);

// Where reading would go on: the text and the offset of the next character
// to be delivered. Whoever reads another text in between (an INCLUDE, a
// macro expansion) puts the tokenizer back with restore_reading_position.
struct TextPosition {
    const char* text = "";
    size_t offset = 0;
};
TextPosition reading_position();
void restore_reading_position(TextPosition position);

// Word layer. Returned views point into the current text and stay valid until
// the text is changed or replaced.
std::string_view readword();
int skip_blanks(bool* no_blank_skipped = nullptr);
bool more_on_line();
void skip_line();
std::string_view read_field();
std::string_view read_rest();
bool is_two_char_operator(int first, int second);

// Offset of the first character of the word read last (for the caret line).
size_t word_start_offset();

}  // namespace koral
