// Splits the current line into words. Two layers: a character layer over an
// exchangeable reader with one character of push-back, and a word layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace koral {

// Which reader delivers characters. Both read the text set by set_text; the
// expansion reader marks that the text is a macro expansion line, so ENDM
// can tell whether it ends an expansion.
enum class CharReader : uint8_t { Line = 0, Expansion = 1 };

extern CharReader current_reader;

// Character classes (7-bit; bytes 0x80-0xFF belong to no class).
constexpr bool is_upper(int c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_lower(int c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_letter(int c) { return is_upper(c) || is_lower(c); }
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }
constexpr bool is_alnum(int c) { return is_letter(c) || is_digit(c); }
constexpr bool is_blank(int c) { return c == ' ' || (c >= 9 && c <= 13); }
constexpr bool is_word_char(int c) { return is_alnum(c) || c == '_' || c == '$'; }
constexpr bool is_punctuation(int c)
{
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
           (c >= 123 && c <= 126);
}

// Character layer.
void set_text(const char* text);  // NUL-terminated; a '\n' also ends the line
const char* current_text();
size_t text_offset();
int next_char(CharReader reader);  // 0 at the end of the line
void unget_char();
void drop_pushback();
void mark_position();
void reset_to_mark();
// Moves the read position back to an offset of the current text (before a
// word that was read but must be left unread).
void set_position(size_t offset);
void push_reader(CharReader reader);
void pop_reader();

// Word layer. Returned views point into the current text and stay valid until
// the text is changed or replaced.
std::string_view readword(CharReader reader);
int skip_blanks(CharReader reader, bool* no_blank_skipped = nullptr);
bool more_on_line(CharReader reader);
void skip_line(CharReader reader);
std::string_view read_field(CharReader reader);
std::string_view read_rest(CharReader reader);
bool is_two_char_operator(int first, int second);

// Offset of the first character of the word read last (for the caret line).
size_t word_start_offset();

}  // namespace koral
