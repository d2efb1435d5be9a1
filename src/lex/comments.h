// The comments ASM51 sources take from C: "//" to the end of the line and
// "/* ... */", which may span lines. ';' comments need nothing here.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace koral {

namespace comments_detail {
inline bool block_open = false;
bool blank_comments(std::string_view line, std::string& out);
}  // namespace comments_detail

// Copies the line into out with its C comments blanked (so that columns
// and the caret line stay where they were) and returns true; returns false,
// copying nothing, when the line has none. Quoted text is no comment.
inline bool blank_c_comments(std::string_view line, std::string& out)
{
    // Most lines are comment or blank lines, or have no slash at all: they
    // are left alone without a call.
    if (!comments_detail::block_open) {
        if (line.empty() || line[0] == ';' || line[0] == '\n') return false;
        if (std::memchr(line.data(), '/', line.size()) == nullptr) return false;
    }
    return comments_detail::blank_comments(line, out);
}

// Whether a "/*" is still open. Each file starts outside a comment.
inline bool inside_block_comment()
{
    return comments_detail::block_open;
}

inline void set_inside_block_comment(bool inside)
{
    comments_detail::block_open = inside;
}

}  // namespace koral
