#include "lex/comments.h"

#include <cstring>

#include "lex/lex_state.h"

namespace koral {

namespace {

bool ends_line(char c)
{
    return c == '\n' || c == '\0';
}

}  // namespace

namespace comments_detail {

bool blank_comments(std::string_view line, std::string& out)
{
    bool block_open = inside_block_comment();
    // Most lines are comment or blank lines, or have no slash at all: they
    // are left alone.
    out.assign(line);
    const size_t n = out.size();
    size_t i = 0;
    while (i < n && !ends_line(out[i])) {
        if (block_open) {
            if (out[i] == '*' && i + 1 < n && out[i + 1] == '/') {
                out[i] = out[i + 1] = ' ';
                block_open = false;
                i += 2;
            } else {
                out[i++] = ' ';
            }
            continue;
        }
        const char c = out[i];
        if (c == ';') break;  // the rest is a comment already
        if (c == '\'' || c == '"') {
            // A doubled quote inside is one quote and does not end the text.
            for (++i; i < n && !ends_line(out[i]); ++i) {
                if (out[i] != c) continue;
                if (i + 1 < n && out[i + 1] == c) {
                    ++i;
                    continue;
                }
                break;
            }
            if (i < n && !ends_line(out[i])) ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && out[i + 1] == '/') {
            for (; i < n && !ends_line(out[i]); ++i) out[i] = ' ';
            break;
        }
        if (c == '/' && i + 1 < n && out[i + 1] == '*') {
            out[i] = out[i + 1] = ' ';
            block_open = true;
            i += 2;
            continue;
        }
        ++i;
    }
    set_inside_block_comment(block_open);
    return true;
}

}  // namespace comments_detail

bool inside_block_comment()
{
    return lex_state().line_marks.has(LineMarks::BLOCK_COMMENT);
}

void set_inside_block_comment(bool inside)
{
    lex_state().line_marks.set(LineMarks::BLOCK_COMMENT, inside);
}

}  // namespace koral
