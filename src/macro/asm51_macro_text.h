// Character classes and word reading shared by the ASM51 macro engine's
// files (not for other subsystems: they include asm51_macro.h).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "lex/dialect.h"

namespace koral::asm51::text {

constexpr bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

constexpr bool is_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Intel's names: a letter, '_' or '?' first, then those, digits and '$'
// (koral's ASM51 names go on with '$' as well).
constexpr bool is_name_start(char c)
{
    return is_letter(c) || c == '_' || c == '?';
}

// One table lookup: names are scanned a character at a time.
inline constexpr std::array<bool, 256> NAME_CHARS = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        t[static_cast<size_t>(c)] = is_name_start(ch) || is_digit(ch) || ch == '$';
    }
    return t;
}();

constexpr bool is_name_char(char c)
{
    return NAME_CHARS[static_cast<unsigned char>(c)];
}

constexpr bool is_quote(char c)
{
    return c == '\'' || c == '"';
}

// The line without its line feed (and anything after one).
inline std::string_view without_newline(std::string_view line)
{
    const size_t feed = line.find('\n');
    return feed == std::string_view::npos ? line : line.substr(0, feed);
}

inline size_t skip_blanks(std::string_view s, size_t at)
{
    while (at < s.size() && is_blank(s[at])) ++at;
    return at;
}

// End of the run of name characters that starts at at.
inline size_t word_end(std::string_view s, size_t at)
{
    while (at < s.size() && is_name_char(s[at])) ++at;
    return at;
}

inline std::string_view trim_end(std::string_view s)
{
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

inline bool is_name(std::string_view s)
{
    if (s.empty() || !is_name_start(s[0])) return false;
    return word_end(s, 0) == s.size();
}

}  // namespace koral::asm51::text
