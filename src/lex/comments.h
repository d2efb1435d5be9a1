// The comments ASM51 sources take from C: "//" to the end of the line and
// "/* ... */", which may span lines. ';' comments need nothing here.
#pragma once

#include <string>
#include <string_view>

namespace koral {

// Copies the line into out with its C comments blanked (so that columns
// and the caret line stay where they were) and returns true; returns false,
// copying nothing, when the line has none. Quoted text is no comment.
bool blank_c_comments(std::string_view line, std::string& out);

// Whether a "/*" is still open. Each file starts outside a comment.
bool inside_block_comment();
void set_inside_block_comment(bool inside);

}  // namespace koral
